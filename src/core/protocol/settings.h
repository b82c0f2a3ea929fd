// Firmware settings: the schema that gives the keyboard's numbered settings
// (qsids) their titles, types, bits, widths and ranges, the encoding of their
// values, and ProtocolSettings, the part of Keyboard that queries, reads,
// writes and resets them.
#pragma once

#include "core/protocol/base_protocol.h"
#include "core/types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nolt
{

// The file the program ships its schema in (inside its resource folder).
constexpr const char *QMK_SETTINGS_FILE = "qmk_settings.json";

// A qsid is 16 bits on the wire; 0xFFFF marks the end of a query reply.
constexpr uint32_t QSID_NONE = 0xFFFF;
// The query reads 16 qsids a page: a keyboard that never ends its list is
// given up on after as many pages as could ever hold distinct qsids.
constexpr int QMK_SETTINGS_MAX_QUERY_PAGES = 0xFFFF / 16;

struct SettingField {
    uint16_t qsid = 0;
    std::string type;         // "boolean" or "integer"
    std::string title;        // shown through the translation table
    int bit = 0;              // boolean: the bit inside the value
    int width = 1;            // bytes of the value, 1 to 4
    int64_t min = 0, max = 0; // integer: the input's range
    std::string where;        // "tabs[1].fields[2]", for messages
};

struct SettingsTab {
    std::string name;
    std::vector<SettingField> fields;
};

// The parsed and checked schema. Every field is checked when the file is
// read, so a mistake in it is found at start-up, named by its place in the file.
class SettingsSchema
{
  public:
    // Parses schema text; `source` names the file in messages.
    static SettingsSchema parse(const std::string &text, const std::string &source);
    // Reads and parses a schema file; fails naming the file.
    static SettingsSchema load_file(const std::string &path);

    std::vector<SettingsTab> tabs;
    // The fields of each qsid in file order; the first decides type and width.
    std::map<uint16_t, std::vector<SettingField>> qsid_fields;

    bool is_qsid_supported(uint32_t qsid) const;
    // The value's bytes in the qsid's width, little-endian.
    Bytes qsid_serialize(uint16_t qsid, uint32_t value) const;
    // The first width bytes of `data`, little-endian.
    uint32_t qsid_deserialize(uint16_t qsid, const Bytes &data, size_t offset = 0) const;
    // The qsid's width in bytes (its first field's).
    int width_of(uint16_t qsid) const;
};

// The program-wide schema. The GUI sets it at start; until one is set, the
// file shipped beside the running program is read on first use (a broken file
// fails there, naming it), and without such a file no qsid is known: settings
// are then neither read nor written. Setting none goes back to that default.
void set_settings_schema(std::shared_ptr<const SettingsSchema> schema);
std::shared_ptr<const SettingsSchema> settings_schema();
// qmk_settings.json in the running program's resource folder ("" when unknown).
std::string default_settings_schema_path();

// The settings part of Keyboard.
class ProtocolSettings : public virtual BaseProtocol
{
  public:
    std::set<uint16_t> supported_settings; // what the keyboard reports

    // Asks the keyboard for its qsids, page by page, then reads each known one.
    virtual void reload_settings();

    // The saved form: {"<qsid>": value, ...} in qsid order.
    Json save_settings() const;
    // The settings a saved form writes, in the form's order: the members whose
    // qsid the schema knows, each value checked against its width. `unknown`
    // receives the number of members the schema does not know. Nothing is sent.
    std::vector<std::pair<uint16_t, uint32_t>> check_settings(const Json &saved,
                                                              size_t *unknown = nullptr) const;
};

} // namespace nolt
