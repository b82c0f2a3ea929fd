// Hungarian QWERTZ legends.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_hungarian_qwertz()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "§\n0"},
        {"KC_1", "'\n1   ~"},
        {"KC_2", "\"\n2   ˇ"},
        {"KC_3", "+\n3   ^"},
        {"KC_4", "!\n4   ˘"},
        {"KC_5", "%\n5   °"},
        {"KC_6", "/\n6   ˛"},
        {"KC_7", "=\n7   `"},
        {"KC_8", "(\n8   ˙"},
        {"KC_9", ")\n9   ´"},
        {"KC_0", "Ö   ˝"},
        {"KC_MINUS", "Ü   ¨"},
        {"KC_EQUAL", "Ó   ¸"},
        {"KC_Q", "Q   \\"},
        {"KC_W", "W   |"},
        {"KC_E", "E   Ä"},
        {"KC_Y", "Z"},
        {"KC_U", "U   €"},
        {"KC_LBRACKET", "Ő   ÷"},
        {"KC_RBRACKET", "Ú   ×"},
        {"KC_A", "A   ä"},
        {"KC_S", "S   đ"},
        {"KC_D", "D   Đ"},
        {"KC_F", "F   ["},
        {"KC_G", "G   ]"},
        {"KC_J", "J   í"},
        {"KC_K", "K   ł"},
        {"KC_L", "L   Ł"},
        {"KC_SCOLON", "É   $"},
        {"KC_QUOTE", "Á   ß"},
        {"KC_NONUS_HASH", "Ű   ¤"},
        {"KC_NONUS_BSLASH", "Í   <"},
        {"KC_Z", "Y   >"},
        {"KC_X", "X   #"},
        {"KC_C", "C   &"},
        {"KC_V", "V   @"},
        {"KC_B", "B   {"},
        {"KC_N", "N   }"},
        {"KC_M", "M   <"},
        {"KC_COMMA", "?\n,   ;"},
        {"KC_DOT", ":\n.   >"},
        {"KC_SLASH", "_\n-   *"},
    };
    return table;
}

} // namespace nolt
