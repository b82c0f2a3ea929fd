// Croatian legends; shifted keycodes show what Shift gives on this layout.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_croatian_qwertz()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "¨\n¸"},
        {"KC_1", "!\n1   ~"},
        {"KC_2", "\"\n2   ˇ"},
        {"KC_3", "#\n3   ^"},
        {"KC_4", "$\n4   ˘"},
        {"KC_5", "%\n5   °"},
        {"KC_6", "&\n6   ˛"},
        {"KC_7", "/\n7   `"},
        {"KC_8", "(\n8   ˙"},
        {"KC_9", ")\n9   ´"},
        {"KC_0", "=\n0   ˝"},
        {"KC_MINUS", "?\n'   ¨"},
        {"KC_EQUAL", "*\n+   ¸"},
        {"KC_Q", "Q   \\"},
        {"KC_W", "W   |"},
        {"KC_E", "E   €"},
        {"KC_Y", "Z"},
        {"KC_LBRACKET", "Š   ÷"},
        {"KC_RBRACKET", "Đ   ×"},
        {"KC_BSLASH", "Ž   ¤"},
        {"KC_F", "F   ["},
        {"KC_G", "G   ]"},
        {"KC_K", "K   ł"},
        {"KC_L", "L   Ł"},
        {"KC_SCOLON", "Č"},
        {"KC_QUOTE", "Ć"},
        {"KC_NONUS_HASH", "Ž   ¤"},
        {"KC_NONUS_BSLASH", ">\n<"},
        {"KC_Z", "Y"},
        {"KC_V", "V   @"},
        {"KC_B", "B   {"},
        {"KC_N", "N   }"},
        {"KC_M", "M   §"},
        {"KC_COMMA", ";\n,"},
        {"KC_DOT", ":\n."},
        {"KC_SLASH", "_\n-"},
        {"KC_TILD", "¨"},
        {"KC_AT", "\""},
        {"KC_CIRC", "&"},
        {"KC_AMPR", "/"},
        {"KC_ASTR", "("},
        {"KC_LPRN", ")"},
        {"KC_RPRN", "="},
        {"KC_UNDS", "?"},
        {"KC_PLUS", "*"},
        {"KC_LCBR", "Š"},
        {"KC_RCBR", "Đ"},
        {"KC_LT", ";"},
        {"KC_GT", ":"},
        {"KC_COLN", "Č"},
        {"KC_QUES", "_"},
        {"KC_DQUO", "Ć"},
        {"KC_PIPE", "Ž"},
        {"KC_KP_DOT", ","},
    };
    return table;
}

} // namespace nolt
