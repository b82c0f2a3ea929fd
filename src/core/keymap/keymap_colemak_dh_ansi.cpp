// Colemak with the D and H moves; the bottom row shifted left by one (angle mod) on a row-staggered board.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_colemak_dh_ansi()
{
    static const KeymapOverride table = {
        {"KC_E", "F"}, {"KC_R", "P"}, {"KC_T", "B"}, {"KC_Y", "J"},      {"KC_U", "L"}, {"KC_I", "U"},
        {"KC_O", "Y"}, {"KC_P", ";"}, {"KC_S", "R"}, {"KC_D", "S"},      {"KC_F", "T"}, {"KC_H", "M"},
        {"KC_J", "N"}, {"KC_K", "E"}, {"KC_L", "I"}, {"KC_SCOLON", "O"}, {"KC_Z", "X"}, {"KC_X", "C"},
        {"KC_C", "D"}, {"KC_B", "Z"}, {"KC_N", "K"}, {"KC_M", "H"},
    };
    return table;
}

} // namespace nolt
