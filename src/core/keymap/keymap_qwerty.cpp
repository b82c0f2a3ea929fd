// The default: keys keep their own labels.
#include "core/keymap/keymaps.h"

namespace nolt
{

const KeymapOverride &keymap_qwerty()
{
    static const KeymapOverride table;
    return table;
}

} // namespace nolt
