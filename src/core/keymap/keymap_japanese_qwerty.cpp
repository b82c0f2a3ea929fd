// Japanese (JIS) legends.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_japanese_qwerty()
{
    static const KeymapOverride table = {
        {"KC_LBRACKET", "`\n@"},   {"KC_RBRACKET", "{\n["},   {"KC_2", "\"\n2"},     {"KC_6", "&\n6"},
        {"KC_7", "'\n7"},          {"KC_8", "(\n8"},          {"KC_9", ")\n9"},      {"KC_0", "\n0"},
        {"KC_MINUS", "=\n-"},      {"KC_EQUAL", "~\n^"},      {"KC_SCOLON", "+\n;"}, {"KC_QUOTE", "*\n:"},
        {"KC_NONUS_HASH", "}\n]"}, {"KC_GRAVE", "HAN/\nZEN"},
    };
    return table;
}

} // namespace nolt
