// nolt-cli: the headless companion of the configurator.
#include "cli/command.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"

#include <cstdio>
#include <exception>
#include <iostream>

using namespace nolt::cli;

namespace
{
void print_help(const std::vector<std::unique_ptr<Command>> &cmds)
{
    std::cout << "usage: nolt-cli <command> [options]\n\n"
                 "Each command prints JSON on standard output; on failure it prints one line\n"
                 "on standard error and exits non-zero (2 for bad arguments or a bad scenario).\n"
                 "With NOLT_SIMULATOR naming a scenario file, the simulated devices are used.\n\n"
                 "commands:\n";
    for (auto &c : cmds)
        std::cout << c->usage() << "\n";
}
} // namespace

int main(int argc, char **argv)
{
    auto cmds = all_commands();
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        print_help(cmds);
        return argc < 2 ? 2 : 0;
    }
    nolt::install_protocol();
    try {
        nolt::sim::install_from_environment();
    } catch (const std::exception &e) {
        std::cerr << "nolt-cli: " << e.what() << "\n";
        return 2;
    }
    std::string name = argv[1];
    for (auto &c : cmds) {
        if (c->name() != name)
            continue;
        try {
            return c->run(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const Failure &f) {
            std::cerr << "nolt-cli " << name << ": " << f.message << "\n";
            return f.code;
        } catch (const std::exception &e) {
            std::cerr << "nolt-cli " << name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "nolt-cli: unknown command \"" << name << "\" (try --help)\n";
    return 2;
}
