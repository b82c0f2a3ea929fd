#include "cli/command.h"

namespace nolt::cli
{

std::unique_ptr<Command> make_list_command();
std::unique_ptr<Command> make_kle_command();
std::unique_ptr<Command> make_dump_command();
std::unique_ptr<Command> make_keycode_command();
std::unique_ptr<Command> make_about_command();
std::unique_ptr<Command> make_save_command();
std::unique_ptr<Command> make_restore_command();
std::unique_ptr<Command> make_flash_command();
std::unique_ptr<Command> make_udev_rule_command();
std::unique_ptr<Command> make_history_command();

std::vector<std::unique_ptr<Command>> all_commands()
{
    std::vector<std::unique_ptr<Command>> v;
    v.push_back(make_list_command());
    v.push_back(make_kle_command());
    v.push_back(make_dump_command());
    v.push_back(make_keycode_command());
    v.push_back(make_about_command());
    v.push_back(make_save_command());
    v.push_back(make_restore_command());
    v.push_back(make_flash_command());
    v.push_back(make_udev_rule_command());
    v.push_back(make_history_command());
    return v;
}

} // namespace nolt::cli
