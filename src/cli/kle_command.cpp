// nolt-cli kle: the keys the KLE reader makes of a row list or a definition.
#include "cli/command.h"
#include "cli/keyboard_choice.h"
#include "cli/kle_json.h"
#include "core/kle/kle_serial.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace nolt::cli
{
namespace
{

class KleCommand : public Command
{
  public:
    std::string name() const override { return "kle"; }
    std::string summary() const override { return "the keys of a KLE row list (or of a definition)"; }
    std::string details() const override
    {
        return "Prints the keys of a KLE row list, in reading order. FILE holds the row list\n"
               "itself or a keyboard definition whose \"layouts\".\"keymap\" is read. An array\n"
               "of objects with color, labels (12 slots), textColor, textSize, default, x, y,\n"
               "width, height, x2, y2, width2, height2, rotation_x, rotation_y,\n"
               "rotation_angle, decal, ghost, stepped, nub, profile, sm, sb, st.\n"
               "A layout the reader rejects: its error on stderr, exit code 1.";
    }
    void add_options(CLI::App &app) override
    {
        app.add_option("FILE", file, "a KLE row list or a keyboard definition");
    }

    int run() override
    {
        if (file.empty())
            throw Failure{"expects exactly one FILE", 2};
        Json doc = read_json_file(file, 1);
        const Json *rows = &doc;
        if (doc.is_object()) {
            auto layouts = doc.find("layouts");
            if (layouts == doc.end() || !layouts->is_object() || !layouts->contains("keymap"))
                throw Failure{file + ": a definition without \"layouts\".\"keymap\"", 1};
            rows = &(*layouts)["keymap"];
        }
        kle::Keyboard kb;
        try {
            kb = kle::Serial::deserialize(*rows);
        } catch (const kle::KleError &e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
        Json out = Json::array();
        for (const kle::Key &k : kb.keys)
            out.push_back(kle_key_json(k));
        std::cout << out.dump(2) << "\n";
        return 0;
    }

  private:
    std::string file;
};

} // namespace

std::unique_ptr<Command> make_kle_command()
{
    return std::make_unique<KleCommand>();
}

} // namespace nolt::cli
