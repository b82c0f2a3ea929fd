// nolt-cli keycode: evaluates keycode expressions the way the keyboard in
// question would receive them.
#include "cli/command.h"
#include "core/keycodes/any_keycode.h"
#include "core/keycodes/keycode.h"
#include "core/types.h"

#include <iostream>
#include <sstream>

namespace nolt::cli
{
namespace
{

int parse_count(const std::string &option, const std::string &text)
{
    try {
        size_t used = 0;
        int v = std::stoi(text, &used, 0);
        if (used == text.size() && v >= 0)
            return v;
    } catch (const std::exception &) {
    }
    throw Failure{option + " expects a whole number of 0 or more, got \"" + text + "\"", 2};
}

class KeycodeCommand : public Command
{
  public:
    std::string name() const override { return "keycode"; }
    std::string usage() const override
    {
        return "  keycode [--protocol N] [--layers N] [--macros N] [--tap-dance N] [--features a,b] EXPR...\n"
               "      for each expression {\"input\", \"value\" (number or null), \"keycode\" (its keycode\n"
               "      string, or null), \"error\" (message or null)}, for a keyboard with those\n"
               "      properties (defaults: protocol 6, 4 layers, 16 macros, 0 tap-dance entries).";
    }

    int run(const std::vector<std::string> &args) override
    {
        KeycodeKeyboardInfo kb;
        kb.nolt_protocol = 6;
        kb.layers = 4;
        kb.macro_count = 16;
        kb.tap_dance_count = 0;
        std::vector<std::string> exprs;
        for (size_t i = 0; i < args.size(); ++i) {
            const std::string &a = args[i];
            auto value = [&]() -> const std::string & {
                if (i + 1 >= args.size())
                    throw Failure{a + " needs a value", 2};
                return args[++i];
            };
            if (a == "--protocol") {
                const std::string &v = value();
                kb.nolt_protocol = v == "-1" ? -1 : parse_count(a, v);
            } else if (a == "--layers") {
                kb.layers = parse_count(a, value());
            } else if (a == "--macros") {
                kb.macro_count = parse_count(a, value());
            } else if (a == "--tap-dance") {
                kb.tap_dance_count = parse_count(a, value());
            } else if (a == "--features") {
                std::stringstream ss(value());
                std::string f;
                while (std::getline(ss, f, ','))
                    if (!f.empty())
                        kb.supported_features.insert(f);
            } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
                throw Failure{"unknown option \"" + a + "\"", 2};
            } else {
                exprs.push_back(a);
            }
        }
        if (exprs.empty())
            throw Failure{"no expression given", 2};

        recreate_keyboard_keycodes(kb);
        Json out = Json::array();
        for (const std::string &e : exprs) {
            Json o;
            o["input"] = e;
            try {
                const KeycodeValue v = Keycode::deserialize(e, true);
                o["value"] = v;
                o["keycode"] = Keycode::serialize(v);
                o["error"] = nullptr;
            } catch (const std::exception &ex) {
                o["value"] = nullptr;
                o["keycode"] = nullptr;
                const std::string why = ex.what();
                o["error"] = why.empty() ? "Invalid input" : why; // a value that is no keycode
            }
            out.push_back(std::move(o));
        }
        std::cout << out.dump(2) << "\n";
        return 0;
    }
};

} // namespace

std::unique_ptr<Command> make_keycode_command() { return std::make_unique<KeycodeCommand>(); }

} // namespace nolt::cli
