// nolt-cli list: the supported devices, as discovery finds them.
#include "cli/command.h"
#include "cli/keyboard_choice.h"
#include "core/device/nolt_device.h"
#include "core/log.h"
#include "core/types.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace nolt::cli
{
namespace
{

const char *type_name(NoltDevice::Kind k)
{
    switch (k) {
    case NoltDevice::Kind::Keyboard:
        return "keyboard";
    case NoltDevice::Kind::Bootloader:
        return "bootloader";
    case NoltDevice::Kind::Dummy:
        return "dummy";
    }
    return "";
}

// USB IDs as hexadecimal VID:PID.
void parse_ids(const std::string &s, int &vid, int &pid)
{
    auto colon = s.find(':');
    try {
        if (colon == std::string::npos)
            throw std::invalid_argument("no colon");
        size_t u1 = 0, u2 = 0;
        std::string a = s.substr(0, colon), b = s.substr(colon + 1);
        unsigned long v = std::stoul(a, &u1, 16), p = std::stoul(b, &u2, 16);
        if (u1 != a.size() || u2 != b.size() || v > 0xFFFF || p > 0xFFFF)
            throw std::invalid_argument("range");
        vid = static_cast<int>(v);
        pid = static_cast<int>(p);
    } catch (const std::exception &) {
        throw Failure{"--sideload expects VID:PID in hexadecimal, got \"" + s + "\"", 2};
    }
}

class ListCommand : public Command
{
  public:
    std::string name() const override { return "list"; }
    std::string summary() const override { return "the supported devices, in discovery order"; }
    std::string details() const override
    {
        return "Prints an array of objects with type (keyboard, bootloader, dummy), path,\n"
               "vendor_id, product_id, serial_number, manufacturer_string, product_string,\n"
               "usage_page, usage, title, via_stack, sideload.";
    }
    void add_options(CLI::App &app) override
    {
        add_via_stack_option(app, via_stack_path);
        app.add_option("--sideload", sideload,
                       "hexadecimal USB IDs of a keyboard to load with a definition of its own "
                       "(0:0 asks for the offline keyboard)")
            ->type_name("VID:PID")
            ->check(CLI::Validator(
                [](std::string &text) -> std::string {
                    int vid = -1, pid = -1;
                    parse_ids(text, vid, pid);
                    return {};
                },
                ""));
        app.add_flag("--verbose", verbose, "the discovery log on standard error");
    }

    int run() override
    {
        const Json stack = via_stack_path.empty() ? Json::object() : read_json_file(via_stack_path);
        int vid = -1, pid = -1;
        if (!sideload.empty())
            parse_ids(sideload, vid, pid);
        log::set_info_enabled(verbose);
        Json out = Json::array();
        for (const auto &d : find_nolt_devices(stack, vid, pid, !verbose)) {
            Json o;
            o["type"] = type_name(d->kind());
            o["path"] = d->desc.path;
            o["vendor_id"] = d->desc.vendor_id;
            o["product_id"] = d->desc.product_id;
            o["serial_number"] = d->desc.serial_number;
            o["manufacturer_string"] = d->desc.manufacturer_string;
            o["product_string"] = d->desc.product_string;
            o["usage_page"] = d->desc.usage_page;
            o["usage"] = d->desc.usage;
            o["title"] = d->title();
            o["via_stack"] = d->via_stack;
            o["sideload"] = d->sideload;
            out.push_back(std::move(o));
        }
        std::cout << out.dump(2) << "\n";
        return 0;
    }

  private:
    std::string via_stack_path, sideload;
    bool verbose = false;
};

} // namespace

std::unique_ptr<Command> make_list_command()
{
    return std::make_unique<ListCommand>();
}

} // namespace nolt::cli
