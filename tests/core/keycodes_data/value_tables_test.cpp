// Whole-table checks of the keycode numbers of both firmware generations.
#include "data_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>

using namespace nolt;
using nolt::testing::is_template;
using nolt::testing::whole_catalogue;

namespace
{

std::set<std::string> names_of(const KeycodeValueTable &t)
{
    std::set<std::string> out;
    for (const auto &e : t.values)
        out.insert(e.first);
    return out;
}

std::optional<KeycodeValue> lookup(const KeycodeValueTable &t, const std::string &name)
{
    auto it = t.values.find(name);
    if (it == t.values.end())
        return std::nullopt;
    return it->second;
}

const KeycodeValueTable &table(int generation)
{
    return generation == 6 ? keycodes_v6() : keycodes_v5();
}

// The constants that the rules and the expression functions read.
struct Constant {
    const char *name;
    KeycodeValue v5;
    KeycodeValue v6;
};
const Constant CONSTANTS[] = {
    {"QK_LCTL", 0x0100, 0x0100},
    {"QK_LSFT", 0x0200, 0x0200},
    {"QK_LALT", 0x0400, 0x0400},
    {"QK_LGUI", 0x0800, 0x0800},
    {"QK_RCTL", 0x1100, 0x1100},
    {"QK_RSFT", 0x1200, 0x1200},
    {"QK_RALT", 0x1400, 0x1400},
    {"QK_RGUI", 0x1800, 0x1800},
    {"QK_MOD_TAP", 0x6000, 0x2000},
    {"QK_LAYER_TAP", 0x4000, 0x4000},
    {"QK_LAYER_MOD", 0x5900, 0x5000},
    {"QK_TO", 0x5000, 0x5200},
    {"QK_MOMENTARY", 0x5100, 0x5220},
    {"QK_DEF_LAYER", 0x5200, 0x5240},
    {"QK_PERSISTENT_DEF_LAYER", 0x999A0, 0x52E0},
    {"QK_TOGGLE_LAYER", 0x5300, 0x5260},
    {"QK_ONE_SHOT_LAYER", 0x5400, 0x5280},
    {"QK_ONE_SHOT_MOD", 0x5500, 0x52A0},
    {"QK_LAYER_TAP_TOGGLE", 0x5800, 0x52C0},
    {"QK_TAP_DANCE", 0x5700, 0x5700},
    {"QK_MACRO", 0x5F12, 0x7700},
    {"QK_KB", 0x5F80, 0x7E00},
    {"ON_PRESS", 1, 1},
    {"QMK_LM_SHIFT", 4, 5},
    {"QMK_LM_MASK", 0x000F, 0x001F},
    {"MOD_LCTL", 0x0001, 0x0001},
    {"MOD_LSFT", 0x0002, 0x0002},
    {"MOD_LALT", 0x0004, 0x0004},
    {"MOD_LGUI", 0x0008, 0x0008},
    {"MOD_RCTL", 0x0011, 0x0011},
    {"MOD_RSFT", 0x0012, 0x0012},
    {"MOD_RALT", 0x0014, 0x0014},
    {"MOD_RGUI", 0x0018, 0x0018},
    {"MOD_MEH", 0x0007, 0x0007},
    {"MOD_HYPR", 0x000F, 0x000F},
};

// The names the numbered families add to each table.
std::set<std::string> generated_names()
{
    std::set<std::string> out;
    for (int x = 0; x < 256; ++x) {
        out.insert("M" + std::to_string(x));
        out.insert("TD(" + std::to_string(x) + ")");
    }
    for (const char *prefix : {"MO", "DF", "TG", "TT", "OSL", "TO", "PDF"})
        for (int x = 0; x < 32; ++x)
            out.insert(std::string(prefix) + "(" + std::to_string(x) + ")");
    for (int x = 0; x < 16; ++x)
        out.insert("LT" + std::to_string(x) + "(kc)");
    for (int x = 0; x < 64; ++x)
        out.insert((x < 10 ? "USER0" : "USER") + std::to_string(x));
    return out;
}

} // namespace

