// Swiss German legends; shifted keycodes show what Shift gives on this layout.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_swiss_qwertz()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "°\n§"},
        {"KC_1", "+\n1   ¦"},
        {"KC_2", "\"\n2   @"},
        {"KC_3", "*\n3   #"},
        {"KC_4", "ç\n4"},
        {"KC_5", "%\n5"},
        {"KC_6", "&\n6   ¬"},
        {"KC_7", "/\n7   |"},
        {"KC_8", "(\n8   ¢"},
        {"KC_9", ")\n9"},
        {"KC_0", "=\n0"},
        {"KC_MINUS", "?\n'   ´"},
        {"KC_EQUAL", "`\n^   ~"},
        {"KC_Y", "Z"},
        {"KC_LBRACKET", "è\nü   ["},
        {"KC_RBRACKET", "!\n¨   ]"},
        {"KC_SCOLON", "é\nö"},
        {"KC_QUOTE", "à\nä   {"},
        {"KC_NONUS_HASH", "£\n$   }"},
        {"KC_BSLASH", "£\n$   }"},
        {"KC_NONUS_BSLASH", ">\n<   \\"},
        {"KC_Z", "Y"},
        {"KC_COMMA", ";\n,"},
        {"KC_DOT", ":\n."},
        {"KC_SLASH", "_\n-"},
        {"KC_TILD", "°"},
        {"KC_AT", "\""},
        {"KC_DLR", "ç"},
        {"KC_CIRC", "&"},
        {"KC_AMPR", "/"},
        {"KC_ASTR", "("},
        {"KC_LPRN", ")"},
        {"KC_RPRN", "="},
        {"KC_UNDS", "?"},
        {"KC_PLUS", "`"},
        {"KC_LCBR", "è"},
        {"KC_RCBR", "!"},
        {"KC_LT", ";"},
        {"KC_GT", ":"},
        {"KC_COLN", "é"},
        {"KC_PIPE", "£"},
        {"KC_QUES", "_"},
        {"KC_DQUO", "à"},
        {"KC_RALT", "AltGr"},
        {"RALT(kc)", "AltGr\n(kc)"},
        {"RALT_T(kc)", "AltGr_T\n(kc)"},
    };
    return table;
}

} // namespace nolt
