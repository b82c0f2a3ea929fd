// Whole-catalogue checks: list shapes, unique names, recorder aliases,
// printable characters and the rule-built MIDI lists.
#include "data_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

using namespace nolt;
using nolt::testing::is_template;
using nolt::testing::whole_catalogue;

namespace
{

const KeycodeSpec *find_spec(const std::vector<KeycodeSpec> &list, const std::string &id)
{
    for (const KeycodeSpec &s : list)
        if (s.qmk_id == id)
            return &s;
    return nullptr;
}

std::vector<std::string> ids_of(const std::vector<KeycodeSpec> &list)
{
    std::vector<std::string> out;
    for (const KeycodeSpec &s : list)
        out.push_back(s.qmk_id);
    return out;
}

} // namespace

TEST(KeycodeCatalogue, ListsInOrderWithTheirSizes)
{
    const std::vector<std::pair<std::string, std::size_t>> expected = {
        {"KEYCODES_SPECIAL", 2},    {"KEYCODES_BASIC", 106},     {"KEYCODES_BASIC_NUMPAD", 19},
        {"KEYCODES_BASIC_NAV", 13}, {"KEYCODES_SHIFTED", 21},    {"KEYCODES_ISO", 9},
        {"KEYCODES_ISO_KR", 2},     {"KEYCODES_BOOT", 3},        {"KEYCODES_MODIFIERS", 75},
        {"KEYCODES_QUANTUM", 66},   {"KEYCODES_BACKLIGHT", 40},  {"KEYCODES_MEDIA", 69},
        {"KEYCODES_MACRO_BASE", 5}, {"KEYCODES_MIDI_BASIC", 73}, {"KEYCODES_MIDI_ADVANCED", 67},
    };
    std::vector<std::string> names;
    for (const auto &e : expected) {
        names.push_back(e.first);
        EXPECT_EQ(catalogue_list(e.first).size(), e.second) << e.first;
    }
    EXPECT_EQ(catalogue_list_names(), names);
}

TEST(KeycodeCatalogue, UnknownListNamesThrow)
{
    // The per-keyboard lists belong to the registry, not to the catalogue.
    for (const char *name : {"", "KEYCODES_LAYERS", "KEYCODES", "keycodes_basic"})
        EXPECT_THROW(catalogue_list(name), std::out_of_range) << name;
}

TEST(KeycodeCatalogue, SubListsAreTheTailsOfTheirParents)
{
    const std::vector<std::pair<std::string, std::string>> subs = {
        {"KEYCODES_BASIC_NUMPAD", "KEYCODES_BASIC"},
        {"KEYCODES_BASIC_NAV", "KEYCODES_BASIC"},
        {"KEYCODES_ISO_KR", "KEYCODES_ISO"},
    };
    for (const std::string &name : catalogue_list_names()) {
        auto it = std::find_if(subs.begin(), subs.end(), [&](const auto &s) { return s.first == name; });
        EXPECT_EQ(catalogue_list_parent(name), it == subs.end() ? "" : it->second) << name;
    }

    const auto basic = ids_of(catalogue_list("KEYCODES_BASIC"));
    const auto numpad = ids_of(catalogue_list("KEYCODES_BASIC_NUMPAD"));
    const auto nav = ids_of(catalogue_list("KEYCODES_BASIC_NAV"));
    std::vector<std::string> tail(basic.begin() + 74, basic.end());
    std::vector<std::string> joined = numpad;
    joined.insert(joined.end(), nav.begin(), nav.end());
    EXPECT_EQ(tail, joined);

    const auto iso = ids_of(catalogue_list("KEYCODES_ISO"));
    EXPECT_EQ(std::vector<std::string>(iso.begin() + 7, iso.end()),
              ids_of(catalogue_list("KEYCODES_ISO_KR")));
}

TEST(KeycodeCatalogue, IdsAndAliasesAreAllDistinct)
{
    const auto all = whole_catalogue();
    EXPECT_EQ(all.size(), 536u);

    std::set<std::string> ids;
    for (const KeycodeSpec &s : all)
        EXPECT_TRUE(ids.insert(s.qmk_id).second) << "repeated id " << s.qmk_id;
    EXPECT_EQ(ids.size(), 536u);

    std::set<std::string> names = ids;
    for (const KeycodeSpec &s : all)
        for (const std::string &a : s.alias) {
            EXPECT_NE(a, s.qmk_id) << "the registry adds the id itself";
            EXPECT_TRUE(names.insert(a).second) << "alias " << a << " of " << s.qmk_id << " repeats a name";
        }
}

