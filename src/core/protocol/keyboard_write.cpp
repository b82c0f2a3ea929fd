// Every write to a keyboard's configuration: Keyboard::apply and the named
// operations over it. The commands that change what a keyboard holds are
// built here and nowhere else.
#include "core/protocol/keyboard_comm.h"

#include "core/device/util.h"
#include "core/error.h"
#include "core/format.h"
#include "core/keycodes/keycode.h"
#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/protocol/settings.h"
#include "core/protocol/wire.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

namespace nolt
{
namespace
{

// Set entry attempts: tap dance and combos are retried, key overrides and alt
// repeat keys go out once.
constexpr int SET_RETRIES_RETRIED = 20;
constexpr int SET_RETRIES_ONCE = 1;

template <class... Ts> struct overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> overloaded(Ts...) -> overloaded<Ts...>;

// The number a keycode string is sent as. One that does not fit the 16 bits of
// the command is refused: its low bits would assign another keycode.
uint16_t wire_keycode(const KeycodeSet &keycodes, const std::string &code)
{
    const KeycodeValue value = keycodes.deserialize(code);
    if (value > KEYCODE_MAX)
        throw Error(ErrorKind::KeycodeTooWide, texts(code, format("0x{:X}", value)));
    return static_cast<uint16_t>(value);
}

// Lighting values travel as one byte; the effect id of NoltRGB as 16 bits.
uint8_t byte_value(int v, const char *what)
{
    if (v < 0 || v > 255)
        throw std::runtime_error(format("the {} {} is outside 0 to 255", what, v));
    return static_cast<uint8_t>(v);
}

const std::string &at_position(const std::map<KeymapPosition, std::string> &map, const KeymapPosition &pos,
                               bool encoder)
{
    auto it = map.find(pos);
    if (it == map.end()) {
        const auto [a, b, c] = pos;
        throw std::runtime_error(encoder ? format("no encoder at layer {}, index {}, direction {}", a, b, c)
                                         : format("no key at layer {}, row {}, column {}", a, b, c));
    }
    return it->second;
}

} // namespace

// --- the road ---

Edit Keyboard::apply(const Edit &edit)
{
    Edit inverse = inverse_of(edit);
    if (write(edit)) {
        // A copy: a listener may remove itself.
        const auto listeners = listeners_;
        for (const auto &[id, listener] : listeners)
            listener(edit, inverse, open_step_, step_text_);
    }
    return inverse;
}

Keyboard::Step::Step(Keyboard &keyboard, StepText text) : keyboard_(keyboard)
{
    if (keyboard_.step_depth_++ == 0) {
        keyboard_.open_step_ = keyboard_.next_step_++;
        keyboard_.step_text_ = std::move(text);
    }
}

Keyboard::Step::~Step()
{
    if (--keyboard_.step_depth_ == 0) {
        keyboard_.open_step_ = 0;
        keyboard_.step_text_ = {};
    }
}

int Keyboard::add_edit_listener(EditListener listener)
{
    const int id = next_listener_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void Keyboard::remove_edit_listener(int id)
{
    listeners_.erase(id);
}

bool Keyboard::needs_unlock(const Edit &edit) const
{
    if (!nolt::needs_unlock(edit))
        return false;
    // Nothing protected goes out for an edit that changes nothing.
    try {
        return std::visit(
            overloaded{
                [&](const KeyEdit &e) {
                    return at_position(image_.layout, {e.layer, e.row, e.col}, false) != e.code;
                },
                [&](const EncoderEdit &e) {
                    return at_position(image_.encoder_layout, {e.layer, e.index, e.direction}, true) !=
                           e.code;
                },
                [&](const TapDanceEdit &e) { return tap_dance_get(e.index) != e.entry; },
                [&](const ComboEdit &e) { return combo_get(e.index) != e.entry; },
                [&](const KeyOverrideEdit &e) { return key_override_get(e.index) != e.entry; },
                [&](const AltRepeatKeyEdit &e) { return alt_repeat_key_get(e.index) != e.entry; },
                // A buffer the keyboard cannot take is refused before anything is sent.
                [&](const MacroBufferEdit &e) {
                    const size_t memory = static_cast<size_t>(std::max(macro_memory, 0));
                    return e.data.size() < memory || (e.data.size() == memory && e.data.back() == 0);
                },
                [&](const auto &) { return true; },
            },
            edit);
    } catch (const std::runtime_error &) {
        return false; // applying it fails before anything is sent
    }
}

Edit Keyboard::inverse_of(const Edit &edit) const
{
    const KeyboardImage &m = image_;
    return std::visit(
        overloaded{
            [&](const KeyEdit &e) -> Edit {
                return KeyEdit{e.layer, e.row, e.col, at_position(m.layout, {e.layer, e.row, e.col}, false)};
            },
            [&](const EncoderEdit &e) -> Edit {
                return EncoderEdit{e.layer, e.index, e.direction,
                                   at_position(m.encoder_layout, {e.layer, e.index, e.direction}, true)};
            },
            [&](const LayoutOptionsEdit &e) -> Edit {
                return m.layout_options < 0 ? LayoutOptionsEdit{e.options}
                                            : LayoutOptionsEdit{static_cast<uint32_t>(m.layout_options)};
            },
            [&](const MacroBufferEdit &) -> Edit { return MacroBufferEdit{m.macro}; },
            [&](const TapDanceEdit &e) -> Edit {
                return TapDanceEdit{e.index, tap_dance_get(e.index)};
            },
            [&](const ComboEdit &e) -> Edit {
                return ComboEdit{e.index, combo_get(e.index)};
            },
            [&](const KeyOverrideEdit &e) -> Edit {
                return KeyOverrideEdit{e.index, key_override_get(e.index)};
            },
            [&](const AltRepeatKeyEdit &e) -> Edit {
                return AltRepeatKeyEdit{e.index, alt_repeat_key_get(e.index)};
            },
            [&](const SettingsEdit &e) -> Edit {
                // Only what the image knows can be put back.
                SettingsEdit back;
                for (const auto &[qsid, value] : e.values) {
                    (void)value;
                    auto it = m.settings.find(qsid);
                    if (it != m.settings.end())
                        back.values.emplace_back(qsid, it->second);
                }
                return back;
            },
            [&](const SettingsResetEdit &) -> Edit {
                return SettingsEdit{
                    std::vector<std::pair<uint16_t, uint32_t>>(m.settings.begin(), m.settings.end())};
            },
            [&](const LightingEdit &e) -> Edit {
                LightingEdit back{e.value, 0, 0, 0};
                switch (e.value) {
                case LightingValue::UnderglowBrightness:
                    back.a = m.underglow_brightness;
                    break;
                case LightingValue::UnderglowEffect:
                    back.a = m.underglow_effect;
                    break;
                case LightingValue::UnderglowEffectSpeed:
                    back.a = m.underglow_effect_speed;
                    break;
                case LightingValue::UnderglowColor:
                    back.a = m.underglow_color.first;
                    back.b = m.underglow_color.second;
                    back.c = m.underglow_brightness;
                    break;
                case LightingValue::BacklightBrightness:
                    back.a = m.backlight_brightness;
                    break;
                case LightingValue::BacklightEffect:
                    back.a = m.backlight_effect;
                    break;
                case LightingValue::RgbMode:
                    back.a = m.rgb_mode;
                    break;
                case LightingValue::RgbSpeed:
                    back.a = m.rgb_speed;
                    break;
                case LightingValue::RgbBrightness:
                    back.a = std::get<2>(m.rgb_hsv);
                    break;
                case LightingValue::RgbColor:
                    std::tie(back.a, back.b, back.c) = m.rgb_hsv;
                    break;
                }
                return back;
            },
        },
        edit);
}

namespace
{

// The write of one entry: skipped when unchanged; the image takes the entry
// only once the message went out.
template <typename Entry>
bool write_entry(std::vector<Entry> &entries, const Entry &current, int index, const Entry &entry,
                 const std::function<void()> &send_it)
{
    if (current == entry)
        return false;
    send_it();
    entries[static_cast<size_t>(index)] = entry;
    return true;
}

} // namespace

bool Keyboard::write(const Edit &edit)
{
    auto send_entry = [this](uint8_t op, int index, const Bytes &record, int retries) {
        Bytes req(4 + record.size());
        req[0] = CMD_VIA_NOLT_PREFIX;
        req[1] = CMD_NOLT_DYNAMIC_ENTRY_OP;
        req[2] = op;
        req[3] = static_cast<uint8_t>(index);
        std::copy(record.begin(), record.end(), req.begin() + 4);
        send(req, retries);
    };
    return std::visit(
        overloaded{
            [&](const KeyEdit &e) {
                if (at_position(image_.layout, {e.layer, e.row, e.col}, false) == e.code)
                    return false;
                Bytes req{CMD_VIA_SET_KEYCODE, static_cast<uint8_t>(e.layer), static_cast<uint8_t>(e.row),
                          static_cast<uint8_t>(e.col)};
                put_be16(req, wire_keycode(keycodes(), e.code));
                send(req);
                image_.layout[{e.layer, e.row, e.col}] = e.code;
                return true;
            },
            [&](const EncoderEdit &e) {
                if (at_position(image_.encoder_layout, {e.layer, e.index, e.direction}, true) == e.code)
                    return false;
                Bytes req{CMD_VIA_NOLT_PREFIX, CMD_NOLT_SET_ENCODER, static_cast<uint8_t>(e.layer),
                          static_cast<uint8_t>(e.index), static_cast<uint8_t>(e.direction)};
                put_be16(req, wire_keycode(keycodes(), e.code));
                send(req);
                image_.encoder_layout[{e.layer, e.index, e.direction}] = e.code;
                return true;
            },
            [&](const LayoutOptionsEdit &e) {
                if (image_.layout_options == -1 || image_.layout_options == static_cast<int64_t>(e.options))
                    return false;
                Bytes req{CMD_VIA_SET_KEYBOARD_VALUE, VIA_LAYOUT_OPTIONS};
                put_be32(req, e.options);
                send(req);
                // Stored once sent, so that a failed write can be repeated.
                image_.layout_options = e.options;
                return true;
            },
            [&](const MacroBufferEdit &e) {
                const Bytes &data = e.data;
                const size_t memory = static_cast<size_t>(std::max(macro_memory, 0));
                if (data.size() > memory)
                    throw Error(ErrorKind::MacroTooBig, texts(data.size(), macro_memory));
                // Firmware plays no macro while the buffer's last byte is not 0.
                if (data.size() == memory && !data.empty() && data.back() != 0)
                    throw Error(ErrorKind::MacroBufferEnd,
                                texts(data.size(), format("0x{:02X}", data.back())));
                if (data.empty())
                    return false;
                std::vector<std::pair<size_t, Bytes>> pieces;
                size_t offset = 0;
                for (Bytes &piece : chunks(data, BUFFER_FETCH_CHUNK)) {
                    const size_t len = piece.size();
                    pieces.emplace_back(offset, std::move(piece));
                    offset += len;
                }
                // What lay beyond the written part before (a factory buffer of garbage, an
                // earlier write cut short) may end in anything: its last byte is made 0.
                if (offset < memory)
                    pieces.emplace_back(memory - 1, Bytes{0});
                for (const auto &[at, piece] : pieces) {
                    Bytes req{CMD_VIA_MACRO_SET_BUFFER};
                    put_be16(req, static_cast<uint32_t>(at));
                    req.push_back(static_cast<uint8_t>(piece.size()));
                    req.insert(req.end(), piece.begin(), piece.end());
                    send(req);
                }
                // Only now: a write that failed part way leaves the image as it was.
                image_.macro = data;
                return true;
            },
            [&](const TapDanceEdit &e) {
                return write_entry(image_.tap_dance_entries, tap_dance_get(e.index), e.index, e.entry, [&] {
                    send_entry(DYNAMIC_NOLT_TAP_DANCE_SET, e.index, e.entry.serialize(keycodes()),
                               SET_RETRIES_RETRIED);
                });
            },
            [&](const ComboEdit &e) {
                return write_entry(image_.combo_entries, combo_get(e.index), e.index, e.entry, [&] {
                    send_entry(DYNAMIC_NOLT_COMBO_SET, e.index, e.entry.serialize(keycodes()),
                               SET_RETRIES_RETRIED);
                });
            },
            [&](const KeyOverrideEdit &e) {
                return write_entry(image_.key_override_entries, key_override_get(e.index), e.index, e.entry,
                                   [&] {
                                       send_entry(DYNAMIC_NOLT_KEY_OVERRIDE_SET, e.index,
                                                  e.entry.serialize(keycodes()), SET_RETRIES_ONCE);
                                   });
            },
            [&](const AltRepeatKeyEdit &e) {
                return write_entry(image_.alt_repeat_key_entries, alt_repeat_key_get(e.index), e.index,
                                   e.entry, [&] {
                                       send_entry(DYNAMIC_NOLT_ALT_REPEAT_KEY_SET, e.index,
                                                  e.entry.serialize(keycodes()), SET_RETRIES_ONCE);
                                   });
            },
            [&](const SettingsEdit &e) {
                for (const auto &[qsid, value] : e.values) {
                    const Bytes encoded = settings_schema()->qsid_serialize(qsid, value);
                    Bytes req{CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_SET};
                    put_le16(req, qsid);
                    req.insert(req.end(), encoded.begin(), encoded.end());
                    const Bytes reply = send(req);
                    // Stored once the message went out: a failed send leaves the image as the keyboard is.
                    image_.settings[qsid] = value;
                    last_settings_status_ = reply.empty() ? -1 : reply[0];
                }
                return !e.values.empty();
            },
            [&](const SettingsResetEdit &) {
                send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_RESET}, 1);
                // The defaults are the firmware's: the image learns them by reading.
                reload_settings();
                return true;
            },
            [&](const LightingEdit &e) { return write_lighting(e); },
        },
        edit);
}

