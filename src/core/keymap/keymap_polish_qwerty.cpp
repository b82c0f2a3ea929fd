// Polish programmer legends: US keys with the Polish letters on AltGr.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_polish_qwerty()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "~\n`"},
        {"KC_1", "!\n1"},
        {"KC_2", "@\n2"},
        {"KC_3", "#\n3"},
        {"KC_4", "$\n4"},
        {"KC_5", "%\n5"},
        {"KC_6", "^\n6"},
        {"KC_7", "&\n7"},
        {"KC_8", "*\n8"},
        {"KC_9", "(\n9"},
        {"KC_0", ")\n0"},
        {"KC_MINUS", "_\n-"},
        {"KC_EQUAL", "+\n="},
        {"KC_E", "E   Ę"},
        {"KC_O", "O   Ó"},
        {"KC_LBRACKET", "{\n["},
        {"KC_RBRACKET", "}\n]"},
        {"KC_BSLASH", "|\n\\"},
        {"KC_A", "A   Ą"},
        {"KC_S", "S   Ś"},
        {"KC_L", "L   Ł"},
        {"KC_SCOLON", ":\n;"},
        {"KC_QUOTE", "\"\n'"},
        {"KC_NONUS_BSLASH", "|\n\\"},
        {"KC_Z", "Z   Ż"},
        {"KC_X", "X   Ź"},
        {"KC_C", "C   Ć"},
        {"KC_N", "N   Ń"},
        {"KC_COMMA", "<\n,"},
        {"KC_DOT", ">\n."},
        {"KC_SLASH", "?\n/"},
        {"KC_RALT", "AltGr"},
        {"RALT(kc)", "AltGr\n(kc)"},
        {"RALT_T(kc)", "AltGr_T\n(kc)"},
        {"KC_KP_DOT", ","},
    };
    return table;
}

} // namespace nolt
