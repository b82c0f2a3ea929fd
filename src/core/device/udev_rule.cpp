#include "core/device/udev_rule.h"

#include "core/format.h"

namespace nolt
{

std::string udev_rule_for(uint16_t vendor_id, uint16_t product_id)
{
    // udev shows USB IDs as four lower-case hexadecimal digits.
    const std::string vid = hex(vendor_id, 4, false), pid = hex(product_id, 4, false);
    return "# Lets the logged-in user open the raw-HID interfaces of the keyboard " + vid + ":" + pid +
           " without root.\n"
           "# Save as /etc/udev/rules.d/" +
           udev_rule_file_name(vendor_id, product_id) +
           ", then run\n"
           "#   sudo udevadm control --reload-rules && sudo udevadm trigger --subsystem-match=hidraw\n"
           "KERNEL==\"hidraw*\", SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"" +
           vid + "\", ATTRS{idProduct}==\"" + pid + "\", TAG+=\"uaccess\"\n";
}

std::string udev_rule_file_name(uint16_t vendor_id, uint16_t product_id)
{
    return "51-nolt-" + hex(vendor_id, 4, false) + "-" + hex(product_id, 4, false) + ".rules";
}

} // namespace nolt