bool Keyboard::write_lighting(const LightingEdit &e)
{
    KeyboardImage &m = image_;
    // One byte-sized value: checked, sent, then kept in the image.
    auto one = [&](int &field, int value, uint8_t id, const char *what, int retries) {
        const uint8_t v = byte_value(value, what);
        send_lighting({CMD_VIA_LIGHTING_SET_VALUE, id, v}, retries);
        field = value;
    };
    // NoltRGB takes mode, speed and colour in one message.
    auto noltrgb = [&](int mode, int speed, std::tuple<int, int, int> hsv) {
        if (mode < 0 || mode > 0xFFFF)
            throw std::runtime_error(format("the RGB effect {} is outside 0 to 65535", mode));
        Bytes req{CMD_VIA_LIGHTING_SET_VALUE, NOLTRGB_SET_MODE};
        put_le16(req, static_cast<uint32_t>(mode));
        req.push_back(byte_value(speed, "RGB speed"));
        req.push_back(byte_value(std::get<0>(hsv), "RGB hue"));
        req.push_back(byte_value(std::get<1>(hsv), "RGB saturation"));
        req.push_back(byte_value(std::get<2>(hsv), "RGB brightness"));
        send_lighting(req, 1);
        m.rgb_mode = mode;
        m.rgb_speed = speed;
        m.rgb_hsv = hsv;
    };
    switch (e.value) {
    case LightingValue::UnderglowBrightness:
        one(m.underglow_brightness, e.a, QMK_RGBLIGHT_BRIGHTNESS, "underglow brightness", 20);
        break;
    case LightingValue::UnderglowEffect:
        one(m.underglow_effect, e.a, QMK_RGBLIGHT_EFFECT, "underglow effect", 20);
        break;
    case LightingValue::UnderglowEffectSpeed:
        one(m.underglow_effect_speed, e.a, QMK_RGBLIGHT_EFFECT_SPEED, "underglow effect speed", 20);
        break;
    case LightingValue::UnderglowColor: {
        const uint8_t hb = byte_value(e.a, "underglow hue"), sb = byte_value(e.b, "underglow saturation");
        byte_value(e.c, "underglow brightness");
        one(m.underglow_brightness, e.c, QMK_RGBLIGHT_BRIGHTNESS, "underglow brightness", 20);
        send_lighting({CMD_VIA_LIGHTING_SET_VALUE, QMK_RGBLIGHT_COLOR, hb, sb}, 1);
        m.underglow_color = {e.a, e.b};
        break;
    }
    case LightingValue::BacklightBrightness:
        one(m.backlight_brightness, e.a, QMK_BACKLIGHT_BRIGHTNESS, "backlight brightness", 1);
        break;
    case LightingValue::BacklightEffect:
        one(m.backlight_effect, e.a, QMK_BACKLIGHT_EFFECT, "backlight effect", 1);
        break;
    case LightingValue::RgbMode:
        if (e.a < 0 || e.a > 0xFFFF)
            throw std::runtime_error(format("the RGB effect {} is outside 0 to 65535", e.a));
        noltrgb(e.a, m.rgb_speed, m.rgb_hsv);
        break;
    case LightingValue::RgbSpeed:
        byte_value(e.a, "RGB speed");
        noltrgb(m.rgb_mode, e.a, m.rgb_hsv);
        break;
    case LightingValue::RgbBrightness:
        byte_value(e.a, "RGB brightness");
        noltrgb(m.rgb_mode, m.rgb_speed, {std::get<0>(m.rgb_hsv), std::get<1>(m.rgb_hsv), e.a});
        break;
    case LightingValue::RgbColor:
        byte_value(e.a, "RGB hue");
        byte_value(e.b, "RGB saturation");
        byte_value(e.c, "RGB brightness");
        noltrgb(m.rgb_mode, m.rgb_speed, {e.a, e.b, e.c});
        break;
    }
    return true;
}

