#include "core/protocol/dummy_keyboard.h"

#include "core/format.h"

#include <stdexcept>

namespace nolt
{

Bytes dummy_usb_send(HidDevice *, const Bytes &, int)
{
    throw std::runtime_error("usb_send - should not be called!");
}

DummyKeyboard::DummyKeyboard() : Keyboard(nullptr, dummy_usb_send) {}

void DummyKeyboard::reload_via_protocol() {}

void DummyKeyboard::reload_layers()
{
    layers = DUMMY_LAYERS;
}

void DummyKeyboard::reload_keymap()
{
    for (int layer = 0; layer < layers; ++layer) {
        for (const auto &[row, col] : rowcol)
            layout[{layer, row, col}] = "KC_NO";
        for (int idx : encoderpos) {
            encoder_layout[{layer, idx, 0}] = "KC_NO";
            encoder_layout[{layer, idx, 1}] = "KC_NO";
        }
    }
    if (layout_labels && !layout_labels->empty())
        layout_options = 0;
}

void DummyKeyboard::reload_macros_early()
{
    macro_count = DUMMY_MACRO_COUNT;
    macro_memory = DUMMY_MACRO_MEMORY;
}

void DummyKeyboard::reload_macros_late()
{
    macro.assign(static_cast<size_t>(macro_count), 0);
}

void DummyKeyboard::reload_persistent_rgb()
{
    set_lighting_systems(declared_lighting());
    // A new load starts from the fixed values again.
    underglow_brightness = underglow_effect = underglow_effect_speed = -1;
    backlight_brightness = backlight_effect = -1;
    rgb_mode = rgb_speed = -1;
    if (lighting_noltrgb) {
        rgb_version = 1;
        rgb_maximum_brightness = 128;
        rgb_supported_effects = {0, 1, 2, 3};
    }
}

// The fixed values on the first read; afterwards the edits made since, which
// live only here.
void DummyKeyboard::reload_rgb()
{
    if (lighting_qmk_rgblight && underglow_brightness == -1) {
        underglow_brightness = 128;
        underglow_effect = 1;
        underglow_effect_speed = 5;
        underglow_color = {32, 64};
    }
    if (lighting_qmk_backlight && backlight_brightness == -1) {
        backlight_brightness = 42;
        backlight_effect = 0;
    }
    if (lighting_noltrgb && rgb_mode == -1) {
        rgb_mode = 2;
        rgb_speed = 90;
        rgb_hsv = {16, 32, 64};
    }
}

// No device behind it: a lighting change lives in the image only.
void DummyKeyboard::send_lighting(const Bytes &, int) {}

void DummyKeyboard::set_key(int layer, int row, int col, const std::string &code)
{
    auto it = layout.find({layer, row, col});
    if (it == layout.end())
        throw std::runtime_error(format("no key at layer {}, row {}, column {}", layer, row, col));
    it->second = code;
}

void DummyKeyboard::set_encoder(int layer, int index, int direction, const std::string &code)
{
    auto it = encoder_layout.find({layer, index, direction});
    if (it == encoder_layout.end())
        throw std::runtime_error(
            format("no encoder at layer {}, index {}, direction {}", layer, index, direction));
    it->second = code;
}

void DummyKeyboard::set_layout_options(uint32_t options)
{
    if (layout_options == -1 || layout_options == static_cast<int64_t>(options))
        return;
    layout_options = options;
}

void DummyKeyboard::set_macro(const Bytes &data)
{
    if (data.size() > static_cast<size_t>(macro_memory))
        throw std::runtime_error(format("the macro is too big: got {} max {}", data.size(), macro_memory));
    macro = data;
}

void DummyKeyboard::reset() {}

Bytes DummyKeyboard::get_uid()
{
    return Bytes(8, 0);
}

int DummyKeyboard::get_unlock_status(int)
{
    return 1;
}

int DummyKeyboard::get_unlock_in_progress()
{
    return 0;
}

std::vector<std::pair<int, int>> DummyKeyboard::get_unlock_keys()
{
    return {};
}

void DummyKeyboard::unlock_start() {}

Bytes DummyKeyboard::unlock_poll()
{
    return {};
}

void DummyKeyboard::lock() {}

} // namespace nolt
