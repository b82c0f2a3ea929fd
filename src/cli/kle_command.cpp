// nolt-cli kle: the keys the KLE reader makes of a row list or a definition.
#include "cli/command.h"
#include "cli/kle_json.h"
#include "core/json_parse.h"
#include "core/kle/kle_serial.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace nolt::cli
{
namespace
{

class KleCommand : public Command
{
  public:
    std::string name() const override { return "kle"; }
    std::string usage() const override
    {
        return "  kle FILE\n"
               "      the keys of a KLE row list, in reading order. FILE holds the row list itself\n"
               "      or a keyboard definition whose \"layouts\".\"keymap\" is read. An array of\n"
               "      objects with color, labels (12 slots), textColor, textSize, default, x, y,\n"
               "      width, height, x2, y2, width2, height2, rotation_x, rotation_y,\n"
               "      rotation_angle, decal, ghost, stepped, nub, profile, sm, sb, st.\n"
               "      A layout the reader rejects: its error on stderr, exit code 1.";
    }

    int run(const std::vector<std::string> &args) override
    {
        if (args.size() != 1 || args[0].rfind("--", 0) == 0)
            throw Failure{"expects exactly one FILE", 2};
        Json doc = read_json(args[0]);
        const Json *rows = &doc;
        if (doc.is_object()) {
            auto layouts = doc.find("layouts");
            if (layouts == doc.end() || !layouts->is_object() || !layouts->contains("keymap"))
                throw Failure{args[0] + ": a definition without \"layouts\".\"keymap\"", 1};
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
    static Json read_json(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw Failure{"cannot read " + path, 2};
        std::stringstream ss;
        ss << in.rdbuf();
        try {
            return parse_json(ss.str());
        } catch (const std::exception &e) {
            throw Failure{path + ": not valid JSON: " + e.what(), 1};
        }
    }
};

} // namespace

std::unique_ptr<Command> make_kle_command()
{
    return std::make_unique<KleCommand>();
}

} // namespace nolt::cli
