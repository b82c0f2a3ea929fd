// The keycode registry: keycode records, the program-wide maps that turn
// keycode strings into numbers and back for the keyboard in use, and the
// rebuild of the keycodes that depend on the connected keyboard.
#pragma once

#include "core/keycodes/catalogue.h"
#include "core/keycodes/value_tables.h"
#include "core/types.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace nolt
{

// The keycode string of the bootloader key; writing it asks for the unlock first.
inline constexpr char RESET_KEYCODE[] = "QK_BOOT";

// Keyboards take 16-bit keycodes; a few generation-5 numbers lie above.
inline constexpr KeycodeValue KEYCODE_MAX = 0xFFFF;

// A misconfigured catalogue or a name the value table of the generation lacks.
class KeycodeError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// What the registry needs to know of a keyboard to rebuild its keycodes. The
// protocol side fills one from its Keyboard; tests fill one by hand.
struct KeycodeKeyboardInfo {
    int nolt_protocol = 0;               // 6 selects the generation-6 numbers, anything else generation 5
    int layers = 0;                      // dynamic keymap layer count
    int macro_count = 0;                 // M0 .. M(n-1)
    int tap_dance_count = 0;             // TD(0) .. TD(n-1)
    std::optional<Json> custom_keycodes; // the definition's "customKeycodes" list, when it has one
    std::optional<std::string> midi;     // "basic", "advanced" or none
    std::set<std::string> supported_features; // "caps_word", "layer_lock", ...
};

class Keycode;
using KeycodePtr = std::shared_ptr<Keycode>;
using KeycodeList = std::vector<KeycodePtr>;

// One keycode record. Records are shared: the category lists, the registry maps
// and the palette hold the same objects. Constructing a record (make) enters it
// into the class-wide maps.
class Keycode
{
  public:
    // Builds a record and enters it into the class-wide maps; throws KeycodeError
    // when one of its recorder aliases is already claimed.
    static KeycodePtr make(const KeycodeSpec &entry);

    const std::string &qmk_id() const { return qmk_id_; } // "KC_A", "MO(1)", "LCTL(kc)" for a template
    const std::string &label() const { return label_; }   // drawn on keys; "\n" separates lines
    const std::optional<std::string> &tooltip() const { return tooltip_; }
    bool masked() const { return masked_; } // a template taking a basic keycode in place of "kc"
    const std::optional<std::string> &printable() const { return printable_; }
    const std::vector<std::string> &alias() const { return alias_; } // qmk_id first, then the given aliases
    const std::optional<std::string> &requires_feature() const { return requires_feature_; }
    // The loaded keyboard lacks requires_feature, or the keycode's number in its
    // generation does not fit 16 bits; the palette leaves such records out.
    bool hidden() const { return hidden_; }
    void set_hidden(bool hidden) { hidden_ = hidden; }

    // Whether the keyboard offers this keycode (it reports the required feature).
    bool is_supported_by(const KeycodeKeyboardInfo &keyboard) const;
    bool is_supported_by(const std::set<std::string> &supported_features) const;

    // --- class-level registry operations (keycode strings in and out) ---

    // "kc" reads as "KC_NO"; templates are found by their prefix ("LCTL").
    static KeycodePtr find(const std::string &qmk_id);
    // The template of a composed keycode, or the record of a plain one.
    static KeycodePtr find_outer_keycode(const std::string &keycode);
    // The inner keycode of a composed keycode, or the record of a plain one.
    static KeycodePtr find_inner_keycode(const std::string &keycode);
    static KeycodePtr find_by_recorder_alias(const std::string &alias);
    // The latest record constructed with exactly this id, "(kc)" included.
    static KeycodePtr find_by_qmk_id(const std::string &qmk_id);

    // The text holds "(" and the part before it is a template prefix.
    static bool is_mask(const std::string &keycode);
    // The number is below 255.
    static bool is_basic(const std::string &keycode);
    // The template's or record's label; the string itself when nothing is found.
    static std::string label(const std::string &keycode);
    // "qmk_id: tooltip" or "qmk_id"; none when nothing is found.
    static std::optional<std::string> tooltip(const std::string &keycode);

    // Number -> keycode string: a qmk_id, a composed template, or "0x.." text.
    static std::string serialize(KeycodeValue code);
    // Keycode string -> number for the current generation. Ids are looked up,
    // anything else is evaluated as an expression. Without reraise a failure or a
    // result that is no keycode gives 0; with it the evaluator's ExpressionError
    // or NotAKeycode reaches the caller.
    static KeycodeValue deserialize(const std::string &keycode, bool reraise = false);
    static KeycodeValue deserialize(KeycodeValue code, bool reraise = false);
    // serialize(deserialize(keycode)): "KC_PERC" -> "LSFT(KC_5)".
    static std::string normalize(const std::string &keycode);
    // The number of a name in the table of the current generation; throws
    // KeycodeError "unable to resolve qmk_id=..." when absent.
    static KeycodeValue resolve(const std::string &name);

    // The Nolt protocol version of the keyboard in use (0 until one is loaded).
    static int protocol();
    static void set_protocol(int protocol);
    // The value table of the current generation.
    static const KeycodeValueTable &table();

    // Class-wide maps, read-only views.
    static const std::unordered_map<std::string, KeycodePtr> &qmk_id_to_keycode();
    static const std::unordered_map<std::string, KeycodePtr> &recorder_alias_to_keycode();
    static const std::unordered_set<std::string> &masked_keycodes();

  private:
    Keycode() = default;

    std::string qmk_id_;
    std::string label_;
    std::optional<std::string> tooltip_;
    bool masked_ = false;
    std::optional<std::string> printable_;
    std::vector<std::string> alias_;
    std::optional<std::string> requires_feature_;
    bool hidden_ = false;
};

// The category lists. Each list object lives for the whole run; a rebuild
// replaces its contents in place so holders see the new records.
struct KeycodeLists {
    KeycodeList KEYCODES_SPECIAL;
    KeycodeList KEYCODES_BASIC;
    KeycodeList KEYCODES_BASIC_NUMPAD;
    KeycodeList KEYCODES_BASIC_NAV;
    KeycodeList KEYCODES_SHIFTED;
    KeycodeList KEYCODES_ISO;
    KeycodeList KEYCODES_ISO_KR;
    KeycodeList KEYCODES_LAYERS;
    KeycodeList KEYCODES_BOOT;
    KeycodeList KEYCODES_MODIFIERS;
    KeycodeList KEYCODES_QUANTUM;
    KeycodeList KEYCODES_BACKLIGHT;
    KeycodeList KEYCODES_MEDIA;
    KeycodeList KEYCODES_MACRO_BASE;
    KeycodeList KEYCODES_MACRO;
    KeycodeList KEYCODES_TAP_DANCE;
    KeycodeList KEYCODES_USER;
    KeycodeList KEYCODES_HIDDEN;
    KeycodeList KEYCODES_MIDI;
    KeycodeList KEYCODES_MIDI_BASIC;
    KeycodeList KEYCODES_MIDI_ADVANCED;
    // All of the above that a keyboard offers, in lookup order (later wins).
    KeycodeList KEYCODES;
};

// The program-wide lists (built on first use).
const KeycodeLists &keycode_lists();
// One list by its name ("KEYCODES_LAYERS"); throws std::out_of_range for an unknown name.
const KeycodeList &keycode_list(const std::string &name);

// Map from qmk_id without "(kc)" to record, and from number under the current
// generation to record; the later record in KEYCODES order wins both.
const std::unordered_map<std::string, KeycodePtr> &keycodes_map();
const std::unordered_map<KeycodeValue, KeycodePtr> &rawcodes_map();

// Table limits of the keyboard-dependent records.
inline constexpr int KEYCODES_MAX_LAYERS = 32;
inline constexpr int KEYCODES_MAX_LT_LAYERS = 16;
inline constexpr int KEYCODES_MAX_MACROS = 256;
inline constexpr int KEYCODES_MAX_TAP_DANCE = 256;
inline constexpr int KEYCODES_MAX_USER = 64;

// Refills KEYCODES from the lists and rebuilds both maps.
void recreate_keycodes();
// KEYCODES_USER = USER00 .. USER15.
void create_user_keycodes();
// KEYCODES_USER from a definition's "customKeycodes" list (at most 64 are kept).
void create_custom_user_keycodes(const Json &list);
// KEYCODES_MIDI for "basic", "advanced" or anything else (empty).
void create_midi_keycodes(const std::optional<std::string> &level);
// Everything a keyboard load changes: generation, layer, macro, tap-dance, user
// and MIDI keycodes, both maps and the hidden flags (a feature the keyboard
// lacks, or a number above KEYCODE_MAX). Counts above the table limits are
// capped, with a warning.
void recreate_keyboard_keycodes(const KeycodeKeyboardInfo &keyboard);

// Back to the start state (catalogue only, generation 0, class-wide maps rebuilt
// from scratch), for tests. The list objects keep their identity.
void reset_keycodes();

// A counter that changes whenever the registry's contents change; caches keyed
// on it (the expression names) know when to rebuild.
uint64_t keycodes_revision();

} // namespace nolt
