#include "core/protocol/dynamic.h"

#include "core/error.h"
#include "core/format.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/wire.h"

#include <algorithm>
#include <stdexcept>

namespace nolt
{
namespace
{

// The number a keycode string travels as. One that does not fit 16 bits is
// refused: its low bits would name another keycode.
uint16_t entry_keycode(const KeycodeSet &set, const std::string &code)
{
    const KeycodeValue value = set.deserialize(code);
    if (value > KEYCODE_MAX)
        throw Error(ErrorKind::KeycodeTooWide, texts(code, format("0x{:X}", value)));
    return static_cast<uint16_t>(value);
}

std::string keycode_at(const KeycodeSet &set, const Bytes &record, size_t offset)
{
    return set.serialize(static_cast<KeycodeValue>(get_le(record, offset, 2)));
}

// Checks of saved forms: `what` names the element in the error.
std::string saved_keycode(const Json &v, const std::string &what)
{
    if (!v.is_string())
        throw Error(ErrorKind::SavedNotKeycode, texts(what, v.dump()));
    return v.get<std::string>();
}

uint32_t saved_number(const Json &v, const std::string &what, uint32_t max)
{
    if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > static_cast<int64_t>(max))
        throw Error(ErrorKind::SavedNotNumber, texts(what, max, v.dump()));
    return static_cast<uint32_t>(v.get<int64_t>());
}

const Json &saved_list(const Json &form, size_t size, const std::string &what)
{
    if (!form.is_array() || form.size() != size)
        throw Error(ErrorKind::SavedNotValues, texts(what, size, form.dump()));
    return form;
}

const Json &saved_object(const Json &form, const std::string &what)
{
    if (!form.is_object())
        throw Error(ErrorKind::SavedNotObject, texts(what, form.dump()));
    return form;
}

// A member of a saved object; an absent one reads as `fallback`.
const Json &member(const Json &form, const char *name, const Json &fallback)
{
    auto it = form.find(name);
    return it != form.end() ? *it : fallback;
}

// The saved entries that go to the keyboard: those below `count`.
template <typename Entry> std::vector<Entry> restore_list(const Json &list, int count, const char *table)
{
    std::vector<Entry> out;
    if (list.is_null())
        return out;
    if (!list.is_array())
        throw Error(ErrorKind::SavedEntriesNotList, texts(table));
    for (size_t i = 0; i < list.size() && static_cast<int64_t>(i) < count; ++i) {
        try {
            out.push_back(Entry::restore(list[i]));
        } catch (const std::runtime_error &e) {
            throw Error(ErrorKind::SavedEntry, texts(table, i), e);
        }
    }
    return out;
}

template <typename Entry> Json save_list(const std::vector<Entry> &entries)
{
    Json out = Json::array();
    for (const Entry &e : entries)
        out.push_back(e.save());
    return out;
}

template <typename Entry>
const Entry &entry_at(const std::vector<Entry> &entries, int index, const char *table)
{
    if (index < 0 || static_cast<size_t>(index) >= entries.size())
        throw std::out_of_range(
            format("there is no {} entry {} (the keyboard has {})", table, index, entries.size()));
    return entries[static_cast<size_t>(index)];
}

const Json ZERO = 0;
const Json NO_KEY = "KC_NO";

} // namespace

// --- tap dance ---

Bytes TapDanceEntry::serialize(const KeycodeSet &set) const
{
    Bytes out;
    for (const std::string *code : keycodes())
        put_le16(out, entry_keycode(set, *code));
    if (tapping_term < 0 || tapping_term > 0xFFFF)
        throw Error(ErrorKind::TappingTermTooLong, texts(tapping_term));
    put_le16(out, static_cast<uint32_t>(tapping_term));
    return out;
}

TapDanceEntry TapDanceEntry::deserialize(const Bytes &r, const KeycodeSet &set)
{
    TapDanceEntry e;
    e.on_tap = keycode_at(set, r, 0);
    e.on_hold = keycode_at(set, r, 2);
    e.on_double_tap = keycode_at(set, r, 4);
    e.on_tap_hold = keycode_at(set, r, 6);
    e.tapping_term = static_cast<int>(get_le(r, 8, 2));
    return e;
}

Json TapDanceEntry::save() const
{
    return Json::array({on_tap, on_hold, on_double_tap, on_tap_hold, tapping_term});
}

