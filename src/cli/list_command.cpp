// nolt-cli list: the supported devices, as discovery finds them.
#include "cli/command.h"
#include "core/device/nolt_device.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/types.h"

#include <fstream>
#include <iostream>
#include <sstream>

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

class ListCommand : public Command
{
  public:
    std::string name() const override { return "list"; }
    std::string usage() const override
    {
        return "  list [--via-stack FILE] [--sideload VID:PID] [--verbose]\n"
               "      the supported devices in discovery order: an array of objects with type\n"
               "      (keyboard, bootloader, dummy), path, vendor_id, product_id, serial_number,\n"
               "      manufacturer_string, product_string, usage_page, usage, title, via_stack,\n"
               "      sideload. --via-stack: a definition stack; --sideload: hexadecimal USB IDs\n"
               "      (0:0 asks for the offline keyboard); --verbose: discovery log on stderr.";
    }

    int run(const std::vector<std::string> &args) override
    {
        Json stack = Json::object();
        int vid = -1, pid = -1;
        bool verbose = false;
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string &a = args[i];
            if (a == "--verbose") {
                verbose = true;
            } else if (a == "--via-stack" && i + 1 < args.size()) {
                stack = read_stack(args[++i]);
            } else if (a == "--sideload" && i + 1 < args.size()) {
                parse_ids(args[++i], vid, pid);
            } else {
                throw Failure{"unknown or incomplete option \"" + a + "\"", 2};
            }
        }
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
    static Json read_stack(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw Failure{"cannot read " + path, 2};
        std::stringstream ss;
        ss << in.rdbuf();
        try {
            return parse_json(ss.str());
        } catch (const std::exception &e) {
            throw Failure{path + ": not valid JSON: " + e.what(), 2};
        }
    }

    static void parse_ids(const std::string &s, int &vid, int &pid)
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
};

} // namespace

std::unique_ptr<Command> make_list_command()
{
    return std::make_unique<ListCommand>();
}

} // namespace nolt::cli