TEST(KeycodeValueTables, BothHoldExactlyTheCatalogueTheLayerHelpersTheConstantsAndTheFamilies)
{
    std::set<std::string> expected = generated_names();
    std::size_t written = 0;
    for (const KeycodeSpec &s : whole_catalogue()) {
        expected.insert(s.qmk_id);
        ++written;
    }
    for (const char *name : {"FN_MO13", "FN_MO23", "QK_LAYER_LOCK"}) {
        expected.insert(name);
        ++written;
    }
    for (const Constant &c : CONSTANTS) {
        expected.insert(c.name);
        ++written;
    }
    EXPECT_EQ(written, 574u);
    EXPECT_EQ(expected.size(), 1390u);

    EXPECT_EQ(keycodes_v5().values.size(), 1390u);
    EXPECT_EQ(keycodes_v6().values.size(), 1390u);
    EXPECT_EQ(names_of(keycodes_v5()), expected);
    EXPECT_EQ(names_of(keycodes_v6()), expected);
}

TEST(KeycodeValueTables, MaskedSetIsTheNumbersOfTheFiftyThreeTemplates)
{
    for (int gen : {5, 6}) {
        SCOPED_TRACE(gen);
        const KeycodeValueTable &t = table(gen);
        std::set<KeycodeValue> templates;
        for (const auto &e : t.values)
            if (is_template(e.first))
                templates.insert(e.second);
        EXPECT_EQ(templates.size(), 53u);
        EXPECT_EQ(t.masked.size(), 53u);
        EXPECT_EQ(std::set<KeycodeValue>(t.masked.begin(), t.masked.end()), templates);
        // serialize tests the high byte against this set: no template may carry low bits.
        for (KeycodeValue v : t.masked)
            EXPECT_EQ(v & 0xFF, 0u) << std::hex << v;
    }
}

TEST(KeycodeValueTables, OnlyTheFourGenerationFiveEntriesAndThePersistentLayersExceedSixteenBits)
{
    std::set<std::string> wide;
    for (const auto &e : keycodes_v5().values)
        if (e.second > 0xFFFF)
            wide.insert(e.first);
    std::set<std::string> expected = {"QK_PERSISTENT_DEF_LAYER", "QK_REPEAT_KEY", "QK_ALT_REPEAT_KEY",
                                      "MAGIC_TOGGLE_GUI"};
    for (int x = 0; x < 32; ++x)
        expected.insert("PDF(" + std::to_string(x) + ")");
    EXPECT_EQ(wide, expected);

    for (const auto &e : keycodes_v6().values)
        EXPECT_LE(e.second, 0xFFFFu) << e.first;
}

TEST(KeycodeValueTables, Constants)
{
    for (const Constant &c : CONSTANTS) {
        EXPECT_EQ(lookup(keycodes_v5(), c.name), c.v5) << c.name;
        EXPECT_EQ(lookup(keycodes_v6(), c.name), c.v6) << c.name;
    }
}

// Keys with the same number in both generations; a run covers `count` keys in
// catalogue order starting at `first`.
struct Run {
    const char *first;
    const char *last;
    int count;
    KeycodeValue v5;
    KeycodeValue v6;
};

void expect_runs(const std::vector<Run> &runs)
{
    const std::vector<KeycodeSpec> all = whole_catalogue();
    for (const Run &r : runs) {
        SCOPED_TRACE(r.first);
        auto it =
            std::find_if(all.begin(), all.end(), [&](const KeycodeSpec &s) { return s.qmk_id == r.first; });
        ASSERT_NE(it, all.end());
        ASSERT_LE(r.count, all.end() - it);
        EXPECT_EQ(it[r.count - 1].qmk_id, r.last);
        for (int i = 0; i < r.count; ++i) {
            const std::string &id = it[i].qmk_id;
            EXPECT_EQ(lookup(keycodes_v5(), id), r.v5 + i) << id;
            EXPECT_EQ(lookup(keycodes_v6(), id), r.v6 + i) << id;
        }
    }
}