TEST(KeycodeCatalogue, RecorderAliasesAndPrintableCharactersLiveOnlyInTheBasicKeys)
{
    std::map<std::string, std::string> recorder; // alias -> qmk_id
    std::size_t printable = 0;
    const auto &basic = catalogue_list("KEYCODES_BASIC");
    for (const KeycodeSpec &s : whole_catalogue()) {
        const bool in_basic = find_spec(basic, s.qmk_id) != nullptr;
        for (const std::string &r : s.recorder_alias) {
            EXPECT_TRUE(in_basic) << s.qmk_id;
            EXPECT_TRUE(recorder.emplace(r, s.qmk_id).second) << "recorder alias claimed twice: " << r;
        }
        if (s.printable) {
            EXPECT_TRUE(in_basic) << s.qmk_id;
            EXPECT_EQ(s.printable->size(), 1u) << s.qmk_id;
            ++printable;
        }
    }
    EXPECT_EQ(recorder.size(), 92u);
    EXPECT_EQ(printable, 47u);

    const std::map<std::string, std::string> expected = {
        {"menu", "KC_APPLICATION"},
        {"left menu", "KC_APPLICATION"},
        {"right menu", "KC_APPLICATION"},
        {"alt", "KC_LALT"},
        {"shift", "KC_LSHIFT"},
        {"left ctrl", "KC_LCTRL"},
        {"a", "KC_A"},
        {"0", "KC_0"},
        {"f12", "KC_F12"},
        {"\\", "KC_BSLASH"},
        {"`", "KC_GRAVE"},
        {"caps lock", "KC_CAPSLOCK"},
        {"num lock", "KC_NUMLOCK"},
        {"break", "KC_PAUSE"},
        {"page down", "KC_PGDOWN"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(recorder[e.first], e.second) << e.first;
    for (const auto &e : recorder)
        EXPECT_NE(e.second, "KC_RALT") << e.first;

    // What the macro recorder types for a key.
    const std::map<std::string, std::string> chars = {
        {"KC_A", "a"},       {"KC_Z", "z"},     {"KC_1", "1"},     {"KC_0", "0"},
        {"KC_BSLASH", "\\"}, {"KC_QUOTE", "'"}, {"KC_GRAVE", "`"}, {"KC_DOT", "."},
    };
    for (const auto &c : chars)
        EXPECT_EQ(find_spec(basic, c.first)->printable, c.second) << c.first;
    for (const char *id : {"KC_KP_1", "KC_KP_DOT", "KC_SPACE", "KC_ENTER", "KC_TAB"})
        EXPECT_EQ(find_spec(basic, id)->printable, std::nullopt) << id;
}

TEST(KeycodeCatalogue, OnlyTheTemplatesAreMasked)
{
    std::size_t masked = 0;
    for (const KeycodeSpec &s : whole_catalogue()) {
        EXPECT_EQ(s.masked, is_template(s.qmk_id)) << s.qmk_id;
        masked += s.masked;
    }
    EXPECT_EQ(masked, 18u + 19u);
}

TEST(KeycodeCatalogue, FeatureRequirements)
{
    std::map<std::string, std::string> required;
    for (const KeycodeSpec &s : whole_catalogue())
        if (s.requires_feature)
            required[s.qmk_id] = *s.requires_feature;
    const std::map<std::string, std::string> expected = {
        {"QK_CAPS_WORD_TOGGLE", "caps_word"},
        {"QK_REPEAT_KEY", "repeat_key"},
        {"QK_ALT_REPEAT_KEY", "repeat_key"},
    };
    EXPECT_EQ(required, expected);
}

TEST(KeycodeCatalogue, LabelsTooltipsAndAliasesOfNotableRecords)
{
    struct Row {
        const char *list;
        const char *id;
        const char *label;
        std::optional<std::string> tooltip;
        std::vector<std::string> alias;
    };
    const Row rows[] = {
        {"KEYCODES_SPECIAL", "KC_NO", "", std::nullopt, {}},
        {"KEYCODES_SPECIAL", "KC_TRNS", "\u25BD", std::nullopt, {"KC_TRANSPARENT"}},
        {"KEYCODES_BASIC", "KC_A", "A", std::nullopt, {}},
        {"KEYCODES_BASIC", "KC_1", "!\n1", std::nullopt, {}},
        {"KEYCODES_BASIC", "KC_BSLASH", "|\n\\", std::nullopt, {"KC_BSLS"}},
        {"KEYCODES_BASIC", "KC_QUOTE", "\"\n'", std::nullopt, {"KC_QUOT"}},
        {"KEYCODES_BASIC", "KC_GRAVE", "~\n`", std::nullopt, {"KC_GRV", "KC_ZKHK"}},
        {"KEYCODES_BASIC", "KC_SCROLLLOCK", "Scroll\nLock", std::nullopt, {"KC_SLCK", "KC_BRMD"}},
        {"KEYCODES_BASIC", "KC_PAUSE", "Pause", std::nullopt, {"KC_PAUS", "KC_BRK", "KC_BRMU"}},
        {"KEYCODES_BASIC", "KC_RALT", "RAlt", std::nullopt, {"KC_ALGR", "KC_ROPT"}},
        {"KEYCODES_SHIFTED", "KC_PIPE", "|", std::nullopt, {}},
        {"KEYCODES_SHIFTED", "KC_DQUO", "\"", std::nullopt, {}},
        {"KEYCODES_ISO", "KC_NONUS_BSLASH", "|\n\\", "Non-US \\ and |", {"KC_NUBS"}},
        {"KEYCODES_ISO", "KC_JYEN", "|\n\u00A5", std::nullopt, {"KC_INT3"}},
        {"KEYCODES_ISO",
         "KC_LANG1",
         "\uD55C\uC601\n\u304B\u306A",
         "Korean Han/Yeong / JP Mac Kana",
         {"KC_HAEN"}},
        {"KEYCODES_BOOT",
         "QK_BOOT",
         "Boot-\nloader",
         "Put the keyboard into bootloader mode for flashing",
         {"RESET"}},
        {"KEYCODES_MODIFIERS",
         "OSM(MOD_RCTL|MOD_RSFT|MOD_RALT|MOD_RGUI)",
         "OSM\nRHyp",
         "Enable Right Control, Shift, Alt, and GUI for one keypress",
         {}},
        {"KEYCODES_MODIFIERS", "C_S(kc)", "LCS\n(kc)", "LCTL + LSFT", {"LCS(kc)"}},
        {"KEYCODES_MODIFIERS",
         "SGUI_T(kc)",
         "LSG_T\n(kc)",
         "LGUI + LSFT when held, kc when tapped",
         {"LSG_T(kc)"}},
        {"KEYCODES_MODIFIERS", "KC_SFTENT", "RS\nEnter", "Right Shift when held, Enter when tapped", {}},
        {"KEYCODES_QUANTUM",
         "MAGIC_SWAP_BACKSLASH_BACKSPACE",
         "Swap\n\\\nBS",
         "Swap \\ and Backspace",
         {"BS_SWAP"}},
        {"KEYCODES_QUANTUM", "HPT_CONI", "Haptic\n+", "Increase DRV2605L continous haptic strength", {}},
        {"KEYCODES_BACKLIGHT", "BL_DEC", "BL - ", "Decrease the backlight level", {}},
        {"KEYCODES_MEDIA", "KC_MSTP", "Media\nStop", std::nullopt, {"KC_MEDIA_STOP"}},
        {"KEYCODES_MEDIA",
         "KC_MFFD",
         "Next\nTrack\n(macOS)",
         "Next Track / Fast Forward (macOS)",
         {"KC_MEDIA_FAST_FORWARD"}},
        {"KEYCODES_MACRO_BASE", "DYN_REC_STOP", "DM Rec\nStop", "Dynamic Macro Rec Stop", {"DM_RSTP"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        const KeycodeSpec *s = find_spec(catalogue_list(r.list), r.id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->label, r.label);
        EXPECT_EQ(s->tooltip, r.tooltip);
        EXPECT_EQ(s->alias, r.alias);
    }
}

TEST(KeycodeCatalogue, ModifiersInTheirFourGroups)
{
    const auto ids = ids_of(catalogue_list("KEYCODES_MODIFIERS"));
    ASSERT_EQ(ids.size(), 75u);
    EXPECT_EQ(ids[0], "OSM(MOD_LSFT)");
    EXPECT_EQ(ids[29], "OSM(MOD_RCTL|MOD_RSFT|MOD_RALT|MOD_RGUI)");
    EXPECT_EQ(ids[30], "LSFT(kc)");
    EXPECT_EQ(ids[47], "HYPR(kc)");
    EXPECT_EQ(ids[48], "LSFT_T(kc)");
    EXPECT_EQ(ids[66], "ALL_T(kc)");
    EXPECT_EQ(ids[67], "KC_GESC");
    EXPECT_EQ(ids[74], "KC_SFTENT");
}

// MIDI lists are built by rule; check them character for character.
namespace
{

const std::string HEAD = "\u1D39\u1D35\u1D30\u1D35\n"; // modifier letters M, I, D, I
const std::string DN = "\u1D30\u1D3A";
const std::string UP = "\u1D41\u1D3E";

} // namespace

TEST(KeycodeCatalogue, MidiNotes)
{
    const auto &notes = catalogue_list("KEYCODES_MIDI_BASIC");
    struct Row {
        int index;
        const char *id;
        std::string shown;
        std::vector<std::string> alias;
    };
    const Row rows[] = {
        {0, "MI_C", "C", {}},
        {1, "MI_Cs", "C#/D\u1D47", {"MI_Db"}},
        {11, "MI_B", "B", {}},
        {12, "MI_C_1", "C\u2081", {}},
        {42, "MI_Fs_3", "F#\u2083/G\u1D47\u2083", {"MI_Gb_3"}},
        {70, "MI_As_5", "A#\u2085/B\u1D47\u2085", {"MI_Bb_5"}},
        {71, "MI_B_5", "B\u2085", {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        const KeycodeSpec &s = notes.at(r.index);
        EXPECT_EQ(s.qmk_id, r.id);
        EXPECT_EQ(s.label, HEAD + r.shown);
        EXPECT_EQ(s.tooltip, "Midi send note " + r.shown);
        EXPECT_EQ(s.alias, r.alias);
    }
    const KeycodeSpec &off = notes.at(72);
    EXPECT_EQ(off.qmk_id, "MI_ALLOFF");
    EXPECT_EQ(off.label, HEAD + "Notes\u1D52\u1DA0\u1DA0");
    EXPECT_EQ(off.tooltip, "Midi send all notes OFF");

    // Five sharps per octave, each with its flat name.
    std::size_t flats = 0;
    for (const KeycodeSpec &s : notes)
        flats += s.alias.size();
    EXPECT_EQ(flats, 30u);
}

TEST(KeycodeCatalogue, MidiSettings)
{
    const auto &adv = catalogue_list("KEYCODES_MIDI_ADVANCED");
    struct Row {
        int index;
        const char *id;
        std::string shown;
        const char *tooltip;
    };
    const Row rows[] = {
        {0, "MI_OCT_N2", "Oct\u208B\u2082", "Midi set octave to -2"},
        {1, "MI_OCT_N1", "Oct\u208B\u2081", "Midi set octave to -1"},
        {2, "MI_OCT_0", "Oct\u2080", "Midi set octave to 0"},
        {3, "MI_OCT_1", "Oct\u208A\u2081", "Midi set octave to 1"},
        {9, "MI_OCT_7", "Oct\u208A\u2087", "Midi set octave to 7"},
        {10, "MI_OCTD", "Oct" + DN, "Midi move down an octave"},
        {11, "MI_OCTU", "Oct" + UP, "Midi move up an octave"},
        {12, "MI_TRNS_N6", "Trans\u208B\u2086", "Midi set transposition to -6 semitones"},
        {18, "MI_TRNS_0", "Trans\u2080", "Midi set no transposition"},
        {19, "MI_TRNS_1", "Trans\u208A\u2081", "Midi set transposition to +1 semitones"},
        {24, "MI_TRNS_6", "Trans\u208A\u2086", "Midi set transposition to +6 semitones"},
        {25, "MI_TRNSD", "Trans" + DN, "Midi decrease transposition"},
        {26, "MI_TRNSU", "Trans" + UP, "Midi increase transposition"},
        {27, "MI_VEL_1", "Vel\u2081", "Midi set velocity to 0"},
        {28, "MI_VEL_2", "Vel\u2082", "Midi set velocity to 25"},
        {36, "MI_VEL_10", "Vel\u2081\u2080", "Midi set velocity to 127"},
        {37, "MI_VELD", "Vel" + DN, "Midi decrease velocity"},
        {39, "MI_CH1", "CH\u2081", "Midi set channel to 1"},
        {54, "MI_CH16", "CH\u2081\u2086", "Midi set channel to 16"},
        {56, "MI_CHU", "CH" + UP, "Midi increase channel"},
        {57, "MI_SUS", "Sust", "Midi Sustain"},
        {58, "MI_PORT", "Port", "Midi Portmento"},
        {60, "MI_SOFT", "SPedal", "Midi Soft Pedal"},
        {62, "MI_MOD", "Modul", "Midi Modulation"},
        {63, "MI_MODSD", "Modul" + DN, "Midi decrease modulation speed"},
        {66, "MI_BENDU", "Bend" + UP, "Midi bend pitch up"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id);
        const KeycodeSpec &s = adv.at(r.index);
        EXPECT_EQ(s.qmk_id, r.id);
        EXPECT_EQ(s.label, HEAD + r.shown);
        EXPECT_EQ(s.tooltip, r.tooltip);
    }
    // Only the lowest velocity has a second name.
    for (const KeycodeSpec &s : adv)
        EXPECT_EQ(s.alias,
                  s.qmk_id == "MI_VEL_1" ? std::vector<std::string>{"MI_VEL_0"} : std::vector<std::string>{})
            << s.qmk_id;
}
