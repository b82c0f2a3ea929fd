// Slovak QWERTY legends; shifted keycodes show what Shift gives on this layout.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_slovak_qwerty()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "°\n;"},
        {"KC_1", "1\n+"},
        {"KC_2", "2\nľ"},
        {"KC_3", "3\nš"},
        {"KC_4", "4\nč"},
        {"KC_5", "5\nť"},
        {"KC_6", "6\nž"},
        {"KC_7", "7\ný"},
        {"KC_8", "8\ná"},
        {"KC_9", "9\ní"},
        {"KC_0", "0\né"},
        {"KC_MINUS", "%\n="},
        {"KC_EQUAL", "ˇ\n´"},
        {"KC_Q", "Q   \\"},
        {"KC_W", "W   |"},
        {"KC_E", "E   €"},
        {"KC_LBRACKET", "/\nú"},
        {"KC_RBRACKET", "(\nä"},
        {"KC_BSLASH", ")\nň"},
        {"KC_F", "F   ["},
        {"KC_G", "G   ]"},
        {"KC_SCOLON", "\"\nô"},
        {"KC_QUOTE", "!\n§"},
        {"KC_NONUS_BSLASH", "*\n&"},
        {"KC_X", "X   #"},
        {"KC_V", "V   @"},
        {"KC_B", "B   {"},
        {"KC_N", "N   }"},
        {"KC_COMMA", "?\n,"},
        {"KC_DOT", ":\n."},
        {"KC_SLASH", "_\n-"},
        {"KC_RALT", "AltGr"},
        {"RALT(kc)", "AltGr\n(kc)"},
        {"RALT_T(kc)", "AltGr_T\n(kc)"},
        {"KC_TILD", "°"},
        {"KC_EXLM", "1"},
        {"KC_AT", "2"},
        {"KC_HASH", "3"},
        {"KC_DLR", "4"},
        {"KC_PERC", "5"},
        {"KC_CIRC", "6"},
        {"KC_AMPR", "7"},
        {"KC_ASTR", "8"},
        {"KC_LPRN", "9"},
        {"KC_RPRN", "0"},
        {"KC_UNDS", "%"},
        {"KC_PLUS", "ˇ"},
        {"KC_LCBR", "/"},
        {"KC_RCBR", "("},
        {"KC_LT", "?"},
        {"KC_GT", ":"},
        {"KC_COLN", "\""},
        {"KC_QUES", "_"},
        {"KC_DQUO", "!"},
    };
    return table;
}

} // namespace nolt
