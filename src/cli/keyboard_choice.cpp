#include "cli/keyboard_choice.h"

#include "cli/command.h"
#include "core/file_read.h"
#include "core/json_parse.h"
#include "core/protocol/config_history.h"
#include "core/protocol/keyboard_comm.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace nolt::cli
{

std::string read_text_file(const std::string &path)
{
    try {
        return read_regular_file(path, CLI_FILE_MAX_BYTES);
    } catch (const std::runtime_error &e) {
        const std::string why = e.what();
        throw Failure{why == "cannot be read" ? "cannot read " + path : path + " " + why, 2};
    }
}

Json read_json_file(const std::string &path, int invalid_code)
{
    const std::string text = read_text_file(path);
    try {
        return parse_json(text);
    } catch (const std::exception &e) {
        throw Failure{path + ": not valid JSON: " + e.what(), invalid_code};
    }
}

CLI::Option *add_via_stack_option(CLI::App &app, std::string &path)
{
    return app.add_option("--via-stack", path, "a definition stack (the cached VIA definitions)")
        ->type_name("FILE");
}

CLI::Option *add_device_option(CLI::App &app, long &index)
{
    // Checked here rather than by a number type, so that the message names what is expected.
    return app.add_option("--device", index, "the device of that index in the list `list` prints")
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string &text) -> std::string {
                try {
                    size_t used = 0;
                    const long value = std::stol(text, &used);
                    if (used == text.size() && value >= 0)
                        return {};
                } catch (const std::exception &) {
                }
                throw Failure{"--device expects an index from 0, got \"" + text + "\"", 2};
            },
            ""));
}

void KeyboardChoice::add_options(CLI::App &app, bool with_via_stack)
{
    if (with_via_stack)
        add_via_stack_option(app, via_stack_path);
    add_device_option(app, index);
}

void keep_in_history(const NoltKeyboard &device)
{
    // What the load read is kept; a history that cannot be written is a
    // warning, never a reason to stop.
    try {
        ConfigHistory().record(*device.keyboard, device.desc);
    } catch (const std::exception &e) {
        std::cerr << "nolt-cli: warning: the configuration history could not be kept: " << e.what() << "\n";
    }
}

NoltKeyboard &KeyboardChoice::open()
{
    if (!via_stack_path.empty())
        stack = read_json_file(via_stack_path);
    const DeviceList devices = find_nolt_devices(stack, -1, -1, true);
    if (index >= 0) {
        if (static_cast<size_t>(index) >= devices.size())
            throw Failure{
                "no device " + std::to_string(index) + " (" + std::to_string(devices.size()) + " found)", 1};
        device_ = devices[static_cast<size_t>(index)];
        if (!device_->is_keyboard())
            throw Failure{"device " + std::to_string(index) + " is not a keyboard", 1};
    } else {
        for (const auto &d : devices)
            if (d->is_keyboard()) {
                device_ = d;
                break;
            }
        if (!device_)
            throw Failure{"no keyboard found", 1};
    }

    auto &keyboard = static_cast<NoltKeyboard &>(*device_);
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
    keep_in_history(keyboard);
    return keyboard;
}

} // namespace nolt::cli
