// Colemak letter positions.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_colemak()
{
    static const KeymapOverride table = {
        {"KC_E", "F"}, {"KC_R", "P"}, {"KC_T", "G"}, {"KC_Y", "J"},      {"KC_U", "L"}, {"KC_I", "U"},
        {"KC_O", "Y"}, {"KC_P", ";"}, {"KC_S", "R"}, {"KC_D", "S"},      {"KC_F", "T"}, {"KC_G", "D"},
        {"KC_J", "N"}, {"KC_K", "E"}, {"KC_L", "I"}, {"KC_SCOLON", "O"}, {"KC_N", "K"},
    };
    return table;
}

} // namespace nolt
