// Hebrew standard legends: the Hebrew letter of each key.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_hebrew_standard()
{
    static const KeymapOverride table = {
        {"KC_GRAVE", "~\n;"},  {"KC_3", "#\n3   €"},
        {"KC_4", "$\n4   ₪"},  {"KC_5", "%\n5   °"},
        {"KC_6", "^\n6"},      {"KC_7", "&\n7"},
        {"KC_8", "*\n8   ×"},  {"KC_9", ")\n9"},
        {"KC_0", "(\n0"},      {"KC_MINUS", "_\n-   ־"},
        {"KC_EQUAL", "+\n="},  {"KC_Q", "/"},
        {"KC_W", "'"},         {"KC_E", "ק"},
        {"KC_R", "ר"},         {"KC_T", "א"},
        {"KC_Y", "ט"},         {"KC_U", "ו"},
        {"KC_I", "ן"},         {"KC_O", "ם"},
        {"KC_P", "פ"},         {"KC_A", "ש"},
        {"KC_S", "ד"},         {"KC_D", "ג"},
        {"KC_F", "כ"},         {"KC_G", "ע"},
        {"KC_H", "י"},         {"KC_J", "ח"},
        {"KC_K", "ל"},         {"KC_L", "ך"},
        {"KC_SCOLON", ":\nף"}, {"KC_QUOTE", "\"\n,"},
        {"KC_Z", "ז"},         {"KC_X", "ס"},
        {"KC_C", "ב"},         {"KC_V", "ה"},
        {"KC_B", "נ"},         {"KC_N", "מ"},
        {"KC_M", "צ"},         {"KC_COMMA", ">\nת"},
        {"KC_DOT", "<\nץ"},    {"KC_SLASH", "?\n."},
    };
    return table;
}

} // namespace nolt
