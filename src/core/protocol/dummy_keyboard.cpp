#include "core/protocol/dummy_keyboard.h"

#include "core/error.h"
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
            image_.layout[{layer, row, col}] = "KC_NO";
        for (int idx : encoderpos) {
            image_.encoder_layout[{layer, idx, 0}] = "KC_NO";
            image_.encoder_layout[{layer, idx, 1}] = "KC_NO";
        }
    }
    if (layout_labels && !layout_labels->empty())
        image_.layout_options = 0;
}

void DummyKeyboard::reload_macros_early()
{
    macro_count = DUMMY_MACRO_COUNT;
    macro_memory = DUMMY_MACRO_MEMORY;
}

void DummyKeyboard::reload_macros_late()
{
    image_.macro.assign(static_cast<size_t>(macro_count), 0);
}

void DummyKeyboard::reload_persistent_rgb()
{
    set_lighting_systems(declared_lighting());
    // A new load starts from the fixed values again.
    image_.underglow_brightness = image_.underglow_effect = image_.underglow_effect_speed = -1;
    image_.backlight_brightness = image_.backlight_effect = -1;
    image_.rgb_mode = image_.rgb_speed = -1;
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
    if (lighting_qmk_rgblight && image_.underglow_brightness == -1) {
        image_.underglow_brightness = 128;
        image_.underglow_effect = 1;
        image_.underglow_effect_speed = 5;
        image_.underglow_color = {32, 64};
    }
    if (lighting_qmk_backlight && image_.backlight_brightness == -1) {
        image_.backlight_brightness = 42;
        image_.backlight_effect = 0;
    }
    if (lighting_noltrgb && image_.rgb_mode == -1) {
        image_.rgb_mode = 2;
        image_.rgb_speed = 90;
        image_.rgb_hsv = {16, 32, 64};
    }
}

// No device behind it: a lighting change lives in the image only.
void DummyKeyboard::send_lighting(const Bytes &, int) {}

bool DummyKeyboard::write(const Edit &edit)
{
    if (auto *e = std::get_if<KeyEdit>(&edit)) {
        auto it = image_.layout.find({e->layer, e->row, e->col});
        if (it == image_.layout.end())
            throw std::runtime_error(
                format("no key at layer {}, row {}, column {}", e->layer, e->row, e->col));
        const bool changed = it->second != e->code;
        it->second = e->code;
        return changed;
    }
    if (auto *e = std::get_if<EncoderEdit>(&edit)) {
        auto it = image_.encoder_layout.find({e->layer, e->index, e->direction});
        if (it == image_.encoder_layout.end())
            throw std::runtime_error(
                format("no encoder at layer {}, index {}, direction {}", e->layer, e->index, e->direction));
        const bool changed = it->second != e->code;
        it->second = e->code;
        return changed;
    }
    if (auto *e = std::get_if<LayoutOptionsEdit>(&edit)) {
        if (image_.layout_options == -1 || image_.layout_options == static_cast<int64_t>(e->options))
            return false;
        image_.layout_options = e->options;
        return true;
    }
    if (auto *e = std::get_if<MacroBufferEdit>(&edit)) {
        if (e->data.size() > static_cast<size_t>(macro_memory))
            throw Error(ErrorKind::MacroTooBig, texts(e->data.size(), macro_memory));
        const bool changed = image_.macro != e->data;
        image_.macro = e->data;
        return changed;
    }
    return Keyboard::write(edit);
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