void ProtocolLighting::send_lighting(const Bytes &msg, int retries)
{
    send(msg, retries);
}

void Keyboard::save_rgb()
{
    send({CMD_VIA_LIGHTING_SAVE});
}

// --- the named operations ---

void Keyboard::set_key(int layer, int row, int col, const std::string &code)
{
    apply(KeyEdit{layer, row, col, code});
}

void Keyboard::set_encoder(int layer, int index, int direction, const std::string &code)
{
    apply(EncoderEdit{layer, index, direction, code});
}

void Keyboard::set_layout_options(uint32_t options)
{
    apply(LayoutOptionsEdit{options});
}

void Keyboard::set_macro(const Bytes &data)
{
    apply(MacroBufferEdit{data});
}

void Keyboard::tap_dance_set(int index, const TapDanceEntry &entry)
{
    apply(TapDanceEdit{index, entry});
}

void Keyboard::combo_set(int index, const ComboEntry &entry)
{
    apply(ComboEdit{index, entry});
}

void Keyboard::key_override_set(int index, const KeyOverrideEntry &entry)
{
    apply(KeyOverrideEdit{index, entry});
}

void Keyboard::alt_repeat_key_set(int index, const AltRepeatKeyEntry &entry)
{
    apply(AltRepeatKeyEdit{index, entry});
}

