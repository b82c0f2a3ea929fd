// Brazilian ABNT2 legends.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_brazilian_qwerty()
{
    static const KeymapOverride table = {
        {"KC_6", "¨\n6"},          {"KC_GRAVE", "\"\n'"}, {"KC_LBRACKET", "`\n´"},
        {"KC_RBRACKET", "{\n["},   {"KC_SCOLON", "Ç"},    {"KC_QUOTE", "^\n~"},
        {"KC_NONUS_HASH", "}\n]"}, {"KC_BSLASH", "}\n]"}, {"KC_NONUS_BSLASH", "|\n\\"},
        {"KC_SLASH", ":\n;"},      {"KC_RO", "?\n/"},     {"KC_KP_COMMA", "."},
        {"KC_KP_DOT", ","},
    };
    return table;
}

} // namespace nolt
