// One subcommand of nolt-cli. Each prints JSON on standard output; on failure
// it writes one line on standard error and returns non-zero.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace nolt::cli {

class Command {
public:
    virtual ~Command() = default;
    virtual std::string name() const = 0;
    virtual std::string usage() const = 0; // lines for --help, options included
    // args excludes the program and subcommand names.
    virtual int run(const std::vector<std::string> &args) = 0;
};

// Every subcommand, in the order --help lists them.
std::vector<std::unique_ptr<Command>> all_commands();

// Failure with a message for standard error and an exit code.
struct Failure {
    std::string message;
    int code = 1;
};

} // namespace nolt::cli
