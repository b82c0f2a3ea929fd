// The keycode numbers of both firmware generations, written once side by side.
// The written entries come in runs of consecutive numbers and a few composition
// rules (shifted symbols, modifier templates, one-shot modifiers, mod-taps); the
// numbered families (macros, tap dance, layers, user keycodes) are generated.
#include "core/keycodes/value_tables.h"

#include <cstddef>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace nolt
{

namespace
{

// Names listed here take consecutive numbers from the start of their generation.
struct Run {
    KeycodeValue v5;
    KeycodeValue v6;
    const char *names; // separated by blanks
};

// clang-format off
const Run RUNS[] = {
    // Constants that the composition rules and the expression functions read.
    {0x0100, 0x0100, "QK_LCTL"},
    {0x0200, 0x0200, "QK_LSFT"},
    {0x0400, 0x0400, "QK_LALT"},
    {0x0800, 0x0800, "QK_LGUI"},
    {0x1100, 0x1100, "QK_RCTL"},
    {0x1200, 0x1200, "QK_RSFT"},
    {0x1400, 0x1400, "QK_RALT"},
    {0x1800, 0x1800, "QK_RGUI"},
    {0x6000, 0x2000, "QK_MOD_TAP"},
    {0x4000, 0x4000, "QK_LAYER_TAP"},
    {0x5900, 0x5000, "QK_LAYER_MOD"},
    {0x5000, 0x5200, "QK_TO"},
    {0x5100, 0x5220, "QK_MOMENTARY"},
    {0x5200, 0x5240, "QK_DEF_LAYER"},
    {0x999A0, 0x52E0, "QK_PERSISTENT_DEF_LAYER"},
    {0x5300, 0x5260, "QK_TOGGLE_LAYER"},
    {0x5400, 0x5280, "QK_ONE_SHOT_LAYER"},
    {0x5500, 0x52A0, "QK_ONE_SHOT_MOD"},
    {0x5800, 0x52C0, "QK_LAYER_TAP_TOGGLE"},
    {0x5700, 0x5700, "QK_TAP_DANCE"},
    {0x5F12, 0x7700, "QK_MACRO"},
    {0x5F80, 0x7E00, "QK_KB"},
    {1, 1, "ON_PRESS"},
    {4, 5, "QMK_LM_SHIFT"},
    {0x000F, 0x001F, "QMK_LM_MASK"},
    {0x0001, 0x0001, "MOD_LCTL"},
    {0x0002, 0x0002, "MOD_LSFT"},
    {0x0004, 0x0004, "MOD_LALT"},
    {0x0008, 0x0008, "MOD_LGUI"},
    {0x0011, 0x0011, "MOD_RCTL"},
    {0x0012, 0x0012, "MOD_RSFT"},
    {0x0014, 0x0014, "MOD_RALT"},
    {0x0018, 0x0018, "MOD_RGUI"},
    {0x0007, 0x0007, "MOD_MEH"},
    {0x000F, 0x000F, "MOD_HYPR"},

    // The basic range: usages of the HID Keyboard/Keypad page, and QMK's own
    // system and consumer keys between 0xA5 and 0xBE.
    {0x00, 0x00, "KC_NO KC_TRNS"},
    {0x04, 0x04,
     "KC_A KC_B KC_C KC_D KC_E KC_F KC_G KC_H KC_I KC_J KC_K KC_L KC_M "
     "KC_N KC_O KC_P KC_Q KC_R KC_S KC_T KC_U KC_V KC_W KC_X KC_Y KC_Z "
     "KC_1 KC_2 KC_3 KC_4 KC_5 KC_6 KC_7 KC_8 KC_9 KC_0 "
     "KC_ENTER KC_ESCAPE KC_BSPACE KC_TAB KC_SPACE KC_MINUS KC_EQUAL KC_LBRACKET KC_RBRACKET "
     "KC_BSLASH KC_NONUS_HASH KC_SCOLON KC_QUOTE KC_GRAVE KC_COMMA KC_DOT KC_SLASH KC_CAPSLOCK "
     "KC_F1 KC_F2 KC_F3 KC_F4 KC_F5 KC_F6 KC_F7 KC_F8 KC_F9 KC_F10 KC_F11 KC_F12 "
     "KC_PSCREEN KC_SCROLLLOCK KC_PAUSE KC_INSERT KC_HOME KC_PGUP KC_DELETE KC_END KC_PGDOWN "
     "KC_RIGHT KC_LEFT KC_DOWN KC_UP "
     "KC_NUMLOCK KC_KP_SLASH KC_KP_ASTERISK KC_KP_MINUS KC_KP_PLUS KC_KP_ENTER "
     "KC_KP_1 KC_KP_2 KC_KP_3 KC_KP_4 KC_KP_5 KC_KP_6 KC_KP_7 KC_KP_8 KC_KP_9 KC_KP_0 KC_KP_DOT "
     "KC_NONUS_BSLASH KC_APPLICATION"},
    {0x67, 0x67,
     "KC_KP_EQUAL KC_F13 KC_F14 KC_F15 KC_F16 KC_F17 KC_F18 KC_F19 KC_F20 KC_F21 KC_F22 KC_F23 KC_F24 "
     "KC_EXEC KC_HELP"},
    {0x77, 0x77, "KC_SLCT KC_STOP KC_AGIN KC_UNDO KC_CUT KC_COPY KC_PSTE KC_FIND"},
    {0x80, 0x80, "KC__VOLUP KC__VOLDOWN KC_LCAP KC_LNUM KC_LSCR KC_KP_COMMA"},
    {0x87, 0x87, "KC_RO KC_KANA KC_JYEN KC_HENK KC_MHEN"},
    {0x90, 0x90, "KC_LANG1 KC_LANG2"},
    {0xA5, 0xA5,
     "KC_PWR KC_SLEP KC_WAKE KC_MUTE KC_VOLU KC_VOLD KC_MNXT KC_MPRV KC_MSTP KC_MPLY KC_MSEL "
     "KC_EJCT KC_MAIL KC_CALC KC_MYCM KC_WSCH KC_WHOM KC_WBAK KC_WFWD KC_WSTP KC_WREF KC_WFAV "
     "KC_MFFD KC_MRWD KC_BRIU KC_BRID"},
    {0xE0, 0xE0, "KC_LCTRL KC_LSHIFT KC_LALT KC_LGUI KC_RCTRL KC_RSHIFT KC_RALT KC_RGUI"},
    // Mouse keys moved between the generations.
    {0xF0, 0xCD, "KC_MS_U KC_MS_D KC_MS_L KC_MS_R KC_BTN1 KC_BTN2 KC_BTN3 KC_BTN4 KC_BTN5"},
    {0xF9, 0xD9, "KC_WH_U KC_WH_D KC_WH_L KC_WH_R KC_ACL0 KC_ACL1 KC_ACL2"},

    // Special modifier keys.
    {0x5C16, 0x7C16, "KC_GESC"},
    {0x5CD7, 0x7C1A, "KC_LSPO KC_RSPC"},
    {0x5CF3, 0x7C18, "KC_LCPO KC_RCPC"},
    {0x5CF5, 0x7C1C, "KC_LAPO KC_RAPC"},
    {0x5CD9, 0x7C1E, "KC_SFTENT"},

    // Magic keys.
    {0x5C02, 0x7000, "MAGIC_SWAP_CONTROL_CAPSLOCK"},
    {0x5C0B, 0x7001, "MAGIC_UNSWAP_CONTROL_CAPSLOCK"},
    {0x5C03, 0x7004, "MAGIC_CAPSLOCK_TO_CONTROL"},
    {0x5C0C, 0x7003, "MAGIC_UNCAPSLOCK_TO_CONTROL"},
    {0x5CFA, 0x7017, "MAGIC_SWAP_LCTL_LGUI"},
    {0x5CFC, 0x7018, "MAGIC_UNSWAP_LCTL_LGUI"},
    {0x5CFB, 0x7019, "MAGIC_SWAP_RCTL_RGUI"},
    {0x5CFD, 0x701A, "MAGIC_UNSWAP_RCTL_RGUI MAGIC_SWAP_CTL_GUI MAGIC_UNSWAP_CTL_GUI MAGIC_TOGGLE_CTL_GUI"},
    {0x5C04, 0x7005, "MAGIC_SWAP_LALT_LGUI"},
    {0x5C0D, 0x7006, "MAGIC_UNSWAP_LALT_LGUI"},
    {0x5C05, 0x7007, "MAGIC_SWAP_RALT_RGUI"},
    {0x5C0E, 0x7008, "MAGIC_UNSWAP_RALT_RGUI"},
    {0x5C0A, 0x7014, "MAGIC_SWAP_ALT_GUI"},
    {0x5C13, 0x7015, "MAGIC_UNSWAP_ALT_GUI"},
    {0x5C15, 0x7016, "MAGIC_TOGGLE_ALT_GUI"},
    {0x5C06, 0x700A, "MAGIC_NO_GUI"},
    {0x5C0F, 0x7009, "MAGIC_UNNO_GUI"},
    {0x999C2, 0x700B, "MAGIC_TOGGLE_GUI"},
    {0x5C07, 0x700C, "MAGIC_SWAP_GRAVE_ESC"},
    {0x5C10, 0x700D, "MAGIC_UNSWAP_GRAVE_ESC"},
    {0x5C08, 0x700E, "MAGIC_SWAP_BACKSLASH_BACKSPACE"},
    {0x5C11, 0x700F, "MAGIC_UNSWAP_BACKSLASH_BACKSPACE"},
    {0x5C09, 0x7011, "MAGIC_HOST_NKRO"},
    {0x5C12, 0x7012, "MAGIC_UNHOST_NKRO"},
    {0x5C14, 0x7013, "MAGIC_TOGGLE_NKRO"},
    {0x5D01, 0x701E, "MAGIC_EE_HANDS_LEFT MAGIC_EE_HANDS_RIGHT"},

    // Audio, clicky, music, haptic, auto shift, combos.
    {0x5C1D, 0x7480, "AU_ON AU_OFF AU_TOG"},
    {0x5C20, 0x748A, "CLICKY_TOGGLE"},
    {0x5C23, 0x748D, "CLICKY_UP CLICKY_DOWN CLICKY_RESET MU_ON MU_OFF MU_TOG MU_MOD"},
    {0x5CE6, 0x7C40,
     "HPT_ON HPT_OFF HPT_TOG HPT_RST HPT_FBK HPT_BUZ HPT_MODI HPT_MODD HPT_CONT HPT_CONI HPT_COND "
     "HPT_DWLI HPT_DWLD"},
    {0x5C18, 0x7C10, "KC_ASDN"},
    {0x5C17, 0x7C11, "KC_ASUP"},
    {0x5C19, 0x7C12, "KC_ASRP"},
    {0x5C1B, 0x7C13, "KC_ASON KC_ASOFF"},
    {0x5C1A, 0x7C15, "KC_ASTG"},
    {0x5CF7, 0x7C50, "CMB_ON CMB_OFF CMB_TOG"},

    // Backlight and RGB lighting.
    {0x5CBF, 0x7802, "BL_TOGG"},
    {0x5CC0, 0x7805, "BL_STEP BL_BRTG"},
    {0x5CBB, 0x7800, "BL_ON BL_OFF"},
    {0x5CBE, 0x7804, "BL_INC"},
    {0x5CBD, 0x7803, "BL_DEC"},
    {0x5CC2, 0x7820,
     "RGB_TOG RGB_MOD RGB_RMOD RGB_HUI RGB_HUD RGB_SAI RGB_SAD RGB_VAI RGB_VAD RGB_SPI RGB_SPD "
     "RGB_M_P RGB_M_B RGB_M_R RGB_M_SW RGB_M_SN RGB_M_K RGB_M_X RGB_M_G RGB_M_T"},

    // Dynamic macros.
    {0x5D03, 0x7C53, "DYN_REC_START1 DYN_REC_START2 DYN_REC_STOP DYN_MACRO_PLAY1 DYN_MACRO_PLAY2"},

    // MIDI.
    {0x5C2F, 0x7103,
     "MI_C MI_Cs MI_D MI_Ds MI_E MI_F MI_Fs MI_G MI_Gs MI_A MI_As MI_B "
     "MI_C_1 MI_Cs_1 MI_D_1 MI_Ds_1 MI_E_1 MI_F_1 MI_Fs_1 MI_G_1 MI_Gs_1 MI_A_1 MI_As_1 MI_B_1 "
     "MI_C_2 MI_Cs_2 MI_D_2 MI_Ds_2 MI_E_2 MI_F_2 MI_Fs_2 MI_G_2 MI_Gs_2 MI_A_2 MI_As_2 MI_B_2 "
     "MI_C_3 MI_Cs_3 MI_D_3 MI_Ds_3 MI_E_3 MI_F_3 MI_Fs_3 MI_G_3 MI_Gs_3 MI_A_3 MI_As_3 MI_B_3 "
     "MI_C_4 MI_Cs_4 MI_D_4 MI_Ds_4 MI_E_4 MI_F_4 MI_Fs_4 MI_G_4 MI_Gs_4 MI_A_4 MI_As_4 MI_B_4 "
     "MI_C_5 MI_Cs_5 MI_D_5 MI_Ds_5 MI_E_5 MI_F_5 MI_Fs_5 MI_G_5 MI_Gs_5 MI_A_5 MI_As_5 MI_B_5"},
    {0x5CB0, 0x7185, "MI_ALLOFF"},
    {0x5C77, 0x714B,
     "MI_OCT_N2 MI_OCT_N1 MI_OCT_0 MI_OCT_1 MI_OCT_2 MI_OCT_3 MI_OCT_4 MI_OCT_5 MI_OCT_6 MI_OCT_7 "
     "MI_OCTD MI_OCTU "
     "MI_TRNS_N6 MI_TRNS_N5 MI_TRNS_N4 MI_TRNS_N3 MI_TRNS_N2 MI_TRNS_N1 MI_TRNS_0 "
     "MI_TRNS_1 MI_TRNS_2 MI_TRNS_3 MI_TRNS_4 MI_TRNS_5 MI_TRNS_6 MI_TRNSD MI_TRNSU"},
    {0x5C92, 0x7167,
     "MI_VEL_1 MI_VEL_2 MI_VEL_3 MI_VEL_4 MI_VEL_5 MI_VEL_6 MI_VEL_7 MI_VEL_8 MI_VEL_9 MI_VEL_10 "
     "MI_VELD MI_VELU "
     "MI_CH1 MI_CH2 MI_CH3 MI_CH4 MI_CH5 MI_CH6 MI_CH7 MI_CH8 MI_CH9 MI_CH10 MI_CH11 MI_CH12 "
     "MI_CH13 MI_CH14 MI_CH15 MI_CH16 MI_CHD MI_CHU"},
    {0x5CB1, 0x7186,
     "MI_SUS MI_PORT MI_SOST MI_SOFT MI_LEG MI_MOD MI_MODSD MI_MODSU MI_BENDD MI_BENDU"},

    // Boot, system and layer helpers; generation 5 parks the newer keys above
    // its other numbers.
    {0x5C00, 0x7C00, "QK_BOOT"},
    {0x999D, 0x7C01, "QK_REBOOT"},
    {0x5CDF, 0x7C03, "QK_CLEAR_EEPROM"},
    {0x999E, 0x7C73, "QK_CAPS_WORD_TOGGLE"},
    {0x5F10, 0x7C77, "FN_MO13 FN_MO23"},
    {0x999C0, 0x7C79, "QK_REPEAT_KEY QK_ALT_REPEAT_KEY"},
    {0x999F, 0x7C7B, "QK_LAYER_LOCK"},
    {0x9990, 0x7840,
     "RM_ON RM_OFF RM_TOGG RM_NEXT RM_PREV RM_HUEU RM_HUED RM_SATU RM_SATD RM_VALU RM_VALD "
     "RM_SPDU RM_SPDD"},
};

// Entries whose number is the OR of other entries of the same table.
struct Composed {
    const char *name;
    const char *parts; // names separated by blanks
};

const Composed COMPOSED[] = {
    // Modifier templates.
    {"LCTL(kc)", "QK_LCTL"},
    {"LSFT(kc)", "QK_LSFT"},
    {"LALT(kc)", "QK_LALT"},
    {"LGUI(kc)", "QK_LGUI"},
    {"RCTL(kc)", "QK_RCTL"},
    {"RSFT(kc)", "QK_RSFT"},
    {"RALT(kc)", "QK_RALT"},
    {"RGUI(kc)", "QK_RGUI"},
    {"C_S(kc)", "QK_LCTL QK_LSFT"},
    {"LCA(kc)", "QK_LCTL QK_LALT"},
    {"LSA(kc)", "QK_LSFT QK_LALT"},
    {"MEH(kc)", "QK_LCTL QK_LSFT QK_LALT"},
    {"LCG(kc)", "QK_LCTL QK_LGUI"},
    {"SGUI(kc)", "QK_LSFT QK_LGUI"},
    {"LAG(kc)", "QK_LALT QK_LGUI"},
    {"LCAG(kc)", "QK_LCTL QK_LALT QK_LGUI"},
    {"HYPR(kc)", "QK_LCTL QK_LSFT QK_LALT QK_LGUI"},
    {"RCG(kc)", "QK_RCTL QK_RGUI"},

    // Shifted symbols: Shift with the unshifted key.
    {"KC_TILD", "QK_LSFT KC_GRAVE"},
    {"KC_EXLM", "QK_LSFT KC_1"},
    {"KC_AT", "QK_LSFT KC_2"},
    {"KC_HASH", "QK_LSFT KC_3"},
    {"KC_DLR", "QK_LSFT KC_4"},
    {"KC_PERC", "QK_LSFT KC_5"},
    {"KC_CIRC", "QK_LSFT KC_6"},
    {"KC_AMPR", "QK_LSFT KC_7"},
    {"KC_ASTR", "QK_LSFT KC_8"},
    {"KC_LPRN", "QK_LSFT KC_9"},
    {"KC_RPRN", "QK_LSFT KC_0"},
    {"KC_UNDS", "QK_LSFT KC_MINUS"},
    {"KC_PLUS", "QK_LSFT KC_EQUAL"},
    {"KC_LCBR", "QK_LSFT KC_LBRACKET"},
    {"KC_RCBR", "QK_LSFT KC_RBRACKET"},
    {"KC_LT", "QK_LSFT KC_COMMA"},
    {"KC_GT", "QK_LSFT KC_DOT"},
    {"KC_COLN", "QK_LSFT KC_SCOLON"},
    {"KC_PIPE", "QK_LSFT KC_BSLASH"},
    {"KC_QUES", "QK_LSFT KC_SLASH"},
    {"KC_DQUO", "QK_LSFT KC_QUOTE"},
};

// Mod-tap templates: QK_MOD_TAP with the modifier bits in the high byte.
const Composed MOD_TAPS[] = {
    {"LSFT_T(kc)", "MOD_LSFT"},
    {"LCTL_T(kc)", "MOD_LCTL"},
    {"LALT_T(kc)", "MOD_LALT"},
    {"LGUI_T(kc)", "MOD_LGUI"},
    {"RSFT_T(kc)", "MOD_RSFT"},
    {"RCTL_T(kc)", "MOD_RCTL"},
    {"RALT_T(kc)", "MOD_RALT"},
    {"RGUI_T(kc)", "MOD_RGUI"},
    {"C_S_T(kc)", "MOD_LCTL MOD_LSFT"},
    {"LCA_T(kc)", "MOD_LCTL MOD_LALT"},
    {"LCG_T(kc)", "MOD_LCTL MOD_LGUI"},
    {"LSA_T(kc)", "MOD_LSFT MOD_LALT"},
    {"LAG_T(kc)", "MOD_LALT MOD_LGUI"},
    {"SGUI_T(kc)", "MOD_LGUI MOD_LSFT"},
    {"LCAG_T(kc)", "MOD_LCTL MOD_LALT MOD_LGUI"},
    {"RCG_T(kc)", "MOD_RCTL MOD_RGUI"},
    {"RCAG_T(kc)", "MOD_RCTL MOD_RALT MOD_RGUI"},
    {"MEH_T(kc)", "MOD_LCTL MOD_LSFT MOD_LALT"},
    {"ALL_T(kc)", "MOD_LCTL MOD_LSFT MOD_LALT MOD_LGUI"},
};

// One-shot modifiers: QK_ONE_SHOT_MOD OR the modifier bits the name lists.
const char *const ONE_SHOT_MODS[] = {
    "OSM(MOD_LSFT)", "OSM(MOD_LCTL)", "OSM(MOD_LALT)", "OSM(MOD_LGUI)",
    "OSM(MOD_RSFT)", "OSM(MOD_RCTL)", "OSM(MOD_RALT)", "OSM(MOD_RGUI)",
    "OSM(MOD_LCTL|MOD_LSFT)", "OSM(MOD_LCTL|MOD_LALT)", "OSM(MOD_LCTL|MOD_LGUI)",
    "OSM(MOD_LSFT|MOD_LALT)", "OSM(MOD_LSFT|MOD_LGUI)", "OSM(MOD_LALT|MOD_LGUI)",
    "OSM(MOD_RCTL|MOD_RSFT)", "OSM(MOD_RCTL|MOD_RALT)", "OSM(MOD_RCTL|MOD_RGUI)",
    "OSM(MOD_RSFT|MOD_RALT)", "OSM(MOD_RSFT|MOD_RGUI)", "OSM(MOD_RALT|MOD_RGUI)",
    "OSM(MOD_LCTL|MOD_LSFT|MOD_LGUI)", "OSM(MOD_LCTL|MOD_LALT|MOD_LGUI)",
    "OSM(MOD_LSFT|MOD_LALT|MOD_LGUI)", "OSM(MOD_RCTL|MOD_RSFT|MOD_RGUI)",
    "OSM(MOD_RCTL|MOD_RALT|MOD_RGUI)", "OSM(MOD_RSFT|MOD_RALT|MOD_RGUI)",
    "OSM(MOD_MEH)", "OSM(MOD_HYPR)",
    "OSM(MOD_RCTL|MOD_RSFT|MOD_RALT)", "OSM(MOD_RCTL|MOD_RSFT|MOD_RALT|MOD_RGUI)",
};
// clang-format on

// How a generated family turns its base and index into a number.
enum class Op {
    Add,       // base + x
    Or,        // base OR x
    OrOnPress, // base OR (ON_PRESS << 4) OR x: the older numbering's TO acts on press
    LayerTap,  // base OR ((x AND 15) << 8)
};

struct Family {
    const char *prefix;
    const char *suffix;
    int count;
    int digits; // minimum width of the index, zero-padded
    const char *base;
    Op op5;
    Op op6;
};

const Family FAMILIES[] = {
    {"M", "", 256, 1, "QK_MACRO", Op::Add, Op::Add},
    {"TD(", ")", 256, 1, "QK_TAP_DANCE", Op::Add, Op::Add},
    {"MO(", ")", 32, 1, "QK_MOMENTARY", Op::Or, Op::Add},
    {"DF(", ")", 32, 1, "QK_DEF_LAYER", Op::Or, Op::Add},
    {"TG(", ")", 32, 1, "QK_TOGGLE_LAYER", Op::Or, Op::Add},
    {"TT(", ")", 32, 1, "QK_LAYER_TAP_TOGGLE", Op::Or, Op::Add},
    {"OSL(", ")", 32, 1, "QK_ONE_SHOT_LAYER", Op::Or, Op::Add},
    {"TO(", ")", 32, 1, "QK_TO", Op::OrOnPress, Op::Add},
    {"PDF(", ")", 32, 1, "QK_PERSISTENT_DEF_LAYER", Op::Add, Op::Add},
    {"LT", "(kc)", 16, 1, "QK_LAYER_TAP", Op::LayerTap, Op::LayerTap},
    {"USER", "", 64, 2, "QK_KB", Op::Add, Op::Add},
};

std::vector<std::string> split_blanks(const char *text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

class Builder
{
  public:
    explicit Builder(bool v6) : v6_(v6) {}

    KeycodeValueTable build()
    {
        for (const Run &run : RUNS) {
            KeycodeValue v = v6_ ? run.v6 : run.v5;
            for (const std::string &name : split_blanks(run.names))
                add(name, v++);
        }
        for (const Composed &c : COMPOSED)
            add(c.name, or_of(split_blanks(c.parts)));
        for (const Composed &c : MOD_TAPS)
            add(c.name, get("QK_MOD_TAP") | (or_of(split_blanks(c.parts)) << 8));
        for (const char *name : ONE_SHOT_MODS)
            add(name, get("QK_ONE_SHOT_MOD") | or_of(mods_of(name)));
        for (const Family &f : FAMILIES)
            generate(f);
        for (const auto &entry : table_.values)
            if (ends_with_template(entry.first))
                table_.masked.insert(entry.second);
        return std::move(table_);
    }

  private:
    void add(const std::string &name, KeycodeValue value)
    {
        if (!table_.values.emplace(name, value).second)
            throw std::logic_error("keycode table lists " + name + " twice");
    }

    KeycodeValue get(const std::string &name) const
    {
        auto it = table_.values.find(name);
        if (it == table_.values.end())
            throw std::logic_error("keycode table rule names unknown " + name);
        return it->second;
    }

    KeycodeValue or_of(const std::vector<std::string> &names) const
    {
        KeycodeValue v = 0;
        for (const std::string &n : names)
            v |= get(n);
        return v;
    }

    // "OSM(MOD_LCTL|MOD_LSFT)" -> {"MOD_LCTL", "MOD_LSFT"}
    static std::vector<std::string> mods_of(const std::string &osm)
    {
        std::vector<std::string> out;
        std::string inner = osm.substr(4, osm.size() - 5);
        std::size_t start = 0;
        for (std::size_t bar; (bar = inner.find('|', start)) != std::string::npos; start = bar + 1)
            out.push_back(inner.substr(start, bar - start));
        out.push_back(inner.substr(start));
        return out;
    }

    static bool ends_with_template(const std::string &name)
    {
        return name.size() >= 4 && name.compare(name.size() - 4, 4, "(kc)") == 0;
    }

    void generate(const Family &f)
    {
        const KeycodeValue base = get(f.base);
        const KeycodeValue on_press = get("ON_PRESS");
        for (int x = 0; x < f.count; ++x) {
            std::string index = std::to_string(x);
            if (static_cast<int>(index.size()) < f.digits)
                index.insert(0, f.digits - index.size(), '0');
            const KeycodeValue ux = static_cast<KeycodeValue>(x);
            KeycodeValue v = 0;
            switch (v6_ ? f.op6 : f.op5) {
            case Op::Add:
                v = base + ux;
                break;
            case Op::Or:
                v = base | ux;
                break;
            case Op::OrOnPress:
                v = base | (on_press << 4) | ux;
                break;
            case Op::LayerTap:
                v = base | ((ux & 15) << 8);
                break;
            }
            add(f.prefix + index + f.suffix, v);
        }
    }

    bool v6_;
    KeycodeValueTable table_;
};

} // namespace

const KeycodeValueTable &keycodes_v5()
{
    static const KeycodeValueTable table = Builder(false).build();
    return table;
}

const KeycodeValueTable &keycodes_v6()
{
    static const KeycodeValueTable table = Builder(true).build();
    return table;
}

} // namespace nolt
