// nolt-cli dump: opens a keyboard, loads it and prints what was loaded.
#include "cli/command.h"
#include "cli/dynamic_json.h"
#include "cli/keyboard_choice.h"
#include "cli/kle_json.h"
#include "cli/settings_dump.h"
#include "core/device/nolt_device.h"
#include "core/protocol/keyboard_comm.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace nolt::cli
{
namespace
{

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
    o["layout_options"] = kb.image().layout_options;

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
                auto it = kb.image().layout.find({l, r, c});
                row.push_back(it != kb.image().layout.end() ? Json(it->second) : Json(nullptr));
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
            auto d0 = kb.image().encoder_layout.find({l, e, 0});
            auto d1 = kb.image().encoder_layout.find({l, e, 1});
            if (d0 == kb.image().encoder_layout.end() && d1 == kb.image().encoder_layout.end()) {
                layer.push_back(nullptr);
                continue;
            }
            layer.push_back(Json::array({d0 != kb.image().encoder_layout.end() ? Json(d0->second) : Json(nullptr),
                                         d1 != kb.image().encoder_layout.end() ? Json(d1->second) : Json(nullptr)}));
        }
        encoder_keymap.push_back(std::move(layer));
    }
    o["encoder_keymap"] = std::move(encoder_keymap);
    o["macro_count"] = kb.macro_count;
    o["macro_memory"] = kb.macro_memory;
    o["macros"] = kb.save_macro();
    o.update(dynamic_entries_json(kb));
    add_settings_and_lighting(o, kb);
    o["exchanges"] = kb.exchange_count;
    return o;
}

class DumpCommand : public Command
{
  public:
    std::string name() const override { return "dump"; }
    std::string summary() const override { return "loads a keyboard and prints everything read from it"; }
    std::string details() const override
    {
        return "Opens the first keyboard found (or device N of the list that `list` prints),\n"
               "loads it and prints one object: via_protocol, nolt_protocol, keyboard_id\n"
               "(-1 when none), sideload, rows, cols, layers, encoder_count, layout_labels,\n"
               "layout_options, keys (row, col, layout_index, layout_option and geometry),\n"
               "encoders (encoder_idx, encoder_dir and geometry), keymap (layer -> row ->\n"
               "column: keycode or null), encoder_keymap (layer -> encoder -> [dir 0, dir 1]\n"
               "or null), macro_count, macro_memory (the macro buffer's size in bytes),\n"
               "macros (per macro, its actions in saved form: [\"text\", text],\n"
               "[\"tap\" | \"down\" | \"up\", keycode...], [\"delay\", ms]), the dynamic\n"
               "entries (tap_dance_count, combo_count, key_override_count, alt_repeat_key_count,\n"
               "supported_features, and tap_dance, combo, key_override, alt_repeat_key as a\n"
               "layout file saves them), settings (setting id as text -> value, for the ids\n"
               "the settings schema knows), lighting (qmk_rgblight, qmk_backlight, noltrgb\n"
               "flags and, per declared system, underglow {brightness, effect, effect_speed,\n"
               "hue, saturation}, backlight {brightness, effect}, noltrgb_state {version,\n"
               "maximum_brightness, supported_effects, mode, speed, hsv}) and exchanges\n"
               "(messages the load exchanged).";
    }
    void add_options(CLI::App &app) override { choice.add_options(app); }

    int run() override
    {
        NoltKeyboard &keyboard = choice.open();
        std::cout << keyboard_json(*keyboard.keyboard).dump(2) << "\n";
        keyboard.close();
        return 0;
    }

  private:
    KeyboardChoice choice;
};

} // namespace

std::unique_ptr<Command> make_dump_command()
{
    return std::make_unique<DumpCommand>();
}

} // namespace nolt::cli
