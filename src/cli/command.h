// One subcommand of nolt-cli. Each prints JSON on standard output; on failure
// it writes one line on standard error and returns non-zero.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace CLI
{
class App;
}

namespace nolt::cli
{

class Command
{
  public:
    virtual ~Command() = default;
    virtual std::string name() const = 0;
    // One line for the command list of --help.
    virtual std::string summary() const = 0;
    // What the command prints, shown below the options of its own --help.
    virtual std::string details() const = 0;
    // Registers the command's options and positionals on its subcommand; the
    // parsed values land in the command's own fields.
    virtual void add_options(CLI::App &app) = 0;
    // Runs with the options parsed.
    virtual int run() = 0;
};

// Every subcommand, in the order --help lists them.
std::vector<std::unique_ptr<Command>> all_commands();

// Failure with a message for standard error and an exit code. Thrown from an
// option check, it ends parsing like any usage error.
struct Failure {
    std::string message;
    int code = 1;
};

} // namespace nolt::cli
