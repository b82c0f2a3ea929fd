// Strict reading of scenario files. Every member is read through a reader
// that checks its type and its range against what it will be used as (a USB
// ID, a byte on the wire, an index), and a member that nothing read is refused:
// a misspelt member, or one in the wrong place, is an error instead of being
// silently ignored. Errors name the member by its path in the scenario
// ("devices[0].faults.drop_replies"), the value found and what is allowed.
#pragma once

#include "core/types.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace nolt::sim
{

// A scenario (or the state file of a simulated keyboard) that cannot be used.
class ScenarioError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// "devices[0]" + "faults" -> "devices[0].faults"; names that are not plain
// words are quoted, so that a message stays on one line whatever the file holds.
std::string member_path(const std::string &parent, const std::string &name);
// "keymap[0]" + 3 -> "keymap[0][3]".
std::string index_path(const std::string &parent, size_t index);
// A value as it appears in a message: compact JSON, cut short when long.
std::string value_text(const Json &v);

// A path the scenario gives, relative to the scenario's folder unless absolute.
std::string resolve_path(const std::string &base_dir, const std::string &path);
// Bytes as lower-case hexadecimal, as state files keep them.
std::string hex_text(const Bytes &data);
// The bytes of a hexadecimal text (either case); none for an odd number of
// digits or a character that is no digit.
std::optional<Bytes> bytes_from_hex(const std::string &text);

// Scenarios, definitions and state files are far smaller; a larger one is refused.
constexpr size_t SIM_FILE_MAX_BYTES = 16u << 20;

// The whole content of a regular file the scenario names; std::runtime_error
// saying why it cannot be read ("cannot be read", "is a folder, not a file",
// "is not a regular file", or its size beyond the limit).
std::string read_text_file(const std::string &path);

// A whole number: a JSON integer, or a text holding a decimal or 0x
// hexadecimal number with an optional sign ("0x1122334455667788" keeps 64-bit
// values exact). ScenarioError when it is something else or outside [min, max].
int64_t whole_number(const Json &v, const std::string &path, int64_t min, int64_t max);
// The same over the whole unsigned 64-bit range (UIDs).
uint64_t whole_number_u64(const Json &v, const std::string &path);

// One object of a scenario, read member by member.
class ScenarioObject
{
  public:
    // ScenarioError unless `value` is an object. `value` must outlive the reader.
    ScenarioObject(const Json &value, std::string path);

    const std::string &path() const { return path_; }
    std::string path_of(const std::string &member) const { return member_path(path_, member); }

    // The member, or nullptr when it is absent or null. Either way the member
    // counts as known from then on.
    const Json *get(const std::string &name);
    int64_t whole(const std::string &name, int64_t fallback, int64_t min, int64_t max);
    uint64_t whole_u64(const std::string &name, uint64_t fallback);
    bool flag(const std::string &name, bool fallback);
    std::string text(const std::string &name, const std::string &fallback);
    // The member when it is an array, nullptr when absent; ScenarioError otherwise.
    const Json *array(const std::string &name);
    // A nested object, read by whoever asks for it (the same reader each time),
    // nullptr when absent; ScenarioError when it is not an object.
    ScenarioObject *object(const std::string &name);

    // ScenarioError naming the first member that nothing read, here or in a
    // nested object.
    void finish() const;

  private:
    const Json &value_;
    std::string path_;
    std::set<std::string> read_;
    std::map<std::string, std::unique_ptr<ScenarioObject>> children_;
};

} // namespace nolt::sim