TEST(KeycodeValueTables, BasicAndIsoKeysTakeTheirUsageNumbers)
{
    expect_runs({
        {"KC_NO", "KC_TRNS", 2, 0x00, 0x00},
        {"KC_A", "KC_Z", 26, 0x04, 0x04},
        {"KC_1", "KC_0", 10, 0x1E, 0x1E},
        {"KC_ENTER", "KC_BSLASH", 10, 0x28, 0x28},
        {"KC_SCOLON", "KC_F12", 19, 0x33, 0x33},
        {"KC_APPLICATION", "KC_APPLICATION", 1, 0x65, 0x65},
        {"KC_LCTRL", "KC_RGUI", 8, 0xE0, 0xE0},
        {"KC_NUMLOCK", "KC_KP_DOT", 17, 0x53, 0x53},
        {"KC_KP_EQUAL", "KC_KP_EQUAL", 1, 0x67, 0x67},
        {"KC_KP_COMMA", "KC_KP_COMMA", 1, 0x85, 0x85},
        {"KC_PSCREEN", "KC_UP", 13, 0x46, 0x46},
        {"KC_NONUS_HASH", "KC_NONUS_HASH", 1, 0x32, 0x32},
        {"KC_NONUS_BSLASH", "KC_NONUS_BSLASH", 1, 0x64, 0x64},
        {"KC_RO", "KC_MHEN", 5, 0x87, 0x87},
        {"KC_LANG1", "KC_LANG2", 2, 0x90, 0x90},
    });
    // Together the runs above cover the whole of the basic and ISO lists.
    EXPECT_EQ(catalogue_list("KEYCODES_BASIC").size(), 26u + 10 + 10 + 19 + 1 + 8 + 17 + 1 + 1 + 13);
    EXPECT_EQ(catalogue_list("KEYCODES_ISO").size(), 1u + 1 + 5 + 2);
}

TEST(KeycodeValueTables, MediaRangeNumbers)
{
    expect_runs({
        {"KC_F13", "KC_F24", 12, 0x68, 0x68},
        {"KC_PWR", "KC_WAKE", 3, 0xA5, 0xA5},
        {"KC_EXEC", "KC_HELP", 2, 0x74, 0x74},
        {"KC_SLCT", "KC_FIND", 8, 0x77, 0x77},
        {"KC_LCAP", "KC_LSCR", 3, 0x82, 0x82},
    });
    struct Named {
        const char *name;
        KeycodeValue v5;
        KeycodeValue v6;
    };
    const Named rows[] = {
        {"KC_MUTE", 0xA8, 0xA8},     {"KC_VOLU", 0xA9, 0xA9}, {"KC_VOLD", 0xAA, 0xAA},
        {"KC_MNXT", 0xAB, 0xAB},     {"KC_MPRV", 0xAC, 0xAC}, {"KC_MSTP", 0xAD, 0xAD},
        {"KC_MPLY", 0xAE, 0xAE},     {"KC_MSEL", 0xAF, 0xAF}, {"KC_EJCT", 0xB0, 0xB0},
        {"KC_MAIL", 0xB1, 0xB1},     {"KC_CALC", 0xB2, 0xB2}, {"KC_MYCM", 0xB3, 0xB3},
        {"KC_WSCH", 0xB4, 0xB4},     {"KC_WHOM", 0xB5, 0xB5}, {"KC_WBAK", 0xB6, 0xB6},
        {"KC_WFWD", 0xB7, 0xB7},     {"KC_WSTP", 0xB8, 0xB8}, {"KC_WREF", 0xB9, 0xB9},
        {"KC_WFAV", 0xBA, 0xBA},     {"KC_MFFD", 0xBB, 0xBB}, {"KC_MRWD", 0xBC, 0xBC},
        {"KC_BRIU", 0xBD, 0xBD},     {"KC_BRID", 0xBE, 0xBE}, {"KC__VOLUP", 0x80, 0x80},
        {"KC__VOLDOWN", 0x81, 0x81}, {"KC_MS_U", 0xF0, 0xCD}, {"KC_MS_D", 0xF1, 0xCE},
        {"KC_MS_L", 0xF2, 0xCF},     {"KC_MS_R", 0xF3, 0xD0}, {"KC_BTN1", 0xF4, 0xD1},
        {"KC_BTN2", 0xF5, 0xD2},     {"KC_BTN3", 0xF6, 0xD3}, {"KC_BTN4", 0xF7, 0xD4},
        {"KC_BTN5", 0xF8, 0xD5},     {"KC_WH_U", 0xF9, 0xD9}, {"KC_WH_D", 0xFA, 0xDA},
        {"KC_WH_L", 0xFB, 0xDB},     {"KC_WH_R", 0xFC, 0xDC}, {"KC_ACL0", 0xFD, 0xDD},
        {"KC_ACL1", 0xFE, 0xDE},     {"KC_ACL2", 0xFF, 0xDF},
    };
    for (const Named &r : rows) {
        EXPECT_EQ(lookup(keycodes_v5(), r.name), r.v5) << r.name;
        EXPECT_EQ(lookup(keycodes_v6(), r.name), r.v6) << r.name;
    }
    // No keycode takes the usage 0x76 in either generation.
    for (int gen : {5, 6})
        for (const auto &e : table(gen).values)
            EXPECT_NE(e.second, 0x76u) << e.first;
}

