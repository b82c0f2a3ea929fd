// Colemak with the D and H moves, for column-staggered boards.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_colemak_dh_matrix()
{
    static const KeymapOverride table = {
        {"KC_E", "F"},      {"KC_R", "P"}, {"KC_T", "B"}, {"KC_Y", "J"}, {"KC_U", "L"},
        {"KC_I", "U"},      {"KC_O", "Y"}, {"KC_P", ";"}, {"KC_S", "R"}, {"KC_D", "S"},
        {"KC_F", "T"},      {"KC_H", "M"}, {"KC_J", "N"}, {"KC_K", "E"}, {"KC_L", "I"},
        {"KC_SCOLON", "O"}, {"KC_V", "D"}, {"KC_B", "V"}, {"KC_N", "K"}, {"KC_M", "H"},
    };
    return table;
}

} // namespace nolt
