// nolt-cli about: the about-keyboard report of a keyboard, the same lines the
// configurator's about dialog shows.
#include "cli/command.h"
#include "cli/keyboard_choice.h"
#include "core/device/nolt_device.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/keyboard_report.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace nolt::cli
{
namespace
{

class AboutCommand : public Command
{
  public:
    std::string name() const override { return "about"; }
    std::string summary() const override { return "the about-keyboard report of a keyboard"; }
    std::string details() const override
    {
        return "Loads the first keyboard found (or device N of the list that `list` prints)\n"
               "and prints its about report: {\"title\": \"About <device>\", \"lines\": [...]},\n"
               "the lines of the configurator's about-keyboard dialog, blank ones included.";
    }
    void add_options(CLI::App &app) override { choice.add_options(app); }

    int run() override
    {
        NoltKeyboard &keyboard = choice.open();
        const Json out = {{"title", about_keyboard_title(keyboard)},
                          {"lines", about_keyboard_report(keyboard, *keyboard.keyboard)}};
        keyboard.close();
        std::cout << out.dump(2) << "\n";
        return 0;
    }

  private:
    KeyboardChoice choice;
};

} // namespace

std::unique_ptr<Command> make_about_command()
{
    return std::make_unique<AboutCommand>();
}

} // namespace nolt::cli
