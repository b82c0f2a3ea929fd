// nolt-cli udev-rule: the udev rule for a keyboard that carries no serial
// marker (one found through the definition stack), printed as the rule file's
// text so it can go straight into /etc/udev/rules.d.
#include "cli/command.h"
#include "core/device/udev_rule.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace nolt::cli
{
namespace
{

// Hexadecimal VID:PID, each at most four digits.
bool parse_usb_ids(const std::string &s, uint16_t &vid, uint16_t &pid)
{
    const auto colon = s.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string a = s.substr(0, colon), b = s.substr(colon + 1);
    auto hex4 = [](const std::string &t, uint16_t &out) {
        if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        out = static_cast<uint16_t>(std::stoul(t, nullptr, 16));
        return true;
    };
    return hex4(a, vid) && hex4(b, pid);
}

class UdevRuleCommand : public Command
{
  public:
    std::string name() const override { return "udev-rule"; }
    std::string summary() const override
    {
        return "the udev rule for a keyboard without the Nolt serial marker";
    }
    std::string details() const override
    {
        return "Prints, as plain text rather than JSON, a udev rule file that lets the logged-in\n"
               "user open the raw-HID interfaces of the USB device VID:PID without root, e.g.\n"
               "  nolt-cli udev-rule 3434:0100 | sudo tee /etc/udev/rules.d/51-nolt-3434-0100.rules\n"
               "Keyboards and bootloaders with the Nolt serial markers need no rule of their own.";
    }
    void add_options(CLI::App &app) override
    {
        app.add_option("ids", ids, "hexadecimal USB vendor and product IDs")
            ->type_name("VID:PID")
            ->required();
    }

    int run() override
    {
        uint16_t vid = 0, pid = 0;
        if (!parse_usb_ids(ids, vid, pid))
            throw Failure{"expects VID:PID in hexadecimal, got \"" + ids + "\"", 2};
        std::cout << udev_rule_for(vid, pid);
        return 0;
    }

  private:
    std::string ids;
};

} // namespace

std::unique_ptr<Command> make_udev_rule_command()
{
    return std::make_unique<UdevRuleCommand>();
}

} // namespace nolt::cli
