// Portuguese legends.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_portuguese_qwerty()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "|\n\\"},     {"KC_2", "\"\n2   @"}, {"KC_4", "$\n4   §"},
        {"KC_6", "&\n6"},          {"KC_7", "/\n7   {"},  {"KC_8", "(\n8   ["},
        {"KC_9", ")\n9   ]"},      {"KC_0", "=\n0   }"},  {"KC_MINUS", "?\n'"},
        {"KC_EQUAL", "»\n«"},      {"KC_E", "E   €"},     {"KC_LBRACKET", "*\n+   ¨"},
        {"KC_RBRACKET", "`\n´"},   {"KC_SCOLON", "Ç"},    {"KC_QUOTE", "ª\nº"},
        {"KC_NONUS_HASH", "^\n~"}, {"KC_BSLASH", "^\n~"}, {"KC_NONUS_BSLASH", ">\n<"},
        {"KC_COMMA", ";\n,"},      {"KC_DOT", ":\n."},    {"KC_SLASH", "_\n-"},
    };
    return table;
}

} // namespace nolt
