// Turkish Q legends.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_turkish_qwerty()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "é\n\""},
        {"KC_1", "!\n1   >"},
        {"KC_2", "'\n2   £"},
        {"KC_3", "^\n3   #"},
        {"KC_4", "+\n4   $"},
        {"KC_5", "%\n5   ½"},
        {"KC_6", "&\n6"},
        {"KC_7", "/\n7   {"},
        {"KC_8", "(\n8   ["},
        {"KC_9", ")\n9   ]"},
        {"KC_0", "=\n0   }"},
        {"KC_MINUS", "?\n*   \\"},
        {"KC_EQUAL", "_\n-   |"},
        {"KC_Q", "Q   @"},
        {"KC_E", "E   €"},
        {"KC_I", "I"},
        {"KC_LBRACKET", "Ğ   ¨"},
        {"KC_RBRACKET", "Ü   ~"},
        {"KC_A", "A   æ"},
        {"KC_S", "S   ß"},
        {"KC_SCOLON", "Ş   ´"},
        {"KC_QUOTE", "İ"},
        {"KC_NONUS_HASH", ";\n,   `"},
        {"KC_NONUS_BSLASH", ">\n<   |"},
        {"KC_COMMA", "Ö"},
        {"KC_DOT", "Ç"},
        {"KC_SLASH", ":\n."},
    };
    return table;
}

} // namespace nolt
