// nolt-cli keycode: evaluates keycode expressions the way the keyboard in
// question would receive them.
#include "cli/command.h"
#include "core/format.h"
#include "core/keycodes/any_keycode.h"
#include "core/keycodes/keycode.h"
#include "core/keycodes/keycode_search.h"
#include "core/types.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <optional>
#include <sstream>

namespace nolt::cli
{
namespace
{

// A check that the value is a whole number of 0 or more (decimal, or 0x hexadecimal).
CLI::Validator count_check(const std::string &option, bool allow_minus_one = false)
{
    return CLI::Validator(
        [option, allow_minus_one](std::string &text) -> std::string {
            if (allow_minus_one && text == "-1")
                return {};
            try {
                size_t used = 0;
                const int v = std::stoi(text, &used, 0);
                if (used == text.size() && v >= 0)
                    return {};
            } catch (const std::exception &) {
            }
            throw Failure{option + " expects a whole number of 0 or more, got \"" + text + "\"", 2};
        },
        "");
}

int to_count(const std::string &text)
{
    return text == "-1" ? -1 : std::stoi(text, nullptr, 0);
}

class KeycodeCommand : public Command
{
  public:
    std::string name() const override { return "keycode"; }
    std::string summary() const override { return "evaluates keycode expressions or searches keycodes"; }
    std::string details() const override
    {
        return "For each expression {\"input\", \"value\" (number or null), \"keycode\" (its keycode\n"
               "string, or null), \"error\" (message or null)}, for a keyboard with those\n"
               "properties (defaults: protocol 6, 4 layers, 16 macros, 0 tap-dance entries).\n"
               "Exits with 1 when any expression could not be read.\n"
               "With --search TEXT: the keycodes that keyboard offers whose name (QMK's current\n"
               "ones included), label, description or Chinese label hold TEXT, best match first,\n"
               "each {\"qmk_id\", \"label\", \"description\" (or null), \"value\"}.";
    }
    void add_options(CLI::App &app) override
    {
        app.add_option("--protocol", protocol, "the Nolt protocol generation (-1: none)")
            ->type_name("N")
            ->check(count_check("--protocol", true));
        app.add_option("--layers", layers, "layer count")->type_name("N")->check(count_check("--layers"));
        app.add_option("--macros", macros, "macro count")->type_name("N")->check(count_check("--macros"));
        app.add_option("--tap-dance", tap_dance, "tap-dance entry count")
            ->type_name("N")
            ->check(count_check("--tap-dance"));
        app.add_option("--features", features, "supported features, separated by commas")->type_name("a,b");
        app.add_option("--search", search, "finds keycodes by name, label or description")->type_name("TEXT");
        app.add_option("EXPR", exprs, "keycode expressions");
    }

    int run() override
    {
        if (search && !exprs.empty())
            throw Failure{"give either --search TEXT or expressions, not both", 2};
        if (!search && exprs.empty())
            throw Failure{"no expression given", 2};
        KeycodeKeyboardInfo kb;
        kb.nolt_protocol = to_count(protocol);
        kb.layers = to_count(layers);
        kb.macro_count = to_count(macros);
        kb.tap_dance_count = to_count(tap_dance);
        std::stringstream ss(features);
        std::string f;
        while (std::getline(ss, f, ','))
            if (!f.empty())
                kb.supported_features.insert(f);

        const KeycodeSetPtr set = build_keycode_set(kb);
        if (search)
            return print_search(set, *search);
        Json out = Json::array();
        std::vector<std::string> unread;
        for (const std::string &e : exprs) {
            Json o;
            o["input"] = e;
            try {
                const KeycodeValue v = set->deserialize(e, true);
                o["value"] = v;
                o["keycode"] = set->serialize(v);
                o["error"] = nullptr;
            } catch (const std::exception &ex) {
                o["value"] = nullptr;
                o["keycode"] = nullptr;
                const std::string why = ex.what();
                o["error"] = why.empty() ? "Invalid input" : why; // a value that is no keycode
                unread.push_back(e);
            }
            out.push_back(std::move(o));
        }
        std::cout << out.dump(2) << "\n";
        if (!unread.empty()) {
            // Every result is printed; the exit code and one line say that not all could be read.
            std::cout.flush();
            throw Failure{unread.size() == 1
                              ? "could not read " + Json(unread.front()).dump()
                              : format("could not read {} of the {} expressions, the first {}", unread.size(),
                                       exprs.size(), Json(unread.front()).dump()),
                          1};
        }
        return 0;
    }

  private:
    static int print_search(const KeycodeSetPtr &set, const std::string &text)
    {
        Json out = Json::array();
        for (const KeycodeMatch &m : search_keycodes(set, text)) {
            Json o;
            o["qmk_id"] = m.keycode->qmk_id();
            o["label"] = m.keycode->label();
            o["description"] = m.keycode->tooltip() ? Json(*m.keycode->tooltip()) : Json(nullptr);
            o["value"] = set->resolve(m.keycode->qmk_id());
            out.push_back(std::move(o));
        }
        std::cout << out.dump(2) << "\n";
        return 0;
    }

    // Kept as text and checked by count_check, so that 0x forms and -1 read as before.
    std::string protocol = "6", layers = "4", macros = "16", tap_dance = "0", features;
    std::vector<std::string> exprs;
    std::optional<std::string> search;
};

} // namespace

std::unique_ptr<Command> make_keycode_command()
{
    return std::make_unique<KeycodeCommand>();
}

} // namespace nolt::cli
