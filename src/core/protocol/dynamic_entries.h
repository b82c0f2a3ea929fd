// The entries of the keyboard's four dynamic-entry tables (tap dance, combos,
// key overrides, alt repeat keys): their values, wire records and saved forms.
#pragma once

#include "core/keycodes/keycode.h"
#include "core/types.h"

#include <array>
#include <cstdint>
#include <string>

namespace nolt
{

// Wire sizes of one record of each table.
constexpr size_t TAP_DANCE_RECORD_SIZE = 10;
constexpr size_t COMBO_RECORD_SIZE = 10;
constexpr size_t KEY_OVERRIDE_RECORD_SIZE = 10;
constexpr size_t ALT_REPEAT_KEY_RECORD_SIZE = 6;

// Feature bits in the last byte of the count reply.
constexpr uint8_t DYNAMIC_FEATURE_CAPS_WORD = 0x01;
constexpr uint8_t DYNAMIC_FEATURE_LAYER_LOCK = 0x02;

// One tap-dance entry: four keycode strings and the tapping term in ms.
struct TapDanceEntry {
    std::string on_tap = "KC_NO";
    std::string on_hold = "KC_NO";
    std::string on_double_tap = "KC_NO";
    std::string on_tap_hold = "KC_NO";
    int tapping_term = 0; // 16 bits on the wire

    // Keycode numbers are those of the given set (a keyboard's own, or the selected one).
    Bytes serialize(const KeycodeSet &set = selected_keycode_set()) const;
    static TapDanceEntry deserialize(const Bytes &record, const KeycodeSet &set = selected_keycode_set());
    // The saved form: [on tap, on hold, on double tap, on tap + hold, term].
    Json save() const;
    static TapDanceEntry restore(const Json &form);
    // The four keycodes, in record order.
    std::array<const std::string *, 4> keycodes() const;

    bool operator==(const TapDanceEntry &o) const;
    bool operator!=(const TapDanceEntry &o) const { return !(*this == o); }
};

// One combo: up to four keys pressed together give the output key.
struct ComboEntry {
    std::array<std::string, 4> keys{"KC_NO", "KC_NO", "KC_NO", "KC_NO"};
    std::string output = "KC_NO";

    Bytes serialize(const KeycodeSet &set = selected_keycode_set()) const;
    static ComboEntry deserialize(const Bytes &record, const KeycodeSet &set = selected_keycode_set());
    // The saved form: [key 1, key 2, key 3, key 4, output key].
    Json save() const;
    static ComboEntry restore(const Json &form);

    bool operator==(const ComboEntry &o) const { return keys == o.keys && output == o.output; }
    bool operator!=(const ComboEntry &o) const { return !(*this == o); }
};

// The options byte of a key override; bit 6 has no meaning and is dropped.
struct KeyOverrideOptions {
    explicit KeyOverrideOptions(uint8_t value = 0);
    uint8_t serialize() const;

    bool activation_trigger_down = false;         // bit 0
    bool activation_required_mod_down = false;    // bit 1
    bool activation_negative_mod_up = false;      // bit 2
    bool one_mod = false;                         // bit 3
    bool no_reregister_trigger = false;           // bit 4
    bool no_unregister_on_other_key_down = false; // bit 5
    bool enabled = false;                         // bit 7
};

// The options byte of an alt repeat key; bits 4 to 7 have no meaning and are dropped.
struct AltRepeatKeyOptions {
    explicit AltRepeatKeyOptions(uint8_t value = 0);
    uint8_t serialize() const;

    bool default_to_this_alt_key = false; // bit 0
    bool bidirectional = false;           // bit 1
    bool ignore_mod_handedness = false;   // bit 2
    bool enabled = false;                 // bit 3
};

// Modifier masks: bits 0-7 = LCtrl, LShift, LAlt, LGui, RCtrl, RShift, RAlt, RGui.
class KeyOverrideEntry
{
  public:
    KeyOverrideEntry() = default;
    KeyOverrideEntry(std::string trigger, std::string replacement, uint16_t layers, uint8_t trigger_mods,
                     uint8_t negative_mod_mask, uint8_t suppressed_mods, uint8_t options);

    Bytes serialize(const KeycodeSet &set = selected_keycode_set()) const;
    static KeyOverrideEntry deserialize(const Bytes &record, const KeycodeSet &set = selected_keycode_set());
    // The saved form: an object with "trigger", "replacement", "layers",
    // "trigger_mods", "negative_mod_mask", "suppressed_mods", "options".
    Json save() const;
    static KeyOverrideEntry restore(const Json &form);

    // Equal when their records are.
    bool operator==(const KeyOverrideEntry &o) const { return serialize() == o.serialize(); }
    bool operator!=(const KeyOverrideEntry &o) const { return !(*this == o); }

    std::string trigger = "KC_NO";
    std::string replacement = "KC_NO";
    uint16_t layers = 0; // bit n = layer n
    uint8_t trigger_mods = 0;
    uint8_t negative_mod_mask = 0;
    uint8_t suppressed_mods = 0;
    KeyOverrideOptions options;
};

class AltRepeatKeyEntry
{
  public:
    AltRepeatKeyEntry() = default;
    AltRepeatKeyEntry(std::string keycode, std::string alt_keycode, uint8_t allowed_mods, uint8_t options);

    Bytes serialize(const KeycodeSet &set = selected_keycode_set()) const;
    static AltRepeatKeyEntry deserialize(const Bytes &record, const KeycodeSet &set = selected_keycode_set());
    // The saved form: an object with "keycode", "alt_keycode", "allowed_mods", "options".
    Json save() const;
    static AltRepeatKeyEntry restore(const Json &form);

    bool operator==(const AltRepeatKeyEntry &o) const { return serialize() == o.serialize(); }
    bool operator!=(const AltRepeatKeyEntry &o) const { return !(*this == o); }

    std::string keycode = "KC_NO";     // the last key pressed
    std::string alt_keycode = "KC_NO"; // what the alt repeat key sends after it
    uint8_t allowed_mods = 0;
    AltRepeatKeyOptions options;
};

} // namespace nolt
