// The udev rule that lets the logged-in user open a keyboard without root when
// the shipped rule does not cover it: a keyboard found through the definition
// stack carries no serial marker, so its own rule names its USB IDs.
#pragma once

#include <cstdint>
#include <string>

namespace nolt
{

// The rule file's text: a comment saying where to put it, and one rule that
// tags the hidraw nodes of that USB device for the logged-in user's access.
std::string udev_rule_for(uint16_t vendor_id, uint16_t product_id);

// The file name to install it under in /etc/udev/rules.d (before udev's own
// uaccess rules, which run at 73).
std::string udev_rule_file_name(uint16_t vendor_id, uint16_t product_id);

} // namespace nolt
