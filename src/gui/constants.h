// Window-wide constants of the configurator.
#pragma once

namespace nolt
{

constexpr int WINDOW_WIDTH = 1024;
constexpr int WINDOW_HEIGHT = 768;
constexpr const char *APP_TITLE = "Nolt 中文版@Lumo v1.0.0";

// Whether the no-device page offers the built-in virtual keyboard.
constexpr bool OFFER_VIRTUAL_KEYBOARD = true;

} // namespace nolt
