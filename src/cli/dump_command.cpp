// nolt-cli dump: opens a keyboard, loads it and prints what was loaded.
#include "cli/command.h"
#include "cli/kle_json.h"
#include "cli/settings_dump.h"
#include "core/device/nolt_device.h"
#include "core/json_parse.h"
#include "core/protocol/keyboard_comm.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace nolt::cli
{
namespace
{

Json read_json_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure{"cannot read " + path, 2};
    std::stringstream ss;
    ss << in.rdbuf();
    try {
        return parse_json(ss.str());
    } catch (const std::exception &e) {
        throw Failure{path + ": not valid JSON: " + e.what(), 2};
    }
}

// Everything the keyboard image holds after loading.
Json keyboard_json(const Keyboard &kb)
{
    Json o = Json::object();
    o["via_protocol"] = kb.via_protocol;
    o["nolt_protocol"] = kb.nolt_protocol;
    o["keyboard_id"] = kb.keyboard_id ? Json(*kb.keyboard_id) : Json(-1);
    o["sideload"] = kb.sideload;
    o["rows"] = kb.rows;
    o["cols"] = kb.cols;
    o["layers"] = kb.layers;
    o["encoder_count"] = kb.encoder_count;
    o["layout_labels"] = kb.layout_labels ? *kb.layout_labels : Json(nullptr);
    o["layout_options"] = kb.layout_options;

    Json keys = Json::array();
    for (const kle::Key &k : kb.keys) {
        Json j = {{"row", k.row ? Json(*k.row) : Json(nullptr)},
                  {"col", k.col ? Json(*k.col) : Json(nullptr)},
                  {"layout_index", k.layout_index},
                  {"layout_option", k.layout_option}};
        j.update(kle_geometry_json(k));
        keys.push_back(std::move(j));
    }
    o["keys"] = std::move(keys);

    Json encoders = Json::array();
    for (const kle::Key &k : kb.encoders) {
        Json j = {{"encoder_idx", k.encoder_idx ? Json(*k.encoder_idx) : Json(nullptr)},
                  {"encoder_dir", k.encoder_dir ? Json(*k.encoder_dir) : Json(nullptr)}};
        j.update(kle_geometry_json(k));
        encoders.push_back(std::move(j));
    }
    o["encoders"] = std::move(encoders);

    Json keymap = Json::array();
    for (int l = 0; l < kb.layers; ++l) {
        Json layer = Json::array();
        for (int r = 0; r < kb.rows; ++r) {
            Json row = Json::array();
            for (int c = 0; c < kb.cols; ++c) {
                auto it = kb.layout.find({l, r, c});
                row.push_back(it != kb.layout.end() ? Json(it->second) : Json(nullptr));
            }
            layer.push_back(std::move(row));
        }
        keymap.push_back(std::move(layer));
    }
    o["keymap"] = std::move(keymap);

    Json encoder_keymap = Json::array();
    for (int l = 0; l < kb.layers; ++l) {
        Json layer = Json::array();
        for (int e = 0; e < kb.encoder_count; ++e) {
            auto d0 = kb.encoder_layout.find({l, e, 0});
            auto d1 = kb.encoder_layout.find({l, e, 1});
            if (d0 == kb.encoder_layout.end() && d1 == kb.encoder_layout.end()) {
                layer.push_back(nullptr);
                continue;
            }
            layer.push_back(Json::array({d0 != kb.encoder_layout.end() ? Json(d0->second) : Json(nullptr),
                                         d1 != kb.encoder_layout.end() ? Json(d1->second) : Json(nullptr)}));
        }
        encoder_keymap.push_back(std::move(layer));
    }
    o["encoder_keymap"] = std::move(encoder_keymap);
    o["macro_count"] = kb.macro_count;
    o["macro_memory"] = kb.macro_memory;
    o["macros"] = kb.save_macro();
    add_settings_and_lighting(o, kb);
    o["exchanges"] = kb.exchange_count;
    return o;
}

class DumpCommand : public Command
{
  public:
    std::string name() const override { return "dump"; }
    std::string usage() const override
    {
        return "  dump [--via-stack FILE] [--device N]\n"
               "      opens the first keyboard found (or device N of the list that `list` prints),\n"
               "      loads it and prints one object: via_protocol, nolt_protocol, keyboard_id\n"
               "      (-1 when none), sideload, rows, cols, layers, encoder_count, layout_labels,\n"
               "      layout_options, keys (row, col, layout_index, layout_option and geometry),\n"
               "      encoders (encoder_idx, encoder_dir and geometry), keymap (layer -> row ->\n"
               "      column: keycode or null), encoder_keymap (layer -> encoder -> [dir 0, dir 1]\n"
               "      or null), macro_count, macro_memory (the macro buffer's size in bytes),\n"
               "      macros (per macro, its actions in saved form: [\"text\", text],\n"
               "      [\"tap\" | \"down\" | \"up\", keycode...], [\"delay\", ms]), settings\n"
               "      (setting id as text -> value, for the ids the settings schema knows),\n"
               "      lighting (qmk_rgblight, qmk_backlight, noltrgb flags and, per declared\n"
               "      system, underglow {brightness, effect, effect_speed, hue, saturation},\n"
               "      backlight {brightness, effect}, noltrgb_state {version,\n"
               "      maximum_brightness, supported_effects, mode, speed, hsv}) and exchanges\n"
               "      (messages the load exchanged).";
    }

    int run(const std::vector<std::string> &args) override
    {
        Json stack = Json::object();
        long index = -1;
        for (size_t i = 0; i < args.size(); ++i) {
            if (args[i] == "--via-stack" && i + 1 < args.size()) {
                stack = read_json_file(args[++i]);
            } else if (args[i] == "--device" && i + 1 < args.size()) {
                const std::string &n = args[++i];
                try {
                    size_t used = 0;
                    index = std::stol(n, &used);
                    if (used != n.size() || index < 0)
                        throw std::invalid_argument(n);
                } catch (const std::exception &) {
                    throw Failure{"--device expects an index from 0, got \"" + n + "\"", 2};
                }
            } else {
                throw Failure{"unknown or incomplete option \"" + args[i] + "\"", 2};
            }
        }

        DeviceList devices = find_nolt_devices(stack, -1, -1, true);
        std::shared_ptr<NoltDevice> chosen;
        if (index >= 0) {
            if (static_cast<size_t>(index) >= devices.size())
                throw Failure{"no device " + std::to_string(index) + " (" + std::to_string(devices.size()) +
                                  " found)",
                              1};
            chosen = devices[static_cast<size_t>(index)];
            if (!chosen->is_keyboard())
                throw Failure{"device " + std::to_string(index) + " is not a keyboard", 1};
        } else {
            for (const auto &d : devices)
                if (d->is_keyboard()) {
                    chosen = d;
                    break;
                }
            if (!chosen)
                throw Failure{"no keyboard found", 1};
        }

        auto &keyboard = static_cast<NoltKeyboard &>(*chosen);
        const Json *definition = nullptr;
        if (keyboard.via_stack) {
            const Json &defs = stack["definitions"];
            definition = &defs[keyboard.via_id];
        }
        keyboard.open(definition);
        if (!keyboard.keyboard)
            throw Failure{"the keyboard could not be loaded", 1};
        std::cout << keyboard_json(*keyboard.keyboard).dump(2) << "\n";
        keyboard.close();
        return 0;
    }
};

} // namespace

std::unique_ptr<Command> make_dump_command()
{
    return std::make_unique<DumpCommand>();
}

} // namespace nolt::cli