TapDanceEntry TapDanceEntry::restore(const Json &form)
{
    saved_list(form, 5, "a tap dance entry");
    TapDanceEntry e;
    e.on_tap = saved_keycode(form[0], "its on tap key");
    e.on_hold = saved_keycode(form[1], "its on hold key");
    e.on_double_tap = saved_keycode(form[2], "its on double tap key");
    e.on_tap_hold = saved_keycode(form[3], "its on tap + hold key");
    e.tapping_term = static_cast<int>(saved_number(form[4], "its tapping term", 0xFFFF));
    return e;
}

std::array<const std::string *, 4> TapDanceEntry::keycodes() const
{
    return {&on_tap, &on_hold, &on_double_tap, &on_tap_hold};
}

bool TapDanceEntry::operator==(const TapDanceEntry &o) const
{
    return on_tap == o.on_tap && on_hold == o.on_hold && on_double_tap == o.on_double_tap &&
           on_tap_hold == o.on_tap_hold && tapping_term == o.tapping_term;
}

// --- combos ---

Bytes ComboEntry::serialize(const KeycodeSet &set) const
{
    Bytes out;
    for (const std::string &k : keys)
        put_le16(out, entry_keycode(set, k));
    put_le16(out, entry_keycode(set, output));
    return out;
}

ComboEntry ComboEntry::deserialize(const Bytes &r, const KeycodeSet &set)
{
    ComboEntry e;
    for (size_t i = 0; i < e.keys.size(); ++i)
        e.keys[i] = keycode_at(set, r, 2 * i);
    e.output = keycode_at(set, r, 8);
    return e;
}

Json ComboEntry::save() const
{
    return Json::array({keys[0], keys[1], keys[2], keys[3], output});
}

ComboEntry ComboEntry::restore(const Json &form)
{
    saved_list(form, 5, "a combo entry");
    ComboEntry e;
    for (size_t i = 0; i < e.keys.size(); ++i)
        e.keys[i] = saved_keycode(form[i], format("its key {}", i + 1));
    e.output = saved_keycode(form[4], "its output key");
    return e;
}

// --- option bytes ---

KeyOverrideOptions::KeyOverrideOptions(uint8_t v)
    : activation_trigger_down(v & 0x01), activation_required_mod_down(v & 0x02),
      activation_negative_mod_up(v & 0x04), one_mod(v & 0x08), no_reregister_trigger(v & 0x10),
      no_unregister_on_other_key_down(v & 0x20), enabled(v & 0x80)
{
}

uint8_t KeyOverrideOptions::serialize() const
{
    return static_cast<uint8_t>(activation_trigger_down << 0 | activation_required_mod_down << 1 |
                                activation_negative_mod_up << 2 | one_mod << 3 | no_reregister_trigger << 4 |
                                no_unregister_on_other_key_down << 5 | enabled << 7);
}

AltRepeatKeyOptions::AltRepeatKeyOptions(uint8_t v)
    : default_to_this_alt_key(v & 0x01), bidirectional(v & 0x02), ignore_mod_handedness(v & 0x04),
      enabled(v & 0x08)
{
}

uint8_t AltRepeatKeyOptions::serialize() const
{
    return static_cast<uint8_t>(default_to_this_alt_key << 0 | bidirectional << 1 |
                                ignore_mod_handedness << 2 | enabled << 3);
}

// --- key overrides ---

KeyOverrideEntry::KeyOverrideEntry(std::string trigger, std::string replacement, uint16_t layers,
                                   uint8_t trigger_mods, uint8_t negative_mod_mask, uint8_t suppressed_mods,
                                   uint8_t options)
    : trigger(std::move(trigger)), replacement(std::move(replacement)), layers(layers),
      trigger_mods(trigger_mods), negative_mod_mask(negative_mod_mask), suppressed_mods(suppressed_mods),
      options(options)
{
}

Bytes KeyOverrideEntry::serialize(const KeycodeSet &set) const
{
    Bytes out;
    put_le16(out, entry_keycode(set, trigger));
    put_le16(out, entry_keycode(set, replacement));
    put_le16(out, layers);
    out.push_back(trigger_mods);
    out.push_back(negative_mod_mask);
    out.push_back(suppressed_mods);
    out.push_back(options.serialize());
    return out;
}

