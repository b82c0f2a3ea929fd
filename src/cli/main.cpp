// nolt-cli: the headless companion of the configurator.
#include "cli/command.h"
#include "core/device/hidproxy.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>

using namespace nolt::cli;

namespace
{

// Exit code of every usage error: an unknown command or option, a missing or bad value.
constexpr int USAGE_ERROR = 2;

std::string prefix(const std::string &command)
{
    return command.empty() ? "nolt-cli: " : "nolt-cli " + command + ": ";
}

} // namespace

int main(int argc, char **argv)
{
    auto cmds = all_commands();
    CLI::App app{"nolt-cli: the headless companion of the Nolt configurator.\n"
                 "Each command prints JSON on standard output; on failure it prints one line\n"
                 "on standard error and exits non-zero (2 for bad arguments or a bad scenario).\n"
                 "With NOLT_SIMULATOR naming a scenario file, the simulated devices are used.",
                 "nolt-cli"};
    app.require_subcommand(1);
    // Every subcommand is registered the same way: its summary for the command
    // list, its details below its own --help, its options from the command itself.
    for (auto &c : cmds) {
        CLI::App *sub = app.add_subcommand(c->name(), c->summary());
        sub->footer(c->details());
        // Left-over arguments are reported by name below, as one usage error.
        sub->allow_extras();
        c->add_options(*sub);
    }

    // The command named on the command line, for the prefix of its messages.
    std::string command;
    if (argc > 1)
        for (auto &c : cmds)
            if (c->name() == argv[1])
                command = c->name();
    if (argc < 2) {
        std::cerr << "nolt-cli: a command is required (try --help)\n";
        return USAGE_ERROR;
    }
    if (command.empty() && argv[1][0] != '-') {
        std::cerr << "nolt-cli: unknown command \"" << argv[1] << "\" (try --help)\n";
        return USAGE_ERROR;
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &) {
        std::cout << (command.empty() ? app.help() : app.get_subcommand(command)->help());
        return 0;
    } catch (const CLI::ParseError &e) {
        if (e.get_exit_code() == 0) // --version and the like
            return app.exit(e);
        std::cerr << prefix(command) << e.what() << "\n";
        return USAGE_ERROR;
    } catch (const Failure &f) {
        std::cerr << prefix(command) << f.message << "\n";
        return f.code;
    }
    for (const std::string &extra : app.get_subcommand(command)->remaining()) {
        if (extra == "--")
            continue;
        std::cerr << prefix(command) << "unknown or incomplete option \"" << extra << "\"\n";
        return USAGE_ERROR;
    }

    nolt::install_protocol();
    nolt::hidproxy::install_native_backend();
    try {
        nolt::sim::install_from_environment();
    } catch (const std::exception &e) {
        std::cerr << "nolt-cli: " << e.what() << "\n";
        return 2;
    }
    for (auto &c : cmds) {
        if (c->name() != command)
            continue;
        try {
            return c->run();
        } catch (const Failure &f) {
            std::cerr << prefix(command) << f.message << "\n";
            return f.code;
        } catch (const std::exception &e) {
            std::cerr << prefix(command) << e.what() << "\n";
            return 1;
        }
    }
    return USAGE_ERROR;
}
