// UK legends.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_uk_qwerty()
{
    static const KeymapOverride table = {
        {"KC_2", "\"\n2"},    {"KC_3", "£\n3"},         {"KC_4", "$\n4   €"},
        {"KC_QUOTE", "@\n'"}, {"KC_GRAVE", "¬\n`   ¦"}, {"KC_NONUS_HASH", "~\n#"},
    };
    return table;
}

} // namespace nolt
