// The devices the menu, about and flasher tests open the shared window fixture on.
#pragma once

#include "gui/window_fixture.h"

namespace nolt::test
{

// The 60% keyboard of the gallery, unlocked unless a test says otherwise.
inline Json sixty_knob()
{
    return {{"type", "keyboard"},
            {"definition", "../defs/lumo60_knob.json"},
            {"vendor_id", 22081},
            {"product_id", 96},
            {"manufacturer_string", "Lumo"},
            {"product_string", "60 Knob"},
            {"uid", "0x60A1B2C3D4E5F601"},
            {"layers", 4},
            {"locked", false},
            {"unlock_counter", 3}};
}

inline Json bootloader()
{
    return {{"type", "bootloader"}, {"vendor_id", 22081}, {"product_id", 67}, {"uid", "0x60A1B2C3D4E5F601"}};
}

} // namespace nolt::test
