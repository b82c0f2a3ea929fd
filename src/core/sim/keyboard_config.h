// What a simulated keyboard is made of: the fixed facts a scenario gives it
// (definition, protocols, sizes, lock, faults) and the state it keeps in its
// persistent memory (keymap, encoders, macros, entries, settings, saved lighting).
#pragma once

#include "core/sim/lzma_codec.h"
#include "core/types.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nolt::sim
{

// The four dynamic-entry tables, in the order of their operation numbers.
enum class EntryTable { TapDance = 0, Combo = 1, KeyOverride = 2, AltRepeatKey = 3 };
constexpr size_t ENTRY_TABLES = 4;
// Wire size of one record of each table.
constexpr std::array<size_t, ENTRY_TABLES> ENTRY_RECORD_SIZE = {10, 10, 10, 6};
// Scenario names of the tables ("tap_dance_count", "tap_dance_entries", ...).
constexpr std::array<const char *, ENTRY_TABLES> ENTRY_TABLE_NAME = {"tap_dance", "combo", "key_override",
                                                                     "alt_repeat_key"};

// Lighting values of the three systems; the firmware keeps a live copy and the
// copy last saved to persistent memory. The backlight is kept as QMK keeps it:
// a level out of the keyboard's number of levels and a breathing flag, so what
// the host writes comes back rounded down to a level.
struct Lighting {
    uint8_t rgblight_brightness = 128;
    uint8_t rgblight_effect = 1;
    uint8_t rgblight_speed = 128;
    uint8_t rgblight_hue = 0;
    uint8_t rgblight_sat = 255;
    uint8_t backlight_level = 1; // 0 to KeyboardConfig::backlight_levels
    bool backlight_breathing = false;
    uint16_t rgb_mode = 2;
    uint8_t rgb_speed = 128;
    uint8_t rgb_hue = 0;
    uint8_t rgb_sat = 255;
    uint8_t rgb_val = 128;

    bool operator==(const Lighting &o) const;
    bool operator!=(const Lighting &o) const { return !(*this == o); }
};

// The persistent memory of the keyboard.
struct PersistentState {
    std::vector<uint16_t> keymap;   // layers x rows x cols keycodes, layer-major
    std::vector<uint16_t> encoders; // layers x encoders x 2 directions
    uint32_t layout_options = 0;    // only the bytes the keyboard keeps (layout_options_size)
    Bytes macro_buffer;
    std::array<std::vector<Bytes>, ENTRY_TABLES> entries; // raw records per table
    std::map<uint16_t, uint32_t> settings;                // qsid -> value
    Lighting lighting;                                    // as last saved

    bool operator==(const PersistentState &o) const;
};

struct SettingDef {
    uint16_t qsid = 0;
    int width = 1; // bytes, 1 to 4
    uint32_t value = 0;
};

// One step of the scripted switch matrix: these switches are closed for `polls` reads.
struct MatrixFrame {
    std::vector<std::pair<int, int>> pressed;
    int polls = 1;
};

// Answer `status` instead of 0 when entry `index` of `table` is read.
struct EntryStatusFault {
    EntryTable table = EntryTable::TapDance;
    int index = 0;
    uint8_t status = 1;
};

struct KeyboardConfig {
    std::string definition_text; // the JSON text the firmware serves
    LzmaContainer container = LzmaContainer::Xz;
    uint32_t definition_preset = 6;

    int via_protocol = 9;
    int nolt_protocol = 6; // -1: a VIA-only keyboard, no 0xFE command family
    uint64_t uid = 0;
    int layers = 4;
    int rows = 0;
    int cols = 0;
    int encoder_count = 0;
    std::string lighting; // the definition's "lighting" value, "" when none

    int macro_count = 16;
    int macro_buffer_size = 1024;
    int layout_options_size = 4; // bytes of the layout-options word the keyboard keeps, 1 to 4
    int backlight_levels = 3;    // QMK's backlight levels, 1 to 31

    bool locked = true;
    std::vector<std::pair<int, int>> unlock_keys;
    int unlock_counter = 10;
    bool unlock_holding = true;

    uint8_t feature_bits = 0x03;
    std::array<int, ENTRY_TABLES> entry_counts = {8, 8, 8, 8};

    std::vector<SettingDef> settings;

    uint16_t noltrgb_version = 1;
    uint8_t noltrgb_max_brightness = 255;
    std::vector<uint16_t> noltrgb_supported_effects;

    std::vector<MatrixFrame> matrix_script;

    // Firmware-level faults.
    bool corrupt_definition = false;
    int definition_size_delta = 0; // added to the size the keyboard reports
    std::vector<EntryStatusFault> entry_status_faults;
    // How the settings query misbehaves: "" (it does not), "shuffled" (each
    // page in reverse order), "repeated" (each qsid twice), "endless" (the
    // first qsids again and again, never 0xFFFF).
    std::string settings_query_fault;
    std::vector<uint16_t> settings_get_failures; // qsids whose get answers status 1
    bool noltrgb_supported_endless = false;      // the effects read never ends its list

    std::string state_file; // "" keeps the persistent memory in this process only

    PersistentState initial; // the memory of a keyboard fresh from the factory

    // The keycode of the bootloader key in this keyboard's keycode numbering.
    uint16_t boot_keycode() const { return nolt_protocol == 6 ? 0x7C00 : 0x5C00; }
    // The layout-options word as the keyboard keeps it: the higher bytes dropped.
    uint32_t kept_layout_options(uint32_t word) const
    {
        return layout_options_size >= 4 ? word : word & ((1u << (8 * layout_options_size)) - 1);
    }
    // QMK's conversions between the host's 0-255 brightness and a backlight level.
    uint8_t backlight_level_of(uint8_t brightness) const
    {
        return static_cast<uint8_t>(brightness * backlight_levels / 255);
    }
    uint8_t backlight_brightness_of(uint8_t level) const
    {
        return static_cast<uint8_t>(level * 255 / backlight_levels);
    }
};

class ScenarioObject;

// Reads a "keyboard" device of a scenario; `base_dir` resolves relative paths.
// Throws ScenarioError naming the member that is wrong. The reader form leaves
// the check for members nothing read to the caller, which reads the rest.
KeyboardConfig parse_keyboard_config(ScenarioObject &device, const std::string &base_dir);
KeyboardConfig parse_keyboard_config(const Json &device, const std::string &base_dir);

// The persistent memory as stored in a state file, and back. `from_state_json`
// keeps the values of `into` for whatever the file lacks or does not fit.
Json to_state_json(const PersistentState &state);
void from_state_json(const Json &j, const KeyboardConfig &config, PersistentState &into);

} // namespace nolt::sim
