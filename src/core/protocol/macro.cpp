#include "core/protocol/macro.h"
#include "core/protocol/macro_split.h"

#include "core/device/util.h"
#include "core/error.h"
#include "core/format.h"
#include "core/json_parse.h"
#include "core/keycodes/keycode.h"
#include "core/keycodes/qmk_names.h"
#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/protocol/wire.h"

#include <algorithm>
#include <limits>

namespace nolt
{
namespace
{

// Two-byte keycodes whose low byte is 0 are sent as 0xFF00 | high byte, so that
// no record holds a 0x00; values above 0xFF00 read back the other way round.
uint32_t zero_low_byte_encode(uint32_t value)
{
    return (value & 0xFF) == 0 ? 0xFF00 | (value >> 8) : value;
}

uint32_t zero_low_byte_decode(uint32_t value)
{
    return value > 0xFF00 ? (value & 0xFF) << 8 : value;
}

// Whether `s` is well-formed UTF-8 (no overlong forms, surrogates or code
// points past U+10FFFF).
bool is_utf8(const std::string &s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<uint8_t>(s[i]);
        size_t len = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<uint8_t>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// A text record's bytes as text. Text is written as UTF-8, so bytes that form
// UTF-8 read back as the characters they were; anything else reads one
// character per byte, the character's code being the byte.
std::string text_from_bytes(const std::string &bytes)
{
    if (is_utf8(bytes))
        return bytes;
    std::string out;
    for (char ch : bytes) {
        const auto byte = static_cast<uint8_t>(ch);
        if (byte < 0x80) {
            out.push_back(ch);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return out;
}

// What decoding collects before it becomes actions.
struct Item {
    enum Kind { Text, Keys, Delay } kind;
    std::string text; // the record's bytes
    uint8_t code = 0; // SS_TAP_CODE, SS_DOWN_CODE or SS_UP_CODE
    std::vector<uint32_t> keys;
    int64_t delay = 0;
};

void add_text(std::vector<Item> &items, uint8_t byte)
{
    if (items.empty() || items.back().kind != Item::Text)
        items.push_back({Item::Text, {}, 0, {}, 0});
    items.back().text.push_back(static_cast<char>(byte));
}

void add_key(std::vector<Item> &items, uint8_t code, uint32_t keycode)
{
    if (items.empty() || items.back().kind != Item::Keys || items.back().code != code)
        items.push_back({Item::Keys, {}, code, {}, 0});
    items.back().keys.push_back(keycode);
}

MacroActions to_actions(const std::vector<Item> &items, const KeycodeSet &set)
{
    MacroActions out;
    for (const Item &item : items) {
        switch (item.kind) {
        case Item::Text:
            out.push_back(std::make_shared<ActionText>(text_from_bytes(item.text)));
            break;
        case Item::Delay:
            out.push_back(std::make_shared<ActionDelay>(item.delay));
            break;
        case Item::Keys: {
            std::vector<std::string> names;
            for (uint32_t k : item.keys)
                names.push_back(set.serialize(k));
            if (item.code == SS_TAP_CODE)
                out.push_back(std::make_shared<ActionTap>(names));
            else if (item.code == SS_DOWN_CODE)
                out.push_back(std::make_shared<ActionDown>(names));
            else
                out.push_back(std::make_shared<ActionUp>(names));
            break;
        }
        }
    }
    return out;
}

// The UTF-8 character that starts at `at` (its lead byte and the continuation
// bytes after it).
std::string first_character(const std::string &text, size_t at)
{
    size_t end = at + 1;
    while (end < text.size() && end - at < 4 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80)
        ++end;
    return text.substr(at, end - at);
}

// "U+00E9" for the UTF-8 character `ch`.
std::string code_point_name(const std::string &ch)
{
    const auto lead = static_cast<uint8_t>(ch[0]);
    uint32_t cp = lead < 0xE0 ? lead & 0x1F : lead < 0xF0 ? lead & 0x0F : lead & 0x07;
    for (size_t i = 1; i < ch.size(); ++i)
        cp = cp << 6 | (static_cast<uint8_t>(ch[i]) & 0x3F);
    return "U+" + hex(cp, 4);
}

// The modifier keycodes of a basic key wrapped in modifiers (LCTL(KC_A) is
// 0x0104: bits 8 to 11 are Control, Shift, Alt and GUI, bit 12 makes them the
// right-hand ones, the low byte is the key); none for any other keycode.
std::vector<uint8_t> wrapping_modifiers(uint32_t value)
{
    if (value < 0x0100 || value > 0x1FFF || (value & 0xFF) == 0 || (value & 0x0F00) == 0)
        return {};
    const uint8_t first = (value & 0x1000) ? 0xE4 : 0xE0; // KC_RCTL or KC_LCTL
    std::vector<uint8_t> mods;
    for (uint8_t bit = 0; bit < 4; ++bit)
        if (value & (0x100u << bit))
            mods.push_back(static_cast<uint8_t>(first + bit));
    return mods;
}

std::string quoted(const std::string &s)
{
    return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

std::vector<Bytes> split_macros(const Bytes &data, int count)
{
    std::vector<Bytes> pieces(1);
    for (uint8_t b : data) {
        if (b == 0)
            pieces.emplace_back();
        else
            pieces.back().push_back(b);
    }
    const size_t n = static_cast<size_t>(std::max(count, 0));
    pieces.resize(std::max(pieces.size(), n));
    pieces.resize(n);
    return pieces;
}

// --- refusals ---

std::string MacroMessage::text() const
{
    return args.empty() ? tmpl : format_list(tmpl, args);
}

MacroActionRefused::MacroActionRefused(MacroMessage r, std::string t, int a, int m, bool u)
    : std::runtime_error(text(r, t, a, m)), reason(std::move(r)), tag(std::move(t)), action(a), macro(m),
      unplayable(u)
{
}

std::string MacroActionRefused::frame() const
{
    if (macro >= 0 && action >= 0)
        return "macro M{}, action {} ({}): {}";
    if (action >= 0)
        return "action {} ({}): {}";
    return "{} action: {}";
}

std::vector<std::string> MacroActionRefused::frame_args() const
{
    if (macro >= 0 && action >= 0)
        return {std::to_string(macro), std::to_string(action), tag};
    if (action >= 0)
        return {std::to_string(action), tag};
    return {tag};
}

std::string MacroActionRefused::text(const MacroMessage &reason, const std::string &tag, int action,
                                     int macro)
{
    if (macro >= 0 && action >= 0)
        return format("macro M{}, action {} ({}): {}", macro, action, tag, reason.text());
    if (action >= 0)
        return format("action {} ({}): {}", action, tag, reason.text());
    return format("{} action: {}", tag, reason.text());
}

// --- actions ---

Bytes BasicAction::serialize(int64_t, const KeycodeSet &) const
{
    throw std::runtime_error(format("{} cannot be written into a macro", repr()));
}

Json BasicAction::save() const
{
    return Json::array({tag()});
}

void BasicAction::check_tag(const Json &form) const
{
    std::string found = "none";
    if (form.is_array() && !form.empty())
        found = form[0].is_string() ? form[0].get<std::string>() : form[0].dump();
    if (!form.is_array() || form.empty() || !form[0].is_string() || found != tag())
        throw Error(ErrorKind::MacroElementTag, texts(repr(), tag(), found));
}

void BasicAction::restore(const Json &form)
{
    check_tag(form);
}

Bytes ActionText::serialize(int64_t protocol, const KeycodeSet &) const
{
    if (text.find('\0') != std::string::npos)
        throw MacroActionRefused({"the text holds the character with code 0, which would end the macro", {}},
                                 tag());
    // Firmware without the Nolt extension types text through a table of the
    // 128 ASCII characters: any other byte would tap whatever lies past it.
    if (protocol < 0) {
        const auto at = std::find_if(text.begin(), text.end(), [](char c) { return uint8_t(c) >= 0x80; });
        if (at != text.end()) {
            const std::string ch = first_character(text, static_cast<size_t>(at - text.begin()));
            throw MacroActionRefused({"\"{}\" ({}) is not an ASCII character: this keyboard can only type "
                                      "ASCII text",
                                      {ch, code_point_name(ch)}},
                                     tag(), -1, -1, true);
        }
    }
    return to_bytes(text);
}

Json ActionText::save() const
{
    return Json::array({tag(), text});
}

void ActionText::restore(const Json &form)
{
    check_tag(form);
    if (form.size() < 2 || !form[1].is_string())
        throw Error(ErrorKind::MacroElementText,
                    texts(repr(), form.size() < 2 ? std::string("nothing") : form[1].dump()));
    text = form[1].get<std::string>();
}

bool ActionText::equals(const BasicAction &other) const
{
    auto *o = dynamic_cast<const ActionText *>(&other);
    return o && tag() == o->tag() && text == o->text;
}

std::string ActionText::repr() const
{
    return format("ActionText({})", quoted(text));
}

uint8_t ActionSequence::serialize_prefix(uint32_t) const
{
    throw std::runtime_error("ActionSequence.serialize_prefix is not implemented");
}

uint8_t ActionDown::serialize_prefix(uint32_t keycode) const
{
    return keycode >= 256 ? NOLT_MACRO_EXT_DOWN : SS_DOWN_CODE;
}

uint8_t ActionUp::serialize_prefix(uint32_t keycode) const
{
    return keycode >= 256 ? NOLT_MACRO_EXT_UP : SS_UP_CODE;
}

uint8_t ActionTap::serialize_prefix(uint32_t keycode) const
{
    return keycode >= 256 ? NOLT_MACRO_EXT_TAP : SS_TAP_CODE;
}

Bytes ActionSequence::serialize(int64_t protocol, const KeycodeSet &set) const
{
    Bytes out;
    const uint8_t code = serialize_prefix(1); // this action's one-byte record code
    auto record = [&](uint8_t record_code, uint8_t keycode) {
        if (protocol >= NOLT_PROTOCOL_ADVANCED_MACROS)
            out.push_back(SS_QMK_PREFIX);
        out.push_back(record_code);
        out.push_back(keycode);
    };
    for (const std::string &name : sequence) {
        const KeycodeValue value = set.deserialize(name);
        // 0 would end the macro; above 0xFF00 the value reads back as another
        // keycode (the zero-low-byte rule), above 0xFFFF it does not fit.
        if (value == 0)
            throw MacroActionRefused({"{} is not a key a macro can press", {name}}, tag());
        if (value > 0xFF00)
            throw MacroActionRefused(
                {"the keycode {} ({}) cannot be written into a macro", {name, format("0x{:X}", value)}},
                tag());
        if (value < 256) {
            record(code, static_cast<uint8_t>(value));
            continue;
        }
        if (protocol >= NOLT_PROTOCOL_EXT_MACROS) {
            out.push_back(SS_QMK_PREFIX);
            out.push_back(serialize_prefix(value));
            put_le16(out, zero_low_byte_encode(value));
            continue;
        }
        // Older firmware plays one-byte keycodes only: a basic key wrapped in
        // modifiers becomes the modifiers' presses around the key, which it plays.
        const std::vector<uint8_t> mods = wrapping_modifiers(value);
        if (mods.empty())
            throw MacroActionRefused({"this keyboard can play only basic keys, alone or with modifiers, in a "
                                      "macro: {} is neither",
                                      {name}},
                                     tag(), -1, -1, true);
        const auto key = static_cast<uint8_t>(value & 0xFF);
        if (code != SS_UP_CODE)
            for (uint8_t mod : mods)
                record(SS_DOWN_CODE, mod);
        record(code, key);
        if (code != SS_DOWN_CODE)
            for (auto it = mods.rbegin(); it != mods.rend(); ++it)
                record(SS_UP_CODE, *it);
    }
    return out;
}

Json ActionSequence::save() const
{
    Json out = Json::array({tag()});
    for (const std::string &name : sequence)
        out.push_back(name);
    return out;
}

void ActionSequence::restore(const Json &form)
{
    check_tag(form);
    for (size_t i = 1; i < form.size(); ++i)
        if (!form[i].is_string())
            throw Error(ErrorKind::MacroElementKeycode, texts(repr(), i, form[i].dump()));
    // QMK's current names are kept as the program's own, which every copy reads.
    for (size_t i = 1; i < form.size(); ++i)
        sequence.push_back(own_keycode_name(form[i].get<std::string>()));
}

bool ActionSequence::equals(const BasicAction &other) const
{
    auto *o = dynamic_cast<const ActionSequence *>(&other);
    return o && tag() == o->tag() && sequence == o->sequence;
}

std::string ActionSequence::repr() const
{
    std::string name = tag() == "down"  ? "ActionDown"
                       : tag() == "up"  ? "ActionUp"
                       : tag() == "tap" ? "ActionTap"
                                        : "ActionSequence";
    return format("{}({})", name, Json(sequence).dump(-1, ' ', false, Json::error_handler_t::replace));
}

Bytes ActionDelay::serialize(int64_t protocol, const KeycodeSet &) const
{
    if (protocol < NOLT_PROTOCOL_ADVANCED_MACROS)
        throw std::runtime_error("ActionDelay can only be used with nolt_protocol>=2");
    if (delay < 0)
        throw MacroActionRefused({"a delay of {} ms is negative", {std::to_string(delay)}}, tag());
    if (delay > MACRO_MAX_DELAY_MS)
        throw MacroActionRefused({"a delay of {} ms is longer than the {} ms a macro can wait",
                                  {std::to_string(delay), std::to_string(MACRO_MAX_DELAY_MS)}},
                                 tag());
    return {SS_QMK_PREFIX, SS_DELAY_CODE, static_cast<uint8_t>(delay % 255 + 1),
            static_cast<uint8_t>(delay / 255 + 1)};
}

Json ActionDelay::save() const
{
    return Json::array({tag(), delay});
}

void ActionDelay::restore(const Json &form)
{
    check_tag(form);
    if (form.size() < 2 || !form[1].is_number_integer() ||
        (form[1].is_number_unsigned() &&
         form[1].get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max())))
        throw Error(ErrorKind::MacroElementDelay,
                    texts(repr(), form.size() < 2 ? std::string("nothing") : form[1].dump()));
    delay = form[1].get<int64_t>();
}

bool ActionDelay::equals(const BasicAction &other) const
{
    auto *o = dynamic_cast<const ActionDelay *>(&other);
    return o && delay == o->delay;
}

std::string ActionDelay::repr() const
{
    return format("ActionDelay({})", delay);
}

ActionPtr tag_to_action(const std::string &tag)
{
    if (tag == "down")
        return std::make_shared<ActionDown>();
    if (tag == "up")
        return std::make_shared<ActionUp>();
    if (tag == "tap")
        return std::make_shared<ActionTap>();
    if (tag == "text")
        return std::make_shared<ActionText>();
    if (tag == "delay")
        return std::make_shared<ActionDelay>();
    return nullptr;
}

bool macro_actions_equal(const MacroActions &a, const MacroActions &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i] || !b[i] || !a[i]->equals(*b[i]))
            return false;
    return true;
}

Json save_macro_actions(const MacroActions &actions)
{
    Json out = Json::array();
    for (const ActionPtr &a : actions)
        out.push_back(a->save());
    return out;
}

// --- the macro buffer ---

void ProtocolMacro::reload_macros_early()
{
    const Bytes count = send({CMD_VIA_MACRO_GET_COUNT});
    macro_count = count.size() > 1 ? count[1] : 0;
    const Bytes size = send({CMD_VIA_MACRO_GET_BUFFER_SIZE});
    macro_memory = static_cast<int>(get_be(size, 1, 2));
}

void ProtocolMacro::reload_macros_late()
{
    image_.macro.clear();
    if (macro_memory <= 0)
        return;
    const size_t memory = static_cast<size_t>(macro_memory);
    Bytes data;
    data.reserve(memory);
    size_t zeros = 0;
    for (size_t offset = 0; offset < memory; offset += BUFFER_FETCH_CHUNK) {
        const size_t len = std::min(BUFFER_FETCH_CHUNK, memory - offset);
        Bytes req{CMD_VIA_MACRO_GET_BUFFER};
        put_be16(req, static_cast<uint32_t>(offset));
        req.push_back(static_cast<uint8_t>(len));
        const Bytes reply = send(req);
        // A short reply reads as zeros past its end.
        for (size_t i = 0; i < len; ++i) {
            const uint8_t b = 4 + i < reply.size() ? reply[4 + i] : 0;
            zeros += b == 0;
            data.push_back(b);
        }
        // Every macro has been seen ended: the rest of the buffer is unused.
        if (zeros > static_cast<size_t>(std::max(macro_count, 0)))
            break;
    }
    Bytes joined;
    for (const Bytes &piece : split_macros(data, macro_count)) {
        joined.insert(joined.end(), piece.begin(), piece.end());
        joined.push_back(0);
    }
    image_.macro = std::move(joined);
}

void ProtocolMacro::reload_macros()
{
    reload_macros_early();
    reload_macros_late();
}

Json ProtocolMacro::save_macro() const
{
    Json out = Json::array();
    for (const MacroActions &m : macros_deserialize(image_.macro))
        out.push_back(save_macro_actions(m));
    return out;
}

std::optional<MacroRestorePlan> ProtocolMacro::plan_macro_restore(const Json &value) const
{
    if (!value.is_array())
        return std::nullopt;
    MacroRestorePlan plan;
    const size_t count = static_cast<size_t>(std::max(macro_count, 0));
    const std::vector<Bytes> current = split_macros(image_.macro, macro_count);
    plan.beyond_count = value.size() > count ? value.size() - count : 0;
    for (size_t i = 0; i < count; ++i) {
        MacroActions actions;
        size_t delays = 0;
        if (i < value.size()) {
            const Json &m = value[i];
            if (!m.is_array())
                throw Error(ErrorKind::MacroNotList, texts(i, m.dump()));
            for (size_t j = 0; j < m.size(); ++j) {
                const Json &form = m[j];
                if (!form.is_array() || form.empty() || !form[0].is_string())
                    continue;
                ActionPtr action = tag_to_action(form[0].get<std::string>());
                if (!action)
                    continue;
                try {
                    action->restore(form);
                } catch (const std::runtime_error &e) {
                    throw Error(ErrorKind::MacroAction, texts(i, j + 1), e);
                }
                // A keyboard that cannot wait plays the rest of the macro without them.
                if (action->tag() == "delay" && nolt_protocol < NOLT_PROTOCOL_ADVANCED_MACROS) {
                    ++delays;
                    continue;
                }
                actions.push_back(std::move(action));
            }
        }
        if (delays > 0)
            plan.delays_left_out.emplace_back(static_cast<int>(i), delays);
        Bytes one;
        try {
            one = macro_serialize(actions, static_cast<int>(i));
        } catch (const MacroActionRefused &e) {
            if (!e.unplayable)
                throw;
            // Sound, but not for this keyboard: the macro stays as the keyboard holds it.
            plan.kept.push_back(e);
            one = current[i];
        }
        plan.data.insert(plan.data.end(), one.begin(), one.end());
        plan.data.push_back(0);
        if (plan.fits && plan.data.size() > static_cast<size_t>(std::max(macro_memory, 0))) {
            plan.fits = false;
            plan.first_beyond = static_cast<int>(i);
        }
    }
    return plan;
}

bool ProtocolMacro::macro_is_exact(const Bytes &piece) const
{
    try {
        return macro_serialize(macro_deserialize(piece)) == piece;
    } catch (const std::exception &) {
        return false;
    }
}

std::vector<int> ProtocolMacro::inexact_macros() const
{
    std::vector<int> out;
    const std::vector<Bytes> pieces = split_macros(image_.macro, macro_count);
    for (size_t i = 0; i < pieces.size(); ++i)
        if (!macro_is_exact(pieces[i]))
            out.push_back(static_cast<int>(i));
    return out;
}

Bytes ProtocolMacro::macro_serialize(const MacroActions &actions, int macro_index) const
{
    Bytes out;
    for (size_t i = 0; i < actions.size(); ++i) {
        try {
            const Bytes part = actions[i]->serialize(nolt_protocol, keycodes());
            out.insert(out.end(), part.begin(), part.end());
        } catch (const MacroActionRefused &e) {
            throw MacroActionRefused(e.reason, e.tag, static_cast<int>(i) + 1, macro_index, e.unplayable);
        }
    }
    return out;
}

MacroActions ProtocolMacro::macro_deserialize(const Bytes &data) const
{
    return nolt_protocol >= NOLT_PROTOCOL_ADVANCED_MACROS ? macro_deserialize_v2(data)
                                                          : macro_deserialize_v1(data);
}

MacroActions ProtocolMacro::macro_deserialize_v1(const Bytes &data) const
{
    std::vector<Item> items;
    size_t at = 0;
    while (at < data.size()) {
        const uint8_t b = data[at];
        if (b == SS_TAP_CODE || b == SS_DOWN_CODE || b == SS_UP_CODE) {
            if (data.size() - at < 2)
                break;
            add_key(items, b, data[at + 1]);
            at += 2;
        } else {
            add_text(items, b);
            at += 1;
        }
    }
    return to_actions(items, keycodes());
}

MacroActions ProtocolMacro::macro_deserialize_v2(const Bytes &data) const
{
    std::vector<Item> items;
    size_t at = 0;
    while (at < data.size()) {
        const size_t left = data.size() - at;
        if (data[at] != SS_QMK_PREFIX) {
            add_text(items, data[at]);
            at += 1;
            continue;
        }
        if (left < 2)
            break;
        const uint8_t code = data[at + 1];
        if (code == SS_TAP_CODE || code == SS_DOWN_CODE || code == SS_UP_CODE) {
            if (left < 3)
                break;
            add_key(items, code, data[at + 2]);
            at += 3;
        } else if (code == NOLT_MACRO_EXT_TAP || code == NOLT_MACRO_EXT_DOWN || code == NOLT_MACRO_EXT_UP) {
            if (left < 4)
                break;
            const uint32_t value = data[at + 2] | static_cast<uint32_t>(data[at + 3]) << 8;
            add_key(items, static_cast<uint8_t>(code - 4), zero_low_byte_decode(value));
            at += 4;
        } else if (code == SS_DELAY_CODE) {
            if (left < 4)
                break;
            Item delay{Item::Delay, {}, 0, {}, 0};
            delay.delay = (int64_t(data[at + 2]) - 1) + (int64_t(data[at + 3]) - 1) * 255;
            items.push_back(std::move(delay));
            at += 4;
        } else {
            at += 2;
        }
    }
    return to_actions(items, keycodes());
}

Bytes ProtocolMacro::macros_serialize(const std::vector<MacroActions> &macros) const
{
    if (macros.size() != static_cast<size_t>(std::max(macro_count, 0)))
        throw Error(ErrorKind::MacroCount, texts(macro_count, macros.size()));
    Bytes out;
    for (size_t i = 0; i < macros.size(); ++i) {
        const Bytes one = macro_serialize(macros[i], static_cast<int>(i));
        out.insert(out.end(), one.begin(), one.end());
        out.push_back(0);
    }
    return out;
}

std::vector<MacroActions> ProtocolMacro::macros_deserialize(const Bytes &data) const
{
    std::vector<MacroActions> out;
    for (const Bytes &piece : split_macros(data, macro_count))
        out.push_back(macro_deserialize(piece));
    return out;
}

size_t macro_size_limit(int macro_count, int macro_memory)
{
    return static_cast<size_t>(std::max(macro_memory - std::max(macro_count, 0), 0));
}

ParsedMacroText parse_macro_text(const std::string &text, int64_t protocol, size_t limit)
{
    using Kind = MacroTextRefusal::Kind;
    ParsedMacroText out;
    auto refuse = [&out](Kind kind, size_t element = 0, std::string detail = {}, MacroMessage reason = {}) {
        out.actions.clear();
        out.refusal = MacroTextRefusal{kind, element, std::move(detail), std::move(reason)};
        return out;
    };
    Json value;
    try {
        value = parse_json(text);
    } catch (const std::exception &e) {
        return refuse(Kind::NotJson, 0, e.what());
    }
    if (!value.is_array())
        return refuse(Kind::NotAList);
    const MacroMessage too_long{
        "The macro needs more than {} bytes, more than the keyboard's macro memory can "
        "hold.",
        {std::to_string(limit)}};
    size_t used = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const Json &form = value[i];
        if (!form.is_array())
            return refuse(Kind::ElementNotList, i);
        if (form.empty() || !form[0].is_string())
            return refuse(Kind::NoActionName, i);
        ActionPtr action = tag_to_action(form[0].get<std::string>());
        if (!action)
            continue; // unknown actions are left out
        const std::string tag = action->tag();
        if (tag == "delay" && protocol < NOLT_PROTOCOL_ADVANCED_MACROS)
            return refuse(Kind::NoDelays, i);
        if ((tag == "text" || tag == "delay") && form.size() < 2)
            return refuse(Kind::NoValue, i);
        if (tag == "text" && !form[1].is_string())
            return refuse(Kind::NotAText, i);
        if (tag == "delay" && !form[1].is_number_integer())
            return refuse(Kind::NotANumber, i);
        if (tag != "text" && tag != "delay")
            for (size_t k = 1; k < form.size(); ++k)
                if (!form[k].is_string())
                    return refuse(Kind::NotAKeyName, i, std::to_string(k + 1));
        try {
            action->restore(form);
            used += action->serialize(protocol).size();
        } catch (const MacroActionRefused &e) {
            return refuse(Kind::Refused, i, e.reason.text(), e.reason);
        } catch (const std::exception &e) {
            return refuse(Kind::Refused, i, e.what(), {e.what(), {}});
        }
        // Every line counts at least one byte: the editor builds no more lines than fit.
        if (std::max(used, out.actions.size() + 1) > limit)
            return refuse(Kind::TooLong, i, too_long.text(), too_long);
        out.actions.push_back(std::move(action));
    }
    return out;
}

} // namespace nolt
