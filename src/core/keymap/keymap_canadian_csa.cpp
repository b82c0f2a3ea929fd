// Canadian multilingual standard legends.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_canadian_csa()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "\\\n/   |"}, {"KC_6", "?\n6   ¾"},        {"KC_7", "&\n7   {"},
        {"KC_8", "*\n8   }"},      {"KC_9", "(\n9   ["},        {"KC_0", ")\n0   ]"},
        {"KC_EQUAL", "+\n=   ¬"},  {"KC_LBRACKET", "¨\n^   `"}, {"KC_RBRACKET", "Ç   ~"},
        {"KC_SCOLON", ":\n;   °"}, {"KC_QUOTE", "È"},           {"KC_NONUS_HASH", "À"},
        {"KC_NONUS_BSLASH", "Ù"},  {"KC_Z", "Z   «"},           {"KC_X", "X   »"},
        {"KC_COMMA", "'\n,   <"},  {"KC_DOT", "\"\n.   >"},     {"KC_SLASH", "É"},
    };
    return table;
}

} // namespace nolt