int Keyboard::qmk_settings_set(uint16_t qsid, uint32_t value)
{
    last_settings_status_ = -1;
    apply(SettingsEdit{{{qsid, value}}});
    return last_settings_status_;
}

void Keyboard::qmk_settings_reset()
{
    apply(SettingsResetEdit{});
}

void Keyboard::set_qmk_rgblight_brightness(int value)
{
    apply(LightingEdit{LightingValue::UnderglowBrightness, value});
}

void Keyboard::set_qmk_rgblight_effect(int index)
{
    apply(LightingEdit{LightingValue::UnderglowEffect, index});
}

void Keyboard::set_qmk_rgblight_effect_speed(int value)
{
    apply(LightingEdit{LightingValue::UnderglowEffectSpeed, value});
}

void Keyboard::set_qmk_rgblight_color(int h, int s, int v)
{
    apply(LightingEdit{LightingValue::UnderglowColor, h, s, v});
}

void Keyboard::set_qmk_backlight_brightness(int value)
{
    apply(LightingEdit{LightingValue::BacklightBrightness, value});
}

void Keyboard::set_qmk_backlight_effect(int value)
{
    apply(LightingEdit{LightingValue::BacklightEffect, value});
}

void Keyboard::set_noltrgb_mode(int id)
{
    apply(LightingEdit{LightingValue::RgbMode, id});
}

