#include "core/protocol/edit.h"

#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_image.h"

namespace nolt
{
namespace
{

bool is_boot(const std::string &code)
{
    return code == RESET_KEYCODE;
}

} // namespace

bool needs_unlock(const Edit &edit)
{
    if (auto *e = std::get_if<KeyEdit>(&edit))
        return is_boot(e->code);
    if (auto *e = std::get_if<EncoderEdit>(&edit))
        return is_boot(e->code);
    if (auto *e = std::get_if<MacroBufferEdit>(&edit))
        return !e->data.empty();
    if (auto *e = std::get_if<TapDanceEdit>(&edit)) {
        for (const std::string *code : e->entry.keycodes())
            if (is_boot(*code))
                return true;
        return false;
    }
    // A combo's keys only start it; what it sends is its output.
    if (auto *e = std::get_if<ComboEdit>(&edit))
        return is_boot(e->entry.output);
    if (auto *e = std::get_if<KeyOverrideEdit>(&edit))
        return is_boot(e->entry.replacement);
    if (auto *e = std::get_if<AltRepeatKeyEdit>(&edit))
        return is_boot(e->entry.keycode) || is_boot(e->entry.alt_keycode);
    return false;
}

bool operator==(const KeyEdit &a, const KeyEdit &b)
{
    return a.layer == b.layer && a.row == b.row && a.col == b.col && a.code == b.code;
}

bool operator==(const EncoderEdit &a, const EncoderEdit &b)
{
    return a.layer == b.layer && a.index == b.index && a.direction == b.direction && a.code == b.code;
}

bool operator==(const LayoutOptionsEdit &a, const LayoutOptionsEdit &b)
{
    return a.options == b.options;
}

bool operator==(const MacroBufferEdit &a, const MacroBufferEdit &b)
{
    return a.data == b.data;
}

bool operator==(const TapDanceEdit &a, const TapDanceEdit &b)
{
    return a.index == b.index && a.entry == b.entry;
}

bool operator==(const ComboEdit &a, const ComboEdit &b)
{
    return a.index == b.index && a.entry == b.entry;
}

bool operator==(const KeyOverrideEdit &a, const KeyOverrideEdit &b)
{
    return a.index == b.index && a.entry == b.entry;
}

bool operator==(const AltRepeatKeyEdit &a, const AltRepeatKeyEdit &b)
{
    return a.index == b.index && a.entry == b.entry;
}

bool operator==(const SettingsEdit &a, const SettingsEdit &b)
{
    return a.values == b.values;
}

bool operator==(const SettingsResetEdit &, const SettingsResetEdit &)
{
    return true;
}

bool operator==(const LightingEdit &a, const LightingEdit &b)
{
    return a.value == b.value && a.a == b.a && a.b == b.b && a.c == b.c;
}

std::string StepText::english() const
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < templ.size(); ++i) {
        if (templ.compare(i, 2, "{}") == 0 && next < values.size()) {
            out += values[next++];
            ++i;
        } else {
            out += templ[i];
        }
    }
    return out;
}

bool KeyboardImage::operator==(const KeyboardImage &o) const
{
    return layout == o.layout && encoder_layout == o.encoder_layout && layout_options == o.layout_options &&
           macro == o.macro && tap_dance_entries == o.tap_dance_entries && combo_entries == o.combo_entries &&
           key_override_entries == o.key_override_entries &&
           alt_repeat_key_entries == o.alt_repeat_key_entries && settings == o.settings &&
           underglow_brightness == o.underglow_brightness && underglow_effect == o.underglow_effect &&
           underglow_effect_speed == o.underglow_effect_speed && underglow_color == o.underglow_color &&
           backlight_brightness == o.backlight_brightness && backlight_effect == o.backlight_effect &&
           rgb_mode == o.rgb_mode && rgb_speed == o.rgb_speed && rgb_hsv == o.rgb_hsv;
}

} // namespace nolt
