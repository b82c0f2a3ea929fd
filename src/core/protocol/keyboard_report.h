// The about-keyboard report: the identity of a loaded keyboard, its protocol
// versions and which firmware features it supports, with the reason when one
// is missing. Plain English text lines, shared by the dialog and nolt-cli.
#pragma once

#include <string>
#include <vector>

namespace nolt
{

class Keyboard;
class NoltDevice;

// Why a feature that needs Nolt protocol `version` is missing on this keyboard.
std::string want_min_nolt_fw(const Keyboard &keyboard, int version);

// "Nolt keyboard ID: {:08X}" with the ID in place; a keyboard without an ID
// reads as -1, written as a signed number ("-0000001").
std::string keyboard_id_line(const Keyboard &keyboard);

// The report, one line each (blank lines included), in display order.
std::vector<std::string> about_keyboard_report(const NoltDevice &device, const Keyboard &keyboard);

// The dialog's title: "About " and the device's title.
std::string about_keyboard_title(const NoltDevice &device);

} // namespace nolt
