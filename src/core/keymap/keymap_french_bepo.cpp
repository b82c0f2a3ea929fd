// French BÉPO legends.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_french_bepo()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "#\n$"},   {"KC_1", "1\n\""},
        {"KC_2", "2\n«"},       {"KC_3", "3\n»"},
        {"KC_4", "4\n("},       {"KC_5", "5\n)"},
        {"KC_6", "6\n@"},       {"KC_7", "7\n+"},
        {"KC_8", "8\n-"},       {"KC_9", "9\n/"},
        {"KC_0", "0\n*"},       {"KC_MINUS", "°\n="},
        {"KC_EQUAL", "`\n%"},   {"KC_Q", "B"},
        {"KC_W", "É"},          {"KC_E", "P"},
        {"KC_R", "O"},          {"KC_T", "È"},
        {"KC_Y", "!\n^"},       {"KC_U", "V"},
        {"KC_I", "D"},          {"KC_O", "L"},
        {"KC_P", "J"},          {"KC_LBRACKET", "Z"},
        {"KC_RBRACKET", "W"},   {"KC_A", "A"},
        {"KC_S", "U"},          {"KC_D", "I"},
        {"KC_F", "E"},          {"KC_G", ";\n,"},
        {"KC_H", "C"},          {"KC_J", "T"},
        {"KC_K", "S"},          {"KC_L", "R"},
        {"KC_SCOLON", "N"},     {"KC_QUOTE", "M"},
        {"KC_NONUS_HASH", "Ç"}, {"KC_NONUS_BSLASH", "Ê"},
        {"KC_Z", "À"},          {"KC_X", "Y"},
        {"KC_C", "X"},          {"KC_V", ":\n."},
        {"KC_B", "K"},          {"KC_N", "?\n'"},
        {"KC_M", "Q"},          {"KC_COMMA", "G"},
        {"KC_DOT", "H"},        {"KC_SLASH", "F"},
    };
    return table;
}

} // namespace nolt