TEST(KeycodeValueTables, NamedRunsOfEveryOtherKeycode)
{
    expect_runs({
        {"KC_GESC", "KC_GESC", 1, 0x5C16, 0x7C16},
        {"KC_LSPO", "KC_RSPC", 2, 0x5CD7, 0x7C1A},
        {"KC_LCPO", "KC_RCPC", 2, 0x5CF3, 0x7C18},
        {"KC_LAPO", "KC_RAPC", 2, 0x5CF5, 0x7C1C},
        {"KC_SFTENT", "KC_SFTENT", 1, 0x5CD9, 0x7C1E},
        {"MAGIC_SWAP_CONTROL_CAPSLOCK", "MAGIC_SWAP_CONTROL_CAPSLOCK", 1, 0x5C02, 0x7000},
        {"MAGIC_UNSWAP_CONTROL_CAPSLOCK", "MAGIC_UNSWAP_CONTROL_CAPSLOCK", 1, 0x5C0B, 0x7001},
        {"MAGIC_CAPSLOCK_TO_CONTROL", "MAGIC_CAPSLOCK_TO_CONTROL", 1, 0x5C03, 0x7004},
        {"MAGIC_UNCAPSLOCK_TO_CONTROL", "MAGIC_UNCAPSLOCK_TO_CONTROL", 1, 0x5C0C, 0x7003},
        {"MAGIC_SWAP_LCTL_LGUI", "MAGIC_SWAP_LCTL_LGUI", 1, 0x5CFA, 0x7017},
        {"MAGIC_UNSWAP_LCTL_LGUI", "MAGIC_UNSWAP_LCTL_LGUI", 1, 0x5CFC, 0x7018},
        {"MAGIC_SWAP_RCTL_RGUI", "MAGIC_SWAP_RCTL_RGUI", 1, 0x5CFB, 0x7019},
        {"MAGIC_UNSWAP_RCTL_RGUI", "MAGIC_TOGGLE_CTL_GUI", 4, 0x5CFD, 0x701A},
        {"MAGIC_SWAP_LALT_LGUI", "MAGIC_SWAP_LALT_LGUI", 1, 0x5C04, 0x7005},
        {"MAGIC_UNSWAP_LALT_LGUI", "MAGIC_UNSWAP_LALT_LGUI", 1, 0x5C0D, 0x7006},
        {"MAGIC_SWAP_RALT_RGUI", "MAGIC_SWAP_RALT_RGUI", 1, 0x5C05, 0x7007},
        {"MAGIC_UNSWAP_RALT_RGUI", "MAGIC_UNSWAP_RALT_RGUI", 1, 0x5C0E, 0x7008},
        {"MAGIC_SWAP_ALT_GUI", "MAGIC_SWAP_ALT_GUI", 1, 0x5C0A, 0x7014},
        {"MAGIC_UNSWAP_ALT_GUI", "MAGIC_UNSWAP_ALT_GUI", 1, 0x5C13, 0x7015},
        {"MAGIC_TOGGLE_ALT_GUI", "MAGIC_TOGGLE_ALT_GUI", 1, 0x5C15, 0x7016},
        {"MAGIC_NO_GUI", "MAGIC_NO_GUI", 1, 0x5C06, 0x700A},
        {"MAGIC_UNNO_GUI", "MAGIC_UNNO_GUI", 1, 0x5C0F, 0x7009},
        {"MAGIC_TOGGLE_GUI", "MAGIC_TOGGLE_GUI", 1, 0x999C2, 0x700B},
        {"MAGIC_SWAP_GRAVE_ESC", "MAGIC_SWAP_GRAVE_ESC", 1, 0x5C07, 0x700C},
        {"MAGIC_UNSWAP_GRAVE_ESC", "MAGIC_UNSWAP_GRAVE_ESC", 1, 0x5C10, 0x700D},
        {"MAGIC_SWAP_BACKSLASH_BACKSPACE", "MAGIC_SWAP_BACKSLASH_BACKSPACE", 1, 0x5C08, 0x700E},
        {"MAGIC_UNSWAP_BACKSLASH_BACKSPACE", "MAGIC_UNSWAP_BACKSLASH_BACKSPACE", 1, 0x5C11, 0x700F},
        {"MAGIC_HOST_NKRO", "MAGIC_HOST_NKRO", 1, 0x5C09, 0x7011},
        {"MAGIC_UNHOST_NKRO", "MAGIC_UNHOST_NKRO", 1, 0x5C12, 0x7012},
        {"MAGIC_TOGGLE_NKRO", "MAGIC_TOGGLE_NKRO", 1, 0x5C14, 0x7013},
        {"MAGIC_EE_HANDS_LEFT", "MAGIC_EE_HANDS_RIGHT", 2, 0x5D01, 0x701E},
        {"AU_ON", "AU_TOG", 3, 0x5C1D, 0x7480},
        {"CLICKY_TOGGLE", "CLICKY_TOGGLE", 1, 0x5C20, 0x748A},
        {"CLICKY_UP", "MU_MOD", 7, 0x5C23, 0x748D},
        {"HPT_ON", "HPT_DWLD", 13, 0x5CE6, 0x7C40},
        {"KC_ASDN", "KC_ASDN", 1, 0x5C18, 0x7C10},
        {"KC_ASUP", "KC_ASUP", 1, 0x5C17, 0x7C11},
        {"KC_ASRP", "KC_ASRP", 1, 0x5C19, 0x7C12},
        {"KC_ASON", "KC_ASOFF", 2, 0x5C1B, 0x7C13},
        {"KC_ASTG", "KC_ASTG", 1, 0x5C1A, 0x7C15},
        {"CMB_ON", "CMB_TOG", 3, 0x5CF7, 0x7C50},
        {"BL_TOGG", "BL_TOGG", 1, 0x5CBF, 0x7802},
        {"BL_STEP", "BL_BRTG", 2, 0x5CC0, 0x7805},
        {"BL_ON", "BL_OFF", 2, 0x5CBB, 0x7800},
        {"BL_INC", "BL_INC", 1, 0x5CBE, 0x7804},
        {"BL_DEC", "BL_DEC", 1, 0x5CBD, 0x7803},
        {"RGB_TOG", "RGB_M_T", 20, 0x5CC2, 0x7820},
        {"DYN_REC_START1", "DYN_MACRO_PLAY2", 5, 0x5D03, 0x7C53},
        {"MI_C", "MI_B_5", 72, 0x5C2F, 0x7103},
        {"MI_ALLOFF", "MI_ALLOFF", 1, 0x5CB0, 0x7185},
        {"MI_OCT_N2", "MI_TRNSU", 27, 0x5C77, 0x714B},
        {"MI_VEL_1", "MI_CHU", 30, 0x5C92, 0x7167},
        {"MI_SUS", "MI_BENDU", 10, 0x5CB1, 0x7186},
        {"QK_BOOT", "QK_BOOT", 1, 0x5C00, 0x7C00},
        {"QK_REBOOT", "QK_REBOOT", 1, 0x999D, 0x7C01},
        {"QK_CLEAR_EEPROM", "QK_CLEAR_EEPROM", 1, 0x5CDF, 0x7C03},
        {"QK_CAPS_WORD_TOGGLE", "QK_CAPS_WORD_TOGGLE", 1, 0x999E, 0x7C73},
        {"QK_REPEAT_KEY", "QK_ALT_REPEAT_KEY", 2, 0x999C0, 0x7C79},
        {"RM_ON", "RM_SPDD", 13, 0x9990, 0x7840},
    });
    // The layer helpers are not in the catalogue; the registry makes them per keyboard.
    EXPECT_EQ(lookup(keycodes_v5(), "FN_MO13"), 0x5F10u);
    EXPECT_EQ(lookup(keycodes_v5(), "FN_MO23"), 0x5F11u);
    EXPECT_EQ(lookup(keycodes_v6(), "FN_MO13"), 0x7C77u);
    EXPECT_EQ(lookup(keycodes_v6(), "FN_MO23"), 0x7C78u);
    EXPECT_EQ(lookup(keycodes_v5(), "QK_LAYER_LOCK"), 0x999Fu);
    EXPECT_EQ(lookup(keycodes_v6(), "QK_LAYER_LOCK"), 0x7C7Bu);
}

