// The fixed keycode catalogue: every list as the palette shows it. Plain tables
// where the entries differ, small rules where they follow a pattern (letters,
// digits, function keys, MIDI notes and settings).
#include "core/keycodes/catalogue.h"

#include <stdexcept>
#include <utility>

namespace nolt
{

namespace
{

// One row of a catalogue table.
struct Row {
    Row(const char *id, const char *label, const char *tooltip = nullptr, std::vector<std::string> alias = {})
        : id(id), label(label), tooltip(tooltip), alias(std::move(alias))
    {
    }
    const char *id;
    const char *label;
    const char *tooltip;
    std::vector<std::string> alias;
};

KeycodeSpec spec_of(const Row &row)
{
    KeycodeSpec s;
    s.qmk_id = row.id;
    s.label = row.label;
    if (row.tooltip)
        s.tooltip = row.tooltip;
    s.alias = row.alias;
    return s;
}

std::vector<KeycodeSpec> specs_of(const std::vector<Row> &rows)
{
    std::vector<KeycodeSpec> out;
    out.reserve(rows.size());
    for (const Row &r : rows)
        out.push_back(spec_of(r));
    return out;
}

void append(std::vector<KeycodeSpec> &to, const std::vector<KeycodeSpec> &from)
{
    to.insert(to.end(), from.begin(), from.end());
}

// A key of the main block: what the macro recorder hears and what it types.
struct BasicRow {
    const char *id;
    const char *label;
    std::vector<std::string> alias;
    std::vector<std::string> recorder_alias;
    const char *printable;
};

std::vector<KeycodeSpec> special()
{
    return specs_of({
        {"KC_NO", ""},
        {"KC_TRNS", "▽", nullptr, {"KC_TRANSPARENT"}},
    });
}

std::vector<KeycodeSpec> basic_main()
{
    std::vector<KeycodeSpec> out;
    for (char c = 'A'; c <= 'Z'; ++c) {
        KeycodeSpec s;
        s.qmk_id = std::string("KC_") + c;
        s.label = std::string(1, c);
        const std::string lower(1, static_cast<char>(c - 'A' + 'a'));
        s.printable = lower;
        s.recorder_alias = {lower};
        out.push_back(std::move(s));
    }
    // Digits 1 to 9 then 0, each labelled with its shifted symbol on top.
    const char *const digit_labels[] = {"!\n1", "@\n2", "#\n3", "$\n4", "%\n5",
                                        "^\n6", "&\n7", "*\n8", "(\n9", ")\n0"};
    for (int i = 0; i < 10; ++i) {
        const std::string digit(1, static_cast<char>('0' + (i + 1) % 10));
        KeycodeSpec s;
        s.qmk_id = "KC_" + digit;
        s.label = digit_labels[i];
        s.printable = digit;
        s.recorder_alias = {digit};
        out.push_back(std::move(s));
    }

    const BasicRow rows[] = {
        {"KC_ENTER", "Enter", {"KC_ENT"}, {"enter"}, nullptr},
        {"KC_ESCAPE", "Esc", {"KC_ESC"}, {"esc"}, nullptr},
        {"KC_BSPACE", "Bksp", {"KC_BSPC"}, {"backspace"}, nullptr},
        {"KC_TAB", "Tab", {}, {"tab"}, nullptr},
        {"KC_SPACE", "Space", {"KC_SPC"}, {"space"}, nullptr},
        {"KC_MINUS", "_\n-", {"KC_MINS"}, {"-"}, "-"},
        {"KC_EQUAL", "+\n=", {"KC_EQL"}, {"="}, "="},
        {"KC_LBRACKET", "{\n[", {"KC_LBRC"}, {"["}, "["},
        {"KC_RBRACKET", "}\n]", {"KC_RBRC"}, {"]"}, "]"},
        {"KC_BSLASH", "|\n\\", {"KC_BSLS"}, {"\\"}, "\\"},
        {"KC_SCOLON", ":\n;", {"KC_SCLN"}, {";"}, ";"},
        {"KC_QUOTE", "\"\n'", {"KC_QUOT"}, {"'"}, "'"},
        {"KC_GRAVE", "~\n`", {"KC_GRV", "KC_ZKHK"}, {"`"}, "`"},
        {"KC_COMMA", "<\n,", {"KC_COMM"}, {","}, ","},
        {"KC_DOT", ">\n.", {}, {"."}, "."},
        {"KC_SLASH", "?\n/", {"KC_SLSH"}, {"/"}, "/"},
        {"KC_CAPSLOCK", "Caps\nLock", {"KC_CLCK", "KC_CAPS"}, {"caps lock"}, nullptr},
    };
    const BasicRow modifiers[] = {
        {"KC_APPLICATION", "Menu", {"KC_APP"}, {"menu", "left menu", "right menu"}, nullptr},
        {"KC_LCTRL", "LCtrl", {"KC_LCTL"}, {"left ctrl", "ctrl"}, nullptr},
        {"KC_LSHIFT", "LShift", {"KC_LSFT"}, {"left shift", "shift"}, nullptr},
        {"KC_LALT", "LAlt", {"KC_LOPT"}, {"alt"}, nullptr},
        {"KC_LGUI", "LGui", {"KC_LCMD", "KC_LWIN"}, {"left windows", "windows"}, nullptr},
        {"KC_RCTRL", "RCtrl", {"KC_RCTL"}, {"right ctrl"}, nullptr},
        {"KC_RSHIFT", "RShift", {"KC_RSFT"}, {"right shift"}, nullptr},
        {"KC_RALT", "RAlt", {"KC_ALGR", "KC_ROPT"}, {}, nullptr},
        {"KC_RGUI", "RGui", {"KC_RCMD", "KC_RWIN"}, {"right windows"}, nullptr},
    };
    auto add = [&out](const BasicRow &r) {
        KeycodeSpec s;
        s.qmk_id = r.id;
        s.label = r.label;
        s.alias = r.alias;
        s.recorder_alias = r.recorder_alias;
        if (r.printable)
            s.printable = r.printable;
        out.push_back(std::move(s));
    };
    for (const BasicRow &r : rows)
        add(r);
    for (int n = 1; n <= 12; ++n) {
        KeycodeSpec s;
        s.qmk_id = "KC_F" + std::to_string(n);
        s.label = "F" + std::to_string(n);
        s.recorder_alias = {"f" + std::to_string(n)};
        out.push_back(std::move(s));
    }
    for (const BasicRow &r : modifiers)
        add(r);
    return out;
}

std::vector<KeycodeSpec> basic_numpad()
{
    auto out = specs_of({
        {"KC_NUMLOCK", "Num\nLock", nullptr, {"KC_NLCK"}},
        {"KC_KP_SLASH", "/", nullptr, {"KC_PSLS"}},
        {"KC_KP_ASTERISK", "*", nullptr, {"KC_PAST"}},
        {"KC_KP_MINUS", "-", nullptr, {"KC_PMNS"}},
        {"KC_KP_PLUS", "+", nullptr, {"KC_PPLS"}},
        {"KC_KP_ENTER", "Num\nEnter", nullptr, {"KC_PENT"}},
        {"KC_KP_1", "1", nullptr, {"KC_P1"}},
        {"KC_KP_2", "2", nullptr, {"KC_P2"}},
        {"KC_KP_3", "3", nullptr, {"KC_P3"}},
        {"KC_KP_4", "4", nullptr, {"KC_P4"}},
        {"KC_KP_5", "5", nullptr, {"KC_P5"}},
        {"KC_KP_6", "6", nullptr, {"KC_P6"}},
        {"KC_KP_7", "7", nullptr, {"KC_P7"}},
        {"KC_KP_8", "8", nullptr, {"KC_P8"}},
        {"KC_KP_9", "9", nullptr, {"KC_P9"}},
        {"KC_KP_0", "0", nullptr, {"KC_P0"}},
        {"KC_KP_DOT", ".", nullptr, {"KC_PDOT"}},
        {"KC_KP_EQUAL", "=", nullptr, {"KC_PEQL"}},
        {"KC_KP_COMMA", ",", nullptr, {"KC_PCMM"}},
    });
    out[0].recorder_alias = {"num lock"};
    return out;
}

std::vector<KeycodeSpec> basic_nav()
{
    const BasicRow rows[] = {
        {"KC_PSCREEN", "Print\nScreen", {"KC_PSCR"}, {}, nullptr},
        {"KC_SCROLLLOCK", "Scroll\nLock", {"KC_SLCK", "KC_BRMD"}, {"scroll lock"}, nullptr},
        {"KC_PAUSE", "Pause", {"KC_PAUS", "KC_BRK", "KC_BRMU"}, {"pause", "break"}, nullptr},
        {"KC_INSERT", "Insert", {"KC_INS"}, {"insert"}, nullptr},
        {"KC_HOME", "Home", {}, {"home"}, nullptr},
        {"KC_PGUP", "Page\nUp", {}, {"page up"}, nullptr},
        {"KC_DELETE", "Del", {"KC_DEL"}, {"delete"}, nullptr},
        {"KC_END", "End", {}, {"end"}, nullptr},
        {"KC_PGDOWN", "Page\nDown", {"KC_PGDN"}, {"page down"}, nullptr},
        {"KC_RIGHT", "Right", {"KC_RGHT"}, {"right"}, nullptr},
        {"KC_LEFT", "Left", {}, {"left"}, nullptr},
        {"KC_DOWN", "Down", {}, {"down"}, nullptr},
        {"KC_UP", "Up", {}, {"up"}, nullptr},
    };
    std::vector<KeycodeSpec> out;
    for (const BasicRow &r : rows) {
        KeycodeSpec s;
        s.qmk_id = r.id;
        s.label = r.label;
        s.alias = r.alias;
        s.recorder_alias = r.recorder_alias;
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<KeycodeSpec> shifted()
{
    return specs_of({
        {"KC_TILD", "~"},  {"KC_EXLM", "!"}, {"KC_AT", "@"},   {"KC_HASH", "#"}, {"KC_DLR", "$"},
        {"KC_PERC", "%"},  {"KC_CIRC", "^"}, {"KC_AMPR", "&"}, {"KC_ASTR", "*"}, {"KC_LPRN", "("},
        {"KC_RPRN", ")"},  {"KC_UNDS", "_"}, {"KC_PLUS", "+"}, {"KC_LCBR", "{"}, {"KC_RCBR", "}"},
        {"KC_LT", "<"},    {"KC_GT", ">"},   {"KC_COLN", ":"}, {"KC_PIPE", "|"}, {"KC_QUES", "?"},
        {"KC_DQUO", "\""},
    });
}

std::vector<KeycodeSpec> iso_main()
{
    return specs_of({
        {"KC_NONUS_HASH", "~\n#", "Non-US # and ~", {"KC_NUHS"}},
        {"KC_NONUS_BSLASH", "|\n\\", "Non-US \\ and |", {"KC_NUBS"}},
        {"KC_RO", "_\n\\", "JIS \\ and _", {"KC_INT1"}},
        {"KC_KANA", "カタカナ\nひらがな", "JIS Katakana/Hiragana", {"KC_INT2"}},
        {"KC_JYEN", "|\n¥", nullptr, {"KC_INT3"}},
        {"KC_HENK", "変換", "JIS Henkan", {"KC_INT4"}},
        {"KC_MHEN", "無変換", "JIS Muhenkan", {"KC_INT5"}},
    });
}

std::vector<KeycodeSpec> iso_kr()
{
    return specs_of({
        {"KC_LANG1", "한영\nかな", "Korean Han/Yeong / JP Mac Kana", {"KC_HAEN"}},
        {"KC_LANG2", "漢字\n英数", "Korean Hanja / JP Mac Eisu", {"KC_HANJ"}},
    });
}

std::vector<KeycodeSpec> boot()
{
    return specs_of({
        {"QK_BOOT", "Boot-\nloader", "Put the keyboard into bootloader mode for flashing", {"RESET"}},
        {"QK_REBOOT", "Reboot", "Reboots the keyboard. Does not load the bootloader"},
        {"QK_CLEAR_EEPROM",
         "Clear\nEEPROM",
         "Reinitializes the keyboard's EEPROM (persistent memory)",
         {"EE_CLR"}},
    });
}

std::vector<KeycodeSpec> modifiers()
{
    std::vector<KeycodeSpec> out = specs_of({
        {"OSM(MOD_LSFT)", "OSM\nLSft", "Enable Left Shift for one keypress"},
        {"OSM(MOD_LCTL)", "OSM\nLCtl", "Enable Left Control for one keypress"},
        {"OSM(MOD_LALT)", "OSM\nLAlt", "Enable Left Alt for one keypress"},
        {"OSM(MOD_LGUI)", "OSM\nLGUI", "Enable Left GUI for one keypress"},
        {"OSM(MOD_RSFT)", "OSM\nRSft", "Enable Right Shift for one keypress"},
        {"OSM(MOD_RCTL)", "OSM\nRCtl", "Enable Right Control for one keypress"},
        {"OSM(MOD_RALT)", "OSM\nRAlt", "Enable Right Alt for one keypress"},
        {"OSM(MOD_RGUI)", "OSM\nRGUI", "Enable Right GUI for one keypress"},
        {"OSM(MOD_LCTL|MOD_LSFT)", "OSM\nCS", "Enable Left Control and Shift for one keypress"},
        {"OSM(MOD_LCTL|MOD_LALT)", "OSM\nCA", "Enable Left Control and Alt for one keypress"},
        {"OSM(MOD_LCTL|MOD_LGUI)", "OSM\nCG", "Enable Left Control and GUI for one keypress"},
        {"OSM(MOD_LSFT|MOD_LALT)", "OSM\nSA", "Enable Left Shift and Alt for one keypress"},
        {"OSM(MOD_LSFT|MOD_LGUI)", "OSM\nSG", "Enable Left Shift and GUI for one keypress"},
        {"OSM(MOD_LALT|MOD_LGUI)", "OSM\nAG", "Enable Left Alt and GUI for one keypress"},
        {"OSM(MOD_RCTL|MOD_RSFT)", "OSM\nRCS", "Enable Right Control and Shift for one keypress"},
        {"OSM(MOD_RCTL|MOD_RALT)", "OSM\nRCA", "Enable Right Control and Alt for one keypress"},
        {"OSM(MOD_RCTL|MOD_RGUI)", "OSM\nRCG", "Enable Right Control and GUI for one keypress"},
        {"OSM(MOD_RSFT|MOD_RALT)", "OSM\nRSA", "Enable Right Shift and Alt for one keypress"},
        {"OSM(MOD_RSFT|MOD_RGUI)", "OSM\nRSG", "Enable Right Shift and GUI for one keypress"},
        {"OSM(MOD_RALT|MOD_RGUI)", "OSM\nRAG", "Enable Right Alt and GUI for one keypress"},
        {"OSM(MOD_LCTL|MOD_LSFT|MOD_LGUI)", "OSM\nCSG",
         "Enable Left Control, Shift, and GUI for one keypress"},
        {"OSM(MOD_LCTL|MOD_LALT|MOD_LGUI)", "OSM\nCAG", "Enable Left Control, Alt, and GUI for one keypress"},
        {"OSM(MOD_LSFT|MOD_LALT|MOD_LGUI)", "OSM\nSAG", "Enable Left Shift, Alt, and GUI for one keypress"},
        {"OSM(MOD_RCTL|MOD_RSFT|MOD_RGUI)", "OSM\nRCSG",
         "Enable Right Control, Shift, and GUI for one keypress"},
        {"OSM(MOD_RCTL|MOD_RALT|MOD_RGUI)", "OSM\nRCAG",
         "Enable Right Control, Alt, and GUI for one keypress"},
        {"OSM(MOD_RSFT|MOD_RALT|MOD_RGUI)", "OSM\nRSAG", "Enable Right Shift, Alt, and GUI for one keypress"},
        {"OSM(MOD_MEH)", "OSM\nMeh", "Enable Left Control, Shift, and Alt for one keypress"},
        {"OSM(MOD_HYPR)", "OSM\nHyper", "Enable Left Control, Shift, Alt, and GUI for one keypress"},
        {"OSM(MOD_RCTL|MOD_RSFT|MOD_RALT)", "OSM\nRMeh",
         "Enable Right Control, Shift, and Alt for one keypress"},
        {"OSM(MOD_RCTL|MOD_RSFT|MOD_RALT|MOD_RGUI)", "OSM\nRHyp",
         "Enable Right Control, Shift, Alt, and GUI for one keypress"},
    });

    // Modifier templates and mod-tap templates: they take an inner basic keycode.
    std::vector<KeycodeSpec> templates = specs_of({
        {"LSFT(kc)", "LSft\n(kc)"},
        {"LCTL(kc)", "LCtl\n(kc)"},
        {"LALT(kc)", "LAlt\n(kc)"},
        {"LGUI(kc)", "LGui\n(kc)"},
        {"RSFT(kc)", "RSft\n(kc)"},
        {"RCTL(kc)", "RCtl\n(kc)"},
        {"RALT(kc)", "RAlt\n(kc)"},
        {"RGUI(kc)", "RGui\n(kc)"},
        {"C_S(kc)", "LCS\n(kc)", "LCTL + LSFT", {"LCS(kc)"}},
        {"LCA(kc)", "LCA\n(kc)", "LCTL + LALT"},
        {"LCG(kc)", "LCG\n(kc)", "LCTL + LGUI"},
        {"LSA(kc)", "LSA\n(kc)", "LSFT + LALT"},
        {"LAG(kc)", "LAG\n(kc)", "LALT + LGUI"},
        {"SGUI(kc)", "LSG\n(kc)", "LGUI + LSFT", {"LSG(kc)"}},
        {"LCAG(kc)", "LCAG\n(kc)", "LCTL + LALT + LGUI"},
        {"RCG(kc)", "RCG\n(kc)", "RCTL + RGUI"},
        {"MEH(kc)", "Meh\n(kc)", "LCTL + LSFT + LALT"},
        {"HYPR(kc)", "Hyper\n(kc)", "LCTL + LSFT + LALT + LGUI"},
        {"LSFT_T(kc)", "LSft_T\n(kc)", "Left Shift when held, kc when tapped"},
        {"LCTL_T(kc)", "LCtl_T\n(kc)", "Left Control when held, kc when tapped"},
        {"LALT_T(kc)", "LAlt_T\n(kc)", "Left Alt when held, kc when tapped"},
        {"LGUI_T(kc)", "LGui_T\n(kc)", "Left GUI when held, kc when tapped"},
        {"RSFT_T(kc)", "RSft_T\n(kc)", "Right Shift when held, kc when tapped"},
        {"RCTL_T(kc)", "RCtl_T\n(kc)", "Right Control when held, kc when tapped"},
        {"RALT_T(kc)", "RAlt_T\n(kc)", "Right Alt when held, kc when tapped"},
        {"RGUI_T(kc)", "RGui_T\n(kc)", "Right GUI when held, kc when tapped"},
        {"C_S_T(kc)", "LCS_T\n(kc)", "Left Control + Left Shift when held, kc when tapped", {"LCS_T(kc)"}},
        {"LCA_T(kc)", "LCA_T\n(kc)", "LCTL + LALT when held, kc when tapped"},
        {"LCG_T(kc)", "LCG_T\n(kc)", "LCTL + LGUI when held, kc when tapped"},
        {"LSA_T(kc)", "LSA_T\n(kc)", "LSFT + LALT when held, kc when tapped"},
        {"LAG_T(kc)", "LAG_T\n(kc)", "LALT + LGUI when held, kc when tapped"},
        {"SGUI_T(kc)", "LSG_T\n(kc)", "LGUI + LSFT when held, kc when tapped", {"LSG_T(kc)"}},
        {"LCAG_T(kc)", "LCAG_T\n(kc)", "LCTL + LALT + LGUI when held, kc when tapped"},
        {"RCG_T(kc)", "RCG_T\n(kc)", "RCTL + RGUI when held, kc when tapped"},
        {"RCAG_T(kc)", "RCAG_T\n(kc)", "RCTL + RALT + RGUI when held, kc when tapped"},
        {"MEH_T(kc)", "Meh_T\n(kc)", "LCTL + LSFT + LALT when held, kc when tapped"},
        {"ALL_T(kc)", "ALL_T\n(kc)", "LCTL + LSFT + LALT + LGUI when held, kc when tapped"},
    });
    for (KeycodeSpec &s : templates)
        s.masked = true;
    append(out, templates);

    append(out, specs_of({
                    {"KC_GESC", "~\nEsc", "Esc normally, but ~ when Shift or GUI is pressed"},
                    {"KC_LSPO", "LS\n(", "Left Shift when held, ( when tapped"},
                    {"KC_RSPC", "RS\n)", "Right Shift when held, ) when tapped"},
                    {"KC_LCPO", "LC\n(", "Left Control when held, ( when tapped"},
                    {"KC_RCPC", "RC\n)", "Right Control when held, ) when tapped"},
                    {"KC_LAPO", "LA\n(", "Left Alt when held, ( when tapped"},
                    {"KC_RAPC", "RA\n)", "Right Alt when held, ) when tapped"},
                    {"KC_SFTENT", "RS\nEnter", "Right Shift when held, Enter when tapped"},
                }));
    return out;
}

std::vector<KeycodeSpec> quantum()
{
    std::vector<KeycodeSpec> out = specs_of({
        {"MAGIC_SWAP_CONTROL_CAPSLOCK", "Swap\nCtrl\nCaps", "Swap Caps Lock and Left Control", {"CL_SWAP"}},
        {"MAGIC_UNSWAP_CONTROL_CAPSLOCK",
         "Unswap\nCtrl\nCaps",
         "Unswap Caps Lock and Left Control",
         {"CL_NORM"}},
        {"MAGIC_CAPSLOCK_TO_CONTROL", "Caps\nto\nCtrl", "Treat Caps Lock as Control", {"CL_CTRL"}},
        {"MAGIC_UNCAPSLOCK_TO_CONTROL",
         "Caps\nnot to\nCtrl",
         "Stop treating Caps Lock as Control",
         {"CL_CAPS"}},
        {"MAGIC_SWAP_LCTL_LGUI", "Swap\nLCtl\nLGui", "Swap Left Control and GUI", {"LCG_SWP"}},
        {"MAGIC_UNSWAP_LCTL_LGUI", "Unswap\nLCtl\nLGui", "Unswap Left Control and GUI", {"LCG_NRM"}},
        {"MAGIC_SWAP_RCTL_RGUI", "Swap\nRCtl\nRGui", "Swap Right Control and GUI", {"RCG_SWP"}},
        {"MAGIC_UNSWAP_RCTL_RGUI", "Unswap\nRCtl\nRGui", "Unswap Right Control and GUI", {"RCG_NRM"}},
        {"MAGIC_SWAP_CTL_GUI", "Swap\nCtl\nGui", "Swap Control and GUI on both sides", {"CG_SWAP"}},
        {"MAGIC_UNSWAP_CTL_GUI", "Unswap\nCtl\nGui", "Unswap Control and GUI on both sides", {"CG_NORM"}},
        {"MAGIC_TOGGLE_CTL_GUI",
         "Toggle\nCtl\nGui",
         "Toggle Control and GUI swap on both sides",
         {"CG_TOGG"}},
        {"MAGIC_SWAP_LALT_LGUI", "Swap\nLAlt\nLGui", "Swap Left Alt and GUI", {"LAG_SWP"}},
        {"MAGIC_UNSWAP_LALT_LGUI", "Unswap\nLAlt\nLGui", "Unswap Left Alt and GUI", {"LAG_NRM"}},
        {"MAGIC_SWAP_RALT_RGUI", "Swap\nRAlt\nRGui", "Swap Right Alt and GUI", {"RAG_SWP"}},
        {"MAGIC_UNSWAP_RALT_RGUI", "Unswap\nRAlt\nRGui", "Unswap Right Alt and GUI", {"RAG_NRM"}},
        {"MAGIC_SWAP_ALT_GUI", "Swap\nAlt\nGui", "Swap Alt and GUI on both sides", {"AG_SWAP"}},
        {"MAGIC_UNSWAP_ALT_GUI", "Unswap\nAlt\nGui", "Unswap Alt and GUI on both sides", {"AG_NORM"}},
        {"MAGIC_TOGGLE_ALT_GUI", "Toggle\nAlt\nGui", "Toggle Alt and GUI swap on both sides", {"AG_TOGG"}},
        {"MAGIC_NO_GUI", "GUI\nOff", "Disable the GUI keys", {"GUI_OFF"}},
        {"MAGIC_UNNO_GUI", "GUI\nOn", "Enable the GUI keys", {"GUI_ON"}},
        {"MAGIC_TOGGLE_GUI", "GUI\nToggle", "Toggle the GUI keys on and off", {"GUI_TOGG"}},
        {"MAGIC_SWAP_GRAVE_ESC", "Swap\n`\nEsc", "Swap ` and Escape", {"GE_SWAP"}},
        {"MAGIC_UNSWAP_GRAVE_ESC", "Unswap\n`\nEsc", "Unswap ` and Escape", {"GE_NORM"}},
        {"MAGIC_SWAP_BACKSLASH_BACKSPACE", "Swap\n\\\nBS", "Swap \\ and Backspace", {"BS_SWAP"}},
        {"MAGIC_UNSWAP_BACKSLASH_BACKSPACE", "Unswap\n\\\nBS", "Unswap \\ and Backspace", {"BS_NORM"}},
        {"MAGIC_HOST_NKRO", "NKRO\nOn", "Enable N-key rollover", {"NK_ON"}},
        {"MAGIC_UNHOST_NKRO", "NKRO\nOff", "Disable N-key rollover", {"NK_OFF"}},
        {"MAGIC_TOGGLE_NKRO", "NKRO\nToggle", "Toggle N-key rollover", {"NK_TOGG"}},
        {"MAGIC_EE_HANDS_LEFT",
         "EEH\nLeft",
         "Set the master half of a split keyboard as the left hand (for EE_HANDS)",
         {"EH_LEFT"}},
        {"MAGIC_EE_HANDS_RIGHT",
         "EEH\nRight",
         "Set the master half of a split keyboard as the right hand (for EE_HANDS)",
         {"EH_RGHT"}},
        {"AU_ON", "Audio\nON", "Audio mode on"},
        {"AU_OFF", "Audio\nOFF", "Audio mode off"},
        {"AU_TOG", "Audio\nToggle", "Toggles Audio mode"},
        {"CLICKY_TOGGLE", "Clicky\nToggle", "Toggles Audio clicky mode", {"CK_TOGG"}},
        {"CLICKY_UP", "Clicky\nUp", "Increases frequency of the clicks", {"CK_UP"}},
        {"CLICKY_DOWN", "Clicky\nDown", "Decreases frequency of the clicks", {"CK_DOWN"}},
        {"CLICKY_RESET", "Clicky\nReset", "Resets frequency to default", {"CK_RST"}},
        {"MU_ON", "Music\nOn", "Turns on Music Mode"},
        {"MU_OFF", "Music\nOff", "Turns off Music Mode"},
        {"MU_TOG", "Music\nToggle", "Toggles Music Mode"},
        {"MU_MOD", "Music\nCycle", "Cycles through the music modes"},
        {"HPT_ON", "Haptic\nOn", "Turn haptic feedback on"},
        {"HPT_OFF", "Haptic\nOff", "Turn haptic feedback off"},
        {"HPT_TOG", "Haptic\nToggle", "Toggle haptic feedback on/off"},
        {"HPT_RST", "Haptic\nReset", "Reset haptic feedback config to default"},
        {"HPT_FBK", "Haptic\nFeed\nback", "Toggle feedback to occur on keypress, release or both"},
        {"HPT_BUZ", "Haptic\nBuzz", "Toggle solenoid buzz on/off"},
        {"HPT_MODI", "Haptic\nNext", "Go to next DRV2605L waveform"},
        {"HPT_MODD", "Haptic\nPrev", "Go to previous DRV2605L waveform"},
        {"HPT_CONT", "Haptic\nCont.", "Toggle continuous haptic mode on/off"},
        {"HPT_CONI", "Haptic\n+", "Increase DRV2605L continous haptic strength"},
        {"HPT_COND", "Haptic\n-", "Decrease DRV2605L continous haptic strength"},
        {"HPT_DWLI", "Haptic\nDwell+", "Increase Solenoid dwell time"},
        {"HPT_DWLD", "Haptic\nDwell-", "Decrease Solenoid dwell time"},
        {"KC_ASDN", "Auto-\nshift\nDown", "Lower the Auto Shift timeout variable (down)"},
        {"KC_ASUP", "Auto-\nshift\nUp", "Raise the Auto Shift timeout variable (up)"},
        {"KC_ASRP", "Auto-\nshift\nReport", "Report your current Auto Shift timeout value"},
        {"KC_ASON", "Auto-\nshift\nOn", "Turns on the Auto Shift Function"},
        {"KC_ASOFF", "Auto-\nshift\nOff", "Turns off the Auto Shift Function"},
        {"KC_ASTG", "Auto-\nshift\nToggle", "Toggles the state of the Auto Shift feature"},
        {"CMB_ON", "Combo\nOn", "Turns on Combo feature"},
        {"CMB_OFF", "Combo\nOff", "Turns off Combo feature"},
        {"CMB_TOG", "Combo\nToggle", "Toggles Combo feature on and off"},
        {"QK_CAPS_WORD_TOGGLE", "Caps\nWord", "Capitalizes until end of current word", {"CW_TOGG"}},
        {"QK_REPEAT_KEY", "Repeat", "Repeats the last pressed key", {"QK_REP"}},
        {"QK_ALT_REPEAT_KEY", "Alt\nRepeat", "Alt repeats the last pressed key", {"QK_AREP"}},
    });
    // The last three are offered only when the firmware reports the feature.
    const std::pair<const char *, const char *> features[] = {
        {"QK_CAPS_WORD_TOGGLE", "caps_word"},
        {"QK_REPEAT_KEY", "repeat_key"},
        {"QK_ALT_REPEAT_KEY", "repeat_key"},
    };
    for (KeycodeSpec &s : out)
        for (const auto &f : features)
            if (s.qmk_id == f.first)
                s.requires_feature = f.second;
    return out;
}

std::vector<KeycodeSpec> backlight()
{
    return specs_of({
        {"BL_TOGG", "BL\nToggle", "Turn the backlight on or off"},
        {"BL_STEP", "BL\nCycle", "Cycle through backlight levels"},
        {"BL_BRTG", "BL\nBreath", "Toggle backlight breathing"},
        {"BL_ON", "BL On", "Set the backlight to max brightness"},
        {"BL_OFF", "BL Off", "Turn the backlight off"},
        {"BL_INC", "BL +", "Increase the backlight level"},
        {"BL_DEC", "BL - ", "Decrease the backlight level"},
        {"RGB_TOG", "RGB\nToggle", "Toggle RGB lighting on or off"},
        {"RGB_MOD", "RGB\nMode +", "Next RGB mode"},
        {"RGB_RMOD", "RGB\nMode -", "Previous RGB mode"},
        {"RGB_HUI", "Hue +", "Increase hue"},
        {"RGB_HUD", "Hue -", "Decrease hue"},
        {"RGB_SAI", "Sat +", "Increase saturation"},
        {"RGB_SAD", "Sat -", "Decrease saturation"},
        {"RGB_VAI", "Bright +", "Increase value"},
        {"RGB_VAD", "Bright -", "Decrease value"},
        {"RGB_SPI", "Effect +", "Increase RGB effect speed"},
        {"RGB_SPD", "Effect -", "Decrease RGB effect speed"},
        {"RGB_M_P", "RGB\nMode P", "RGB Mode: Plain"},
        {"RGB_M_B", "RGB\nMode B", "RGB Mode: Breathe"},
        {"RGB_M_R", "RGB\nMode R", "RGB Mode: Rainbow"},
        {"RGB_M_SW", "RGB\nMode SW", "RGB Mode: Swirl"},
        {"RGB_M_SN", "RGB\nMode SN", "RGB Mode: Snake"},
        {"RGB_M_K", "RGB\nMode K", "RGB Mode: Knight Rider"},
        {"RGB_M_X", "RGB\nMode X", "RGB Mode: Christmas"},
        {"RGB_M_G", "RGB\nMode G", "RGB Mode: Gradient"},
        {"RGB_M_T", "RGB\nMode T", "RGB Mode: Test"},
        {"RM_ON", "RGBM\nOn", "Turn on RGB Matrix"},
        {"RM_OFF", "RGBM\nOff", "Turn off RGB Matrix"},
        {"RM_TOGG", "RGBM\nTogg", "Toggle RGB Matrix on or off"},
        {"RM_NEXT", "RGBM\nNext", "Cycle through animations"},
        {"RM_PREV", "RGBM\nPrev", "Cycle through animations in reverse"},
        {"RM_HUEU", "RGBM\nHue +", "Cycle through hue"},
        {"RM_HUED", "RGBM\nHue -", "Cycle through hue in reverse"},
        {"RM_SATU", "RGBM\nSat +", "Increase the saturation"},
        {"RM_SATD", "RGBM\nSat -", "Decrease the saturation"},
        {"RM_VALU", "RGBM\nBright +", "Increase the brightness level"},
        {"RM_VALD", "RGBM\nBright -", "Decrease the brightness level"},
        {"RM_SPDU", "RGBM\nSpeed +", "Increase the animation speed"},
        {"RM_SPDD", "RGBM\nSpeed -", "Decrease the animation speed"},
    });
}

std::vector<KeycodeSpec> media()
{
    std::vector<KeycodeSpec> out;
    for (int n = 13; n <= 24; ++n) {
        KeycodeSpec s;
        s.qmk_id = "KC_F" + std::to_string(n);
        s.label = "F" + std::to_string(n);
        out.push_back(std::move(s));
    }
    append(out,
           specs_of({
               {"KC_PWR", "Power", "System Power Down", {"KC_SYSTEM_POWER"}},
               {"KC_SLEP", "Sleep", "System Sleep", {"KC_SYSTEM_SLEEP"}},
               {"KC_WAKE", "Wake", "System Wake", {"KC_SYSTEM_WAKE"}},
               {"KC_EXEC", "Exec", "Execute", {"KC_EXECUTE"}},
               {"KC_HELP", "Help"},
               {"KC_SLCT", "Select", nullptr, {"KC_SELECT"}},
               {"KC_STOP", "Stop"},
               {"KC_AGIN", "Again", nullptr, {"KC_AGAIN"}},
               {"KC_UNDO", "Undo"},
               {"KC_CUT", "Cut"},
               {"KC_COPY", "Copy"},
               {"KC_PSTE", "Paste", nullptr, {"KC_PASTE"}},
               {"KC_FIND", "Find"},
               {"KC_CALC", "Calc", "Launch Calculator (Windows)", {"KC_CALCULATOR"}},
               {"KC_MAIL", "Mail", "Launch Mail (Windows)"},
               {"KC_MSEL", "Media\nPlayer", "Launch Media Player (Windows)", {"KC_MEDIA_SELECT"}},
               {"KC_MYCM", "My\nPC", "Launch My Computer (Windows)", {"KC_MY_COMPUTER"}},
               {"KC_WSCH", "Browser\nSearch", "Browser Search (Windows)", {"KC_WWW_SEARCH"}},
               {"KC_WHOM", "Browser\nHome", "Browser Home (Windows)", {"KC_WWW_HOME"}},
               {"KC_WBAK", "Browser\nBack", "Browser Back (Windows)", {"KC_WWW_BACK"}},
               {"KC_WFWD", "Browser\nForward", "Browser Forward (Windows)", {"KC_WWW_FORWARD"}},
               {"KC_WSTP", "Browser\nStop", "Browser Stop (Windows)", {"KC_WWW_STOP"}},
               {"KC_WREF", "Browser\nRefresh", "Browser Refresh (Windows)", {"KC_WWW_REFRESH"}},
               {"KC_WFAV", "Browser\nFav.", "Browser Favorites (Windows)", {"KC_WWW_FAVORITES"}},
               {"KC_BRIU", "Bright.\nUp", "Increase the brightness of screen (Laptop)", {"KC_BRIGHTNESS_UP"}},
               {"KC_BRID",
                "Bright.\nDown",
                "Decrease the brightness of screen (Laptop)",
                {"KC_BRIGHTNESS_DOWN"}},
               {"KC_MPRV", "Media\nPrev", "Previous Track", {"KC_MEDIA_PREV_TRACK"}},
               {"KC_MNXT", "Media\nNext", "Next Track", {"KC_MEDIA_NEXT_TRACK"}},
               {"KC_MUTE", "Mute", "Mute Audio", {"KC_AUDIO_MUTE"}},
               {"KC_VOLD", "Vol -", "Volume Down", {"KC_AUDIO_VOL_DOWN"}},
               {"KC_VOLU", "Vol +", "Volume Up", {"KC_AUDIO_VOL_UP"}},
               {"KC__VOLDOWN", "Vol -\nAlt", "Volume Down Alternate"},
               {"KC__VOLUP", "Vol +\nAlt", "Volume Up Alternate"},
               {"KC_MSTP", "Media\nStop", nullptr, {"KC_MEDIA_STOP"}},
               {"KC_MPLY", "Media\nPlay", "Play/Pause", {"KC_MEDIA_PLAY_PAUSE"}},
               {"KC_MRWD", "Prev\nTrack\n(macOS)", "Previous Track / Rewind (macOS)", {"KC_MEDIA_REWIND"}},
               {"KC_MFFD",
                "Next\nTrack\n(macOS)",
                "Next Track / Fast Forward (macOS)",
                {"KC_MEDIA_FAST_FORWARD"}},
               {"KC_EJCT", "Eject", "Eject (macOS)", {"KC_MEDIA_EJECT"}},
               {"KC_MS_U", "Mouse\nUp", "Mouse Cursor Up", {"KC_MS_UP"}},
               {"KC_MS_D", "Mouse\nDown", "Mouse Cursor Down", {"KC_MS_DOWN"}},
               {"KC_MS_L", "Mouse\nLeft", "Mouse Cursor Left", {"KC_MS_LEFT"}},
               {"KC_MS_R", "Mouse\nRight", "Mouse Cursor Right", {"KC_MS_RIGHT"}},
               {"KC_BTN1", "Mouse\n1", "Mouse Button 1", {"KC_MS_BTN1"}},
               {"KC_BTN2", "Mouse\n2", "Mouse Button 2", {"KC_MS_BTN2"}},
               {"KC_BTN3", "Mouse\n3", "Mouse Button 3", {"KC_MS_BTN3"}},
               {"KC_BTN4", "Mouse\n4", "Mouse Button 4", {"KC_MS_BTN4"}},
               {"KC_BTN5", "Mouse\n5", "Mouse Button 5", {"KC_MS_BTN5"}},
               {"KC_WH_U", "Mouse\nWheel\nUp", nullptr, {"KC_MS_WH_UP"}},
               {"KC_WH_D", "Mouse\nWheel\nDown", nullptr, {"KC_MS_WH_DOWN"}},
               {"KC_WH_L", "Mouse\nWheel\nLeft", nullptr, {"KC_MS_WH_LEFT"}},
               {"KC_WH_R", "Mouse\nWheel\nRight", nullptr, {"KC_MS_WH_RIGHT"}},
               {"KC_ACL0", "Mouse\nAccel\n0", "Set mouse acceleration to 0", {"KC_MS_ACCEL0"}},
               {"KC_ACL1", "Mouse\nAccel\n1", "Set mouse acceleration to 1", {"KC_MS_ACCEL1"}},
               {"KC_ACL2", "Mouse\nAccel\n2", "Set mouse acceleration to 2", {"KC_MS_ACCEL2"}},
               {"KC_LCAP", "Locking\nCaps", "Locking Caps Lock", {"KC_LOCKING_CAPS"}},
               {"KC_LNUM", "Locking\nNum", "Locking Num Lock", {"KC_LOCKING_NUM"}},
               {"KC_LSCR", "Locking\nScroll", "Locking Scroll Lock", {"KC_LOCKING_SCROLL"}},
           }));
    return out;
}

std::vector<KeycodeSpec> macro_base()
{
    return specs_of({
        {"DYN_REC_START1", "DM1\nRec", "Dynamic Macro 1 Rec Start", {"DM_REC1"}},
        {"DYN_REC_START2", "DM2\nRec", "Dynamic Macro 2 Rec Start", {"DM_REC2"}},
        {"DYN_REC_STOP", "DM Rec\nStop", "Dynamic Macro Rec Stop", {"DM_RSTP"}},
        {"DYN_MACRO_PLAY1", "DM1\nPlay", "Dynamic Macro 1 Play", {"DM_PLY1"}},
        {"DYN_MACRO_PLAY2", "DM2\nPlay", "Dynamic Macro 2 Play", {"DM_PLY2"}},
    });
}

// MIDI labels use Unicode sub- and superscripts; the header line of every label.
const char MIDI_HEAD[] = "\u1D39\u1D35\u1D30\u1D35\n"; // "ᴹᴵᴰᴵ"
const char DOWN[] = "\u1D30\u1D3A";                    // "ᴰᴺ"
const char UP[] = "\u1D41\u1D3E";                      // "ᵁᴾ"

// A number in subscript digits, with a subscript sign when asked: "₋₂", "₀", "₊₁", "₁₀".
std::string subscript(int n, bool signed_)
{
    static const char *const digits[] = {"\u2080", "\u2081", "\u2082", "\u2083", "\u2084",
                                         "\u2085", "\u2086", "\u2087", "\u2088", "\u2089"};
    std::string out;
    if (n < 0)
        out = "\u208B";
    else if (signed_ && n > 0)
        out = "\u208A";
    for (char c : std::to_string(n < 0 ? -n : n))
        out += digits[c - '0'];
    return out;
}

KeycodeSpec midi(const std::string &id, const std::string &shown, const std::string &tooltip)
{
    KeycodeSpec s;
    s.qmk_id = id;
    s.label = MIDI_HEAD + shown;
    s.tooltip = tooltip;
    return s;
}

std::vector<KeycodeSpec> midi_basic()
{
    struct Note {
        const char *name;
        char letter;
        char next; // the following letter, for a sharp's flat name; 0 on a natural note
    };
    const Note notes[] = {{"C", 'C', 0},    {"Cs", 'C', 'D'}, {"D", 'D', 0},    {"Ds", 'D', 'E'},
                          {"E", 'E', 0},    {"F", 'F', 0},    {"Fs", 'F', 'G'}, {"G", 'G', 0},
                          {"Gs", 'G', 'A'}, {"A", 'A', 0},    {"As", 'A', 'B'}, {"B", 'B', 0}};
    std::vector<KeycodeSpec> out;
    for (int octave = 0; octave <= 5; ++octave) {
        const std::string suffix = octave ? "_" + std::to_string(octave) : "";
        const std::string sub = octave ? subscript(octave, false) : "";
        for (const Note &n : notes) {
            std::string shown = std::string(1, n.letter);
            if (n.next)
                shown += "#" + sub + "/" + n.next + "\u1D47" + sub; // "ᵇ"
            else
                shown += sub;
            KeycodeSpec s = midi("MI_" + std::string(n.name) + suffix, shown, "Midi send note " + shown);
            if (n.next)
                s.alias = {"MI_" + std::string(1, n.next) + "b" + suffix};
            out.push_back(std::move(s));
        }
    }
    out.push_back(midi("MI_ALLOFF", "Notes\u1D52\u1DA0\u1DA0", "Midi send all notes OFF")); // "ᵒᶠᶠ"
    return out;
}

std::vector<KeycodeSpec> midi_advanced()
{
    std::vector<KeycodeSpec> out;
    auto id_number = [](int n) { return n < 0 ? "N" + std::to_string(-n) : std::to_string(n); };

    for (int o = -2; o <= 7; ++o)
        out.push_back(midi("MI_OCT_" + id_number(o), "Oct" + subscript(o, true),
                           "Midi set octave to " + std::to_string(o)));
    out.push_back(midi("MI_OCTD", std::string("Oct") + DOWN, "Midi move down an octave"));
    out.push_back(midi("MI_OCTU", std::string("Oct") + UP, "Midi move up an octave"));

    for (int t = -6; t <= 6; ++t) {
        std::string tooltip = t == 0 ? "Midi set no transposition"
                                     : "Midi set transposition to " + std::string(t > 0 ? "+" : "") +
                                           std::to_string(t) + " semitones";
        out.push_back(midi("MI_TRNS_" + id_number(t), "Trans" + subscript(t, true), tooltip));
    }
    out.push_back(midi("MI_TRNSD", std::string("Trans") + DOWN, "Midi decrease transposition"));
    out.push_back(midi("MI_TRNSU", std::string("Trans") + UP, "Midi increase transposition"));

    const int velocities[] = {0, 25, 38, 51, 64, 76, 89, 102, 114, 127};
    for (int v = 1; v <= 10; ++v)
        out.push_back(midi("MI_VEL_" + std::to_string(v), "Vel" + subscript(v, false),
                           "Midi set velocity to " + std::to_string(velocities[v - 1])));
    out[out.size() - 10].alias = {"MI_VEL_0"};
    out.push_back(midi("MI_VELD", std::string("Vel") + DOWN, "Midi decrease velocity"));
    out.push_back(midi("MI_VELU", std::string("Vel") + UP, "Midi increase velocity"));

    for (int c = 1; c <= 16; ++c)
        out.push_back(midi("MI_CH" + std::to_string(c), "CH" + subscript(c, false),
                           "Midi set channel to " + std::to_string(c)));
    out.push_back(midi("MI_CHD", std::string("CH") + DOWN, "Midi decrease channel"));
    out.push_back(midi("MI_CHU", std::string("CH") + UP, "Midi increase channel"));

    const char *const pedals[][3] = {
        {"MI_SUS", "Sust", "Midi Sustain"},    {"MI_PORT", "Port", "Midi Portmento"},
        {"MI_SOST", "Sost", "Midi Sostenuto"}, {"MI_SOFT", "SPedal", "Midi Soft Pedal"},
        {"MI_LEG", "Legat", "Midi Legato"},    {"MI_MOD", "Modul", "Midi Modulation"},
    };
    for (const auto &p : pedals)
        out.push_back(midi(p[0], p[1], p[2]));
    out.push_back(midi("MI_MODSD", std::string("Modul") + DOWN, "Midi decrease modulation speed"));
    out.push_back(midi("MI_MODSU", std::string("Modul") + UP, "Midi increase modulation speed"));
    out.push_back(midi("MI_BENDD", std::string("Bend") + DOWN, "Midi bend pitch down"));
    out.push_back(midi("MI_BENDU", std::string("Bend") + UP, "Midi bend pitch up"));
    return out;
}

using Catalogue = std::vector<std::pair<std::string, std::vector<KeycodeSpec>>>;

Catalogue build()
{
    std::vector<KeycodeSpec> basic = basic_main();
    const std::vector<KeycodeSpec> numpad = basic_numpad();
    const std::vector<KeycodeSpec> nav = basic_nav();
    append(basic, numpad);
    append(basic, nav);
    std::vector<KeycodeSpec> iso = iso_main();
    const std::vector<KeycodeSpec> kr = iso_kr();
    append(iso, kr);

    return {
        {"KEYCODES_SPECIAL", special()},
        {"KEYCODES_BASIC", basic},
        {"KEYCODES_BASIC_NUMPAD", numpad},
        {"KEYCODES_BASIC_NAV", nav},
        {"KEYCODES_SHIFTED", shifted()},
        {"KEYCODES_ISO", iso},
        {"KEYCODES_ISO_KR", kr},
        {"KEYCODES_BOOT", boot()},
        {"KEYCODES_MODIFIERS", modifiers()},
        {"KEYCODES_QUANTUM", quantum()},
        {"KEYCODES_BACKLIGHT", backlight()},
        {"KEYCODES_MEDIA", media()},
        {"KEYCODES_MACRO_BASE", macro_base()},
        {"KEYCODES_MIDI_BASIC", midi_basic()},
        {"KEYCODES_MIDI_ADVANCED", midi_advanced()},
    };
}

const Catalogue &catalogue()
{
    static const Catalogue lists = build();
    return lists;
}

} // namespace

const std::vector<KeycodeSpec> &catalogue_list(const std::string &name)
{
    for (const auto &list : catalogue())
        if (list.first == name)
            return list.second;
    throw std::out_of_range("no keycode list named " + name);
}

std::vector<std::string> catalogue_list_names()
{
    std::vector<std::string> names;
    for (const auto &list : catalogue())
        names.push_back(list.first);
    return names;
}

std::string catalogue_list_parent(const std::string &name)
{
    if (name == "KEYCODES_BASIC_NUMPAD" || name == "KEYCODES_BASIC_NAV")
        return "KEYCODES_BASIC";
    if (name == "KEYCODES_ISO_KR")
        return "KEYCODES_ISO";
    return {};
}

} // namespace nolt
