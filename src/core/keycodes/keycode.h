// The keycode registry: keycode records, the program-wide catalogue of them,
// and the keycode set a keyboard offers (its generation, its own layer, macro,
// tap-dance, user and MIDI keycodes and the maps that turn keycode strings
// into numbers and back). Each keyboard keeps its own set; the one selected
// for display backs the class-level functions.
#pragma once

#include "core/keycodes/catalogue.h"
#include "core/keycodes/value_tables.h"
#include "core/types.h"

#include <map>
#include <memory>
#include <mutex>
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
class KeycodeSet;
using KeycodeSetPtr = std::shared_ptr<const KeycodeSet>;

// One keycode record. Records are shared: the category lists, the keycode sets
// and the palette hold the same objects, and none changes once made; what a
// keyboard offers is its set's business. Constructing a record (make) enters
// it into the class-wide maps.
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
    // The keycode set selected for display does not offer this record (see
    // KeycodeSet::offers).
    bool hidden() const;

    // Whether the keyboard offers this keycode (it reports the required feature).
    bool is_supported_by(const KeycodeKeyboardInfo &keyboard) const;
    bool is_supported_by(const std::set<std::string> &supported_features) const;

    // --- class-level registry operations (keycode strings in and out) ---
    // Those that depend on a keyboard read the keycode set selected for display;
    // code working for one keyboard asks that keyboard's own set instead.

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

    // The Nolt protocol version of the selected set (0 until a keyboard is loaded).
    static int protocol();
    // The value table of the selected set's generation.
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
};

// The category lists of a keycode set.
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

// Table limits of the keyboard-dependent records.
inline constexpr int KEYCODES_MAX_LAYERS = 32;
inline constexpr int KEYCODES_MAX_LT_LAYERS = 16;
inline constexpr int KEYCODES_MAX_MACROS = 256;
inline constexpr int KEYCODES_MAX_TAP_DANCE = 256;
inline constexpr int KEYCODES_MAX_USER = 64;

// The keycodes one keyboard offers, numbered by its generation. Built once per
// load and never changed afterwards, so a keyboard's reads and writes stay
// with its own numbers whatever is loaded or shown later.
class KeycodeSet
{
  public:
    // The Nolt protocol version the set was built for (0 for the catalogue alone).
    int protocol() const { return protocol_; }
    // 6 selects the generation-6 numbers, anything else generation 5.
    const KeycodeValueTable &table() const { return *table_; }

    // One list by its name ("KEYCODES_LAYERS"); throws std::out_of_range for an
    // unknown name. The static lists are the catalogue's own.
    const KeycodeList &list(const std::string &name) const;
    // Map from qmk_id without "(kc)" to record, and from number to record; the
    // later record in KEYCODES order wins both.
    const std::unordered_map<std::string, KeycodePtr> &keycodes_map() const { return keycodes_map_; }
    const std::unordered_map<KeycodeValue, KeycodePtr> &rawcodes_map() const { return rawcodes_map_; }

    // Whether the palette shows the record for this keyboard: it has the
    // required feature and the keycode's number fits the 16 bits sent.
    bool offers(const Keycode &keycode) const { return hidden_.count(&keycode) == 0; }

    // The same operations as the class-level ones of Keycode, for this set.
    KeycodePtr find(const std::string &qmk_id) const;
    KeycodePtr find_outer_keycode(const std::string &keycode) const;
    KeycodePtr find_inner_keycode(const std::string &keycode) const;
    bool is_basic(const std::string &keycode) const;
    std::string label(const std::string &keycode) const;
    std::optional<std::string> tooltip(const std::string &keycode) const;
    std::string serialize(KeycodeValue code) const;
    KeycodeValue deserialize(const std::string &keycode, bool reraise = false) const;
    std::string normalize(const std::string &keycode) const;
    KeycodeValue resolve(const std::string &name) const;

    // The names keycode expressions may use with this set; made on first use.
    std::shared_ptr<const std::unordered_map<std::string, int64_t>> expression_names() const;

  private:
    friend struct KeycodeSetBuilder;
    KeycodeSet() = default;

    int protocol_ = 0;
    const KeycodeValueTable *table_ = nullptr;
    std::shared_ptr<const KeycodeLists> catalogue_; // the static lists, shared by every set
    KeycodeLists own_; // the keyboard's layer, macro, tap-dance, user and MIDI lists and KEYCODES
    std::unordered_map<std::string, KeycodePtr> keycodes_map_;
    std::unordered_map<KeycodeValue, KeycodePtr> rawcodes_map_;
    std::unordered_set<const Keycode *> hidden_; // records of KEYCODES the set does not offer
    mutable std::once_flag names_once_;
    mutable std::shared_ptr<const std::unordered_map<std::string, int64_t>> names_;
};

// The keycode set of a keyboard: the catalogue plus its layer, macro,
// tap-dance, user and MIDI keycodes, and which records it offers (a feature
// the keyboard lacks, or a number above KEYCODE_MAX, is not offered). Counts
// above the table limits are capped, with a warning. Changes no record and
// selects nothing.
KeycodeSetPtr build_keycode_set(const KeycodeKeyboardInfo &keyboard);

// The set that backs the class-level functions, the lists below and the
// palette: the shown keyboard's. Selecting copies no record and rebuilds
// nothing. Before any selection it is the catalogue alone (generation 0,
// no keyboard keycodes).
void select_keycode_set(KeycodeSetPtr set);
KeycodeSetPtr current_keycode_set();
// The selected set without taking a share of it, for use within one call.
const KeycodeSet &selected_keycode_set();

// Builds the keyboard's set and selects it; returns it.
KeycodeSetPtr recreate_keyboard_keycodes(const KeycodeKeyboardInfo &keyboard);

// The lists of the selected set. The list objects live for the whole run;
// a selection replaces their contents so holders see the new records.
const KeycodeLists &keycode_lists();
// One list by its name ("KEYCODES_LAYERS"); throws std::out_of_range for an unknown name.
const KeycodeList &keycode_list(const std::string &name);

// The maps of the selected set.
const std::unordered_map<std::string, KeycodePtr> &keycodes_map();
const std::unordered_map<KeycodeValue, KeycodePtr> &rawcodes_map();

// Back to the start state (catalogue records made anew, class-wide maps
// rebuilt from scratch, the catalogue-only set selected), for tests. The list
// objects keep their identity.
void reset_keycodes();

// A counter that changes whenever a record is made or another set is selected.
uint64_t keycodes_revision();

} // namespace nolt