TEST(KeycodeValueTables, ModifierCombinations)
{
    struct Row {
        const char *name;
        KeycodeValue v5;
        KeycodeValue v6;
    };
    const Row rows[] = {
        // Modifier templates, the same in both generations.
        {"LCTL(kc)", 0x0100, 0x0100},
        {"LSFT(kc)", 0x0200, 0x0200},
        {"LALT(kc)", 0x0400, 0x0400},
        {"LGUI(kc)", 0x0800, 0x0800},
        {"RCTL(kc)", 0x1100, 0x1100},
        {"RSFT(kc)", 0x1200, 0x1200},
        {"RALT(kc)", 0x1400, 0x1400},
        {"RGUI(kc)", 0x1800, 0x1800},
        {"C_S(kc)", 0x0300, 0x0300},
        {"LCA(kc)", 0x0500, 0x0500},
        {"LSA(kc)", 0x0600, 0x0600},
        {"MEH(kc)", 0x0700, 0x0700},
        {"LCG(kc)", 0x0900, 0x0900},
        {"SGUI(kc)", 0x0A00, 0x0A00},
        {"LAG(kc)", 0x0C00, 0x0C00},
        {"LCAG(kc)", 0x0D00, 0x0D00},
        {"HYPR(kc)", 0x0F00, 0x0F00},
        {"RCG(kc)", 0x1900, 0x1900},
        // Mod-tap templates: the modifier bits in the high byte over QK_MOD_TAP.
        {"LCTL_T(kc)", 0x6100, 0x2100},
        {"LSFT_T(kc)", 0x6200, 0x2200},
        {"LALT_T(kc)", 0x6400, 0x2400},
        {"LGUI_T(kc)", 0x6800, 0x2800},
        {"RCTL_T(kc)", 0x7100, 0x3100},
        {"RSFT_T(kc)", 0x7200, 0x3200},
        {"RALT_T(kc)", 0x7400, 0x3400},
        {"RGUI_T(kc)", 0x7800, 0x3800},
        {"C_S_T(kc)", 0x6300, 0x2300},
        {"LCA_T(kc)", 0x6500, 0x2500},
        {"LCG_T(kc)", 0x6900, 0x2900},
        {"LSA_T(kc)", 0x6600, 0x2600},
        {"LAG_T(kc)", 0x6C00, 0x2C00},
        {"SGUI_T(kc)", 0x6A00, 0x2A00},
        {"LCAG_T(kc)", 0x6D00, 0x2D00},
        {"RCG_T(kc)", 0x7900, 0x3900},
        {"RCAG_T(kc)", 0x7D00, 0x3D00},
        {"MEH_T(kc)", 0x6700, 0x2700},
        {"ALL_T(kc)", 0x6F00, 0x2F00},
        // One-shot modifiers.
        {"OSM(MOD_LSFT)", 0x5502, 0x52A2},
        {"OSM(MOD_LCTL|MOD_LSFT)", 0x5503, 0x52A3},
        {"OSM(MOD_RSFT|MOD_RGUI)", 0x551A, 0x52BA},
        {"OSM(MOD_MEH)", 0x5507, 0x52A7},
        {"OSM(MOD_HYPR)", 0x550F, 0x52AF},
        {"OSM(MOD_RCTL|MOD_RSFT|MOD_RALT|MOD_RGUI)", 0x551F, 0x52BF},
        // Shifted symbols.
        {"KC_TILD", 0x0235, 0x0235},
        {"KC_EXLM", 0x021E, 0x021E},
        {"KC_PERC", 0x0222, 0x0222},
        {"KC_RPRN", 0x0227, 0x0227},
        {"KC_PIPE", 0x0231, 0x0231},
        {"KC_DQUO", 0x0234, 0x0234},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(lookup(keycodes_v5(), r.name), r.v5) << r.name;
        EXPECT_EQ(lookup(keycodes_v6(), r.name), r.v6) << r.name;
    }

    // Every shifted symbol is Shift over the key it sits on.
    const std::pair<const char *, const char *> shifted[] = {
        {"KC_TILD", "KC_GRAVE"},  {"KC_EXLM", "KC_1"},        {"KC_AT", "KC_2"},
        {"KC_HASH", "KC_3"},      {"KC_DLR", "KC_4"},         {"KC_PERC", "KC_5"},
        {"KC_CIRC", "KC_6"},      {"KC_AMPR", "KC_7"},        {"KC_ASTR", "KC_8"},
        {"KC_LPRN", "KC_9"},      {"KC_RPRN", "KC_0"},        {"KC_UNDS", "KC_MINUS"},
        {"KC_PLUS", "KC_EQUAL"},  {"KC_LCBR", "KC_LBRACKET"}, {"KC_RCBR", "KC_RBRACKET"},
        {"KC_LT", "KC_COMMA"},    {"KC_GT", "KC_DOT"},        {"KC_COLN", "KC_SCOLON"},
        {"KC_PIPE", "KC_BSLASH"}, {"KC_QUES", "KC_SLASH"},    {"KC_DQUO", "KC_QUOTE"},
    };
    ASSERT_EQ(std::size(shifted), catalogue_list("KEYCODES_SHIFTED").size());
    for (int gen : {5, 6})
        for (const auto &p : shifted)
            EXPECT_EQ(lookup(table(gen), p.first), 0x0200 | *lookup(table(gen), p.second)) << p.first;
}

