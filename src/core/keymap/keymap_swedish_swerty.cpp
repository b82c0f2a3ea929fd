// US punctuation with the Swedish letters on the bracket and colon keys; displaced signs move to AltGr.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_swedish_swerty()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "~\n`   §"}, {"KC_2", "@\n2   ²"},      {"KC_3", "#\n3   ³"},
        {"KC_4", "$\n4   £"},     {"KC_5", "%\n5   €"},      {"KC_6", "^\n6   ¨"},
        {"KC_7", "&\n7   {"},     {"KC_8", "*\n8   ["},      {"KC_9", "(\n9   ]"},
        {"KC_0", ")\n0   }"},     {"KC_MINUS", "_\n-   \\"}, {"KC_EQUAL", "+\n=   ´"},
        {"KC_E", "E   é"},        {"KC_U", "U   ü"},         {"KC_A", "A   á"},
        {"KC_D", "D   ð"},        {"KC_LBRACKET", "Å   ["},  {"KC_RBRACKET", "}\n]   ^"},
        {"KC_SCOLON", "Ö   ;"},   {"KC_QUOTE", "Ä   '"},     {"KC_DOT", ">\n.   ·"},
    };
    return table;
}

} // namespace nolt