KeyOverrideEntry KeyOverrideEntry::deserialize(const Bytes &r, const KeycodeSet &set)
{
    return KeyOverrideEntry(keycode_at(set, r, 0), keycode_at(set, r, 2),
                            static_cast<uint16_t>(get_le(r, 4, 2)), static_cast<uint8_t>(get_le(r, 6, 1)),
                            static_cast<uint8_t>(get_le(r, 7, 1)), static_cast<uint8_t>(get_le(r, 8, 1)),
                            static_cast<uint8_t>(get_le(r, 9, 1)));
}

Json KeyOverrideEntry::save() const
{
    Json o = Json::object();
    o["trigger"] = trigger;
    o["replacement"] = replacement;
    o["layers"] = layers;
    o["trigger_mods"] = trigger_mods;
    o["negative_mod_mask"] = negative_mod_mask;
    o["suppressed_mods"] = suppressed_mods;
    o["options"] = options.serialize();
    return o;
}

KeyOverrideEntry KeyOverrideEntry::restore(const Json &form)
{
    saved_object(form, "a key override entry");
    auto byte = [&](const char *name) {
        return static_cast<uint8_t>(saved_number(member(form, name, ZERO), format("its \"{}\"", name), 0xFF));
    };
    return KeyOverrideEntry(
        saved_keycode(member(form, "trigger", NO_KEY), "its \"trigger\""),
        saved_keycode(member(form, "replacement", NO_KEY), "its \"replacement\""),
        static_cast<uint16_t>(saved_number(member(form, "layers", ZERO), "its \"layers\"", 0xFFFF)),
        byte("trigger_mods"), byte("negative_mod_mask"), byte("suppressed_mods"), byte("options"));
}

// --- alt repeat keys ---

AltRepeatKeyEntry::AltRepeatKeyEntry(std::string keycode, std::string alt_keycode, uint8_t allowed_mods,
                                     uint8_t options)
    : keycode(std::move(keycode)), alt_keycode(std::move(alt_keycode)), allowed_mods(allowed_mods),
      options(options)
{
}

Bytes AltRepeatKeyEntry::serialize(const KeycodeSet &set) const
{
    Bytes out;
    put_le16(out, entry_keycode(set, keycode));
    put_le16(out, entry_keycode(set, alt_keycode));
    out.push_back(allowed_mods);
    out.push_back(options.serialize());
    return out;
}

AltRepeatKeyEntry AltRepeatKeyEntry::deserialize(const Bytes &r, const KeycodeSet &set)
{
    return AltRepeatKeyEntry(keycode_at(set, r, 0), keycode_at(set, r, 2),
                             static_cast<uint8_t>(get_le(r, 4, 1)), static_cast<uint8_t>(get_le(r, 5, 1)));
}

Json AltRepeatKeyEntry::save() const
{
    Json o = Json::object();
    o["keycode"] = keycode;
    o["alt_keycode"] = alt_keycode;
    o["allowed_mods"] = allowed_mods;
    o["options"] = options.serialize();
    return o;
}

AltRepeatKeyEntry AltRepeatKeyEntry::restore(const Json &form)
{
    saved_object(form, "an alt repeat key entry");
    auto byte = [&](const char *name) {
        return static_cast<uint8_t>(saved_number(member(form, name, ZERO), format("its \"{}\"", name), 0xFF));
    };
    return AltRepeatKeyEntry(saved_keycode(member(form, "keycode", NO_KEY), "its \"keycode\""),
                             saved_keycode(member(form, "alt_keycode", NO_KEY), "its \"alt_keycode\""),
                             byte("allowed_mods"), byte("options"));
}

// --- ProtocolDynamic ---

void ProtocolDynamic::reload_dynamic()
{
    supported_features.clear();
    if (nolt_protocol < NOLT_PROTOCOL_DYNAMIC) {
        tap_dance_count = combo_count = key_override_count = alt_repeat_key_count = 0;
        image_.tap_dance_entries.clear();
        image_.combo_entries.clear();
        image_.key_override_entries.clear();
        image_.alt_repeat_key_entries.clear();
        return;
    }
    const Bytes reply =
        send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_DYNAMIC_ENTRY_OP, DYNAMIC_NOLT_GET_NUMBER_OF_ENTRIES});
    tap_dance_count = static_cast<int>(get_le(reply, 0, 1));
    combo_count = static_cast<int>(get_le(reply, 1, 1));
    key_override_count = static_cast<int>(get_le(reply, 2, 1));
    alt_repeat_key_count = static_cast<int>(get_le(reply, 3, 1));
    const uint64_t features = get_le(reply, 31, 1);
    if (features & DYNAMIC_FEATURE_CAPS_WORD)
        supported_features.insert("caps_word");
    if (features & DYNAMIC_FEATURE_LAYER_LOCK)
        supported_features.insert("layer_lock");
    if (nolt_protocol >= NOLT_PROTOCOL_KEY_OVERRIDE)
        supported_features.insert("persistent_default_layer");
    if (alt_repeat_key_count != 0)
        supported_features.insert("repeat_key");
}