TEST(KeycodeValueTables, NumberedFamiliesAndTheirLimits)
{
    struct Row {
        const char *name;
        std::optional<KeycodeValue> v5;
        std::optional<KeycodeValue> v6;
    };
    const Row rows[] = {
        {"M0", 0x5F12, 0x7700},
        {"M255", 0x6011, 0x77FF},
        {"M256", std::nullopt, std::nullopt},
        {"TD(0)", 0x5700, 0x5700},
        {"TD(255)", 0x57FF, 0x57FF},
        {"TD(256)", std::nullopt, std::nullopt},
        {"MO(0)", 0x5100, 0x5220},
        {"MO(31)", 0x511F, 0x523F},
        {"MO(32)", std::nullopt, std::nullopt},
        {"DF(3)", 0x5203, 0x5243},
        {"TG(31)", 0x531F, 0x527F},
        {"TT(1)", 0x5801, 0x52C1},
        {"OSL(2)", 0x5402, 0x5282},
        {"TO(0)", 0x5010, 0x5200},
        {"TO(2)", 0x5012, 0x5202},
        {"TO(31)", 0x501F, 0x521F},
        {"PDF(0)", 0x999A0, 0x52E0},
        {"PDF(31)", 0x999BF, 0x52FF},
        {"LT0(kc)", 0x4000, 0x4000},
        {"LT15(kc)", 0x4F00, 0x4F00},
        {"LT16(kc)", std::nullopt, std::nullopt},
        {"USER00", 0x5F80, 0x7E00},
        {"USER63", 0x5FBF, 0x7E3F},
        {"USER64", std::nullopt, std::nullopt},
        {"USER0", std::nullopt, std::nullopt},
        {"M00", std::nullopt, std::nullopt},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(lookup(keycodes_v5(), r.name), r.v5) << r.name;
        EXPECT_EQ(lookup(keycodes_v6(), r.name), r.v6) << r.name;
    }
    // In generation 5 the later macros share numbers with the user keycodes.
    EXPECT_EQ(lookup(keycodes_v5(), "M110"), lookup(keycodes_v5(), "USER00"));
}

TEST(KeycodeValueTables, EveryCatalogueIdHasANumberInBothGenerations)
{
    for (const KeycodeSpec &s : whole_catalogue()) {
        EXPECT_TRUE(lookup(keycodes_v5(), s.qmk_id)) << s.qmk_id;
        EXPECT_TRUE(lookup(keycodes_v6(), s.qmk_id)) << s.qmk_id;
    }
}
