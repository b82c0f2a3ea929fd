#include "cli/settings_dump.h"

#include "core/protocol/keyboard_comm.h"

namespace nolt::cli
{

void add_settings_and_lighting(Json &out, const Keyboard &keyboard)
{
    out["settings"] = keyboard.save_settings();
    out["lighting"] = keyboard.lighting_json();
}

} // namespace nolt::cli