namespace
{

// Reads a whole table into `entries`; on failure the table is left empty, so
// that it never holds fewer entries than were shown without saying so.
template <typename Entry>
void reload_table(ProtocolDynamic &kb, std::vector<Entry> &entries, uint8_t op, int count, size_t size)
{
    entries.clear();
    RecordLayout layout(size, 1);
    std::vector<Entry> out;
    for (const Record &rec : kb._retrieve_dynamic_entries(op, count, layout)) {
        Bytes bytes;
        for (uint32_t b : rec)
            bytes.push_back(static_cast<uint8_t>(b));
        out.push_back(Entry::deserialize(bytes, kb.keycodes()));
    }
    entries = std::move(out);
}

} // namespace

void ProtocolDynamic::reload_tap_dance()
{
    reload_table(*this, image_.tap_dance_entries, DYNAMIC_NOLT_TAP_DANCE_GET, tap_dance_count,
                 TAP_DANCE_RECORD_SIZE);
}

void ProtocolDynamic::reload_combo()
{
    reload_table(*this, image_.combo_entries, DYNAMIC_NOLT_COMBO_GET, combo_count, COMBO_RECORD_SIZE);
}

void ProtocolDynamic::reload_key_override()
{
    reload_table(*this, image_.key_override_entries, DYNAMIC_NOLT_KEY_OVERRIDE_GET, key_override_count,
                 KEY_OVERRIDE_RECORD_SIZE);
}

void ProtocolDynamic::reload_alt_repeat_key()
{
    reload_table(*this, image_.alt_repeat_key_entries, DYNAMIC_NOLT_ALT_REPEAT_KEY_GET, alt_repeat_key_count,
                 ALT_REPEAT_KEY_RECORD_SIZE);
}

const TapDanceEntry &ProtocolDynamic::tap_dance_get(int index) const
{
    return entry_at(image_.tap_dance_entries, index, "tap dance");
}

const ComboEntry &ProtocolDynamic::combo_get(int index) const
{
    return entry_at(image_.combo_entries, index, "combo");
}

const KeyOverrideEntry &ProtocolDynamic::key_override_get(int index) const
{
    return entry_at(image_.key_override_entries, index, "key override");
}

const AltRepeatKeyEntry &ProtocolDynamic::alt_repeat_key_get(int index) const
{
    return entry_at(image_.alt_repeat_key_entries, index, "alt repeat key");
}

Json ProtocolDynamic::save_tap_dance() const
{
    return save_list(image_.tap_dance_entries);
}

Json ProtocolDynamic::save_combo() const
{
    return save_list(image_.combo_entries);
}

Json ProtocolDynamic::save_key_override() const
{
    return save_list(image_.key_override_entries);
}

Json ProtocolDynamic::save_alt_repeat_key() const
{
    return save_list(image_.alt_repeat_key_entries);
}

std::vector<TapDanceEntry> ProtocolDynamic::check_tap_dance(const Json &list) const
{
    return restore_list<TapDanceEntry>(list, tap_dance_count, "tap dance");
}

std::vector<ComboEntry> ProtocolDynamic::check_combo(const Json &list) const
{
    return restore_list<ComboEntry>(list, combo_count, "combo");
}

std::vector<KeyOverrideEntry> ProtocolDynamic::check_key_override(const Json &list) const
{
    return restore_list<KeyOverrideEntry>(list, key_override_count, "key override");
}

std::vector<AltRepeatKeyEntry> ProtocolDynamic::check_alt_repeat_key(const Json &list) const
{
    return restore_list<AltRepeatKeyEntry>(list, alt_repeat_key_count, "alt repeat key");
}

} // namespace nolt
