// The firmware settings and lighting members of nolt-cli dump.
#pragma once

#include "core/types.h"

namespace nolt
{
class Keyboard;
}

namespace nolt::cli
{

// Adds "settings" (qsid as decimal text -> value) and "lighting" to `out`.
void add_settings_and_lighting(Json &out, const Keyboard &keyboard);

} // namespace nolt::cli