void Keyboard::set_noltrgb_speed(int value)
{
    apply(LightingEdit{LightingValue::RgbSpeed, value});
}

void Keyboard::set_noltrgb_brightness(int value)
{
    apply(LightingEdit{LightingValue::RgbBrightness, value});
}

void Keyboard::set_noltrgb_color(int h, int s, int v)
{
    apply(LightingEdit{LightingValue::RgbColor, h, s, v});
}

// --- restores of saved forms ---

void Keyboard::restore_macros(const Json &value)
{
    const std::optional<MacroRestorePlan> plan = plan_macro_restore(value);
    if (!plan)
        return;
    if (!plan->fits)
        throw Error(ErrorKind::MacrosDoNotFit, texts(plan->first_beyond, plan->data.size(), macro_memory));
    for (const auto &[index, count] : plan->delays_left_out)
        log::warning(
            format("restoring macros: delays left out of M{} ({}): this keyboard cannot wait inside a "
                   "macro",
                   index, count));
    for (const MacroActionRefused &e : plan->kept)
        log::warning(format("restoring macros: M{} is kept as the keyboard holds it: {}", e.macro, e.what()));
    if (plan->data != image_.macro)
        set_macro(plan->data);
}

void Keyboard::restore_tap_dance(const Json &list)
{
    const auto entries = check_tap_dance(list);
    for (size_t i = 0; i < entries.size(); ++i)
        tap_dance_set(static_cast<int>(i), entries[i]);
}

void Keyboard::restore_combo(const Json &list)
{
    const auto entries = check_combo(list);
    for (size_t i = 0; i < entries.size(); ++i)
        combo_set(static_cast<int>(i), entries[i]);
}

void Keyboard::restore_key_override(const Json &list)
{
    const auto entries = check_key_override(list);
    for (size_t i = 0; i < entries.size(); ++i)
        key_override_set(static_cast<int>(i), entries[i]);
}

void Keyboard::restore_alt_repeat_key(const Json &list)
{
    const auto entries = check_alt_repeat_key(list);
    for (size_t i = 0; i < entries.size(); ++i)
        alt_repeat_key_set(static_cast<int>(i), entries[i]);
}

void Keyboard::restore_settings(const Json &saved)
{
    for (const auto &[qsid, value] : check_settings(saved))
        qmk_settings_set(qsid, value);
}

} // namespace nolt
