// KeyboardImage: what one keyboard holds that a user can change, as a plain
// value. The Keyboard keeps one, filled by loading and changed only by
// applying edits, so that what it shows is what the keyboard took.
#pragma once

#include "core/protocol/dynamic_entries.h"
#include "core/types.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace nolt
{

// (layer, row, column) of a key, or (layer, encoder, direction) of an encoder arrow.
using KeymapPosition = std::tuple<int, int, int>;

struct KeyboardImage {
    std::map<KeymapPosition, std::string> layout; // keycode strings
    std::map<KeymapPosition, std::string> encoder_layout;
    int64_t layout_options = -1; // the options word; -1: the keyboard has none

    // The macro buffer as last read or written; after a load exactly the
    // keyboard's macro count of macros, each followed by one 0x00.
    Bytes macro;

    std::vector<TapDanceEntry> tap_dance_entries;
    std::vector<ComboEntry> combo_entries;
    std::vector<KeyOverrideEntry> key_override_entries;
    std::vector<AltRepeatKeyEntry> alt_repeat_key_entries;

    // Supported qsids the schema knows and the keyboard returned.
    std::map<uint16_t, uint32_t> settings;

    // Lighting values of the declared systems; -1 where not read.
    int underglow_brightness = -1, underglow_effect = -1, underglow_effect_speed = -1;
    std::pair<int, int> underglow_color{0, 0}; // hue, saturation
    int backlight_brightness = -1, backlight_effect = -1;
    int rgb_mode = -1, rgb_speed = -1;
    std::tuple<int, int, int> rgb_hsv{0, 0, 0};

    bool operator==(const KeyboardImage &o) const;
    bool operator!=(const KeyboardImage &o) const { return !(*this == o); }
};

} // namespace nolt
