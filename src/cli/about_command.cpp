// nolt-cli about: the about-keyboard report of a keyboard, the same lines the
// configurator's about dialog shows.
#include "cli/command.h"
#include "core/device/nolt_device.h"
#include "core/json_parse.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/keyboard_report.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace nolt::cli
{
namespace
{

Json read_stack(const std::string &path)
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

long parse_index(const std::string &n)
{
    try {
        size_t used = 0;
        const long index = std::stol(n, &used);
        if (used == n.size() && index >= 0)
            return index;
    } catch (const std::exception &) {
    }
    throw Failure{"--device expects an index from 0, got \"" + n + "\"", 2};
}

class AboutCommand : public Command
{
  public:
    std::string name() const override { return "about"; }
    std::string usage() const override
    {
        return "  about [--via-stack FILE] [--device N]\n"
               "      loads the first keyboard found (or device N of the list that `list` prints)\n"
               "      and prints its about report: {\"title\": \"About <device>\", \"lines\": [...]},\n"
               "      the lines of the configurator's about-keyboard dialog, blank ones included.";
    }

    int run(const std::vector<std::string> &args) override
    {
        Json stack = Json::object();
        long index = -1;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--via-stack" && i + 1 < args.size())
                stack = read_stack(args[++i]);
            else if (args[i] == "--device" && i + 1 < args.size())
                index = parse_index(args[++i]);
            else
                throw Failure{"unknown or incomplete option \"" + args[i] + "\"", 2};
        }

        const DeviceList devices = find_nolt_devices(stack, -1, -1, true);
        std::shared_ptr<NoltDevice> chosen;
        if (index >= 0) {
            if (static_cast<size_t>(index) >= devices.size())
                throw Failure{"no device " + std::to_string(index) + " (" + std::to_string(devices.size()) +
                                  " found)",
                              1};
            chosen = devices[static_cast<size_t>(index)];
            if (!chosen->is_keyboard())
                throw Failure{"device " + std::to_string(index) + " is not a keyboard", 1};
        } else {
            for (const auto &d : devices)
                if (d->is_keyboard()) {
                    chosen = d;
                    break;
                }
            if (!chosen)
                throw Failure{"no keyboard found", 1};
        }

        auto &keyboard = static_cast<NoltKeyboard &>(*chosen);
        const Json *definition = nullptr;
        if (keyboard.via_stack) {
            const auto defs = stack.find("definitions");
            if (defs == stack.end() || !defs->is_object() || !defs->contains(keyboard.via_id))
                throw Failure{"the definition stack has no definition for " + keyboard.title(), 1};
            definition = &(*defs)[keyboard.via_id];
        }
        keyboard.open(definition);
        if (!keyboard.keyboard)
            throw Failure{"the keyboard could not be loaded", 1};
        const Json out = {{"title", about_keyboard_title(keyboard)},
                          {"lines", about_keyboard_report(keyboard, *keyboard.keyboard)}};
        keyboard.close();
        std::cout << out.dump(2) << "\n";
        return 0;
    }
};

} // namespace

std::unique_ptr<Command> make_about_command()
{
    return std::make_unique<AboutCommand>();
}

} // namespace nolt::cli
