#include "core/protocol/layout_file.h"

#include "core/format.h"
#include "core/json_parse.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/dummy_keyboard.h"
#include "core/protocol/keyboard_comm.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace nolt
{
namespace
{

// --- the text form: one line, ", " and ": " as separators, ASCII only ---

void write_json(std::string &out, const Json &value)
{
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first)
                out += ", ";
            first = false;
            out += Json(it.key()).dump(-1, ' ', true);
            out += ": ";
            write_json(out, it.value());
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (size_t i = 0; i < value.size(); ++i) {
            if (i > 0)
                out += ", ";
            write_json(out, value[i]);
        }
        out += ']';
    } else {
        // Every character outside ASCII as a \u escape (surrogate pairs beyond the BMP).
        out += value.dump(-1, ' ', true, Json::error_handler_t::replace);
    }
}

// --- saving, one member after another in file order ---

Json save_keymap(const Keyboard &kb)
{
    Json layers = Json::array();
    for (int l = 0; l < kb.layers; ++l) {
        Json rows = Json::array();
        for (int r = 0; r < kb.rows; ++r) {
            Json cols = Json::array();
            for (int c = 0; c < kb.cols; ++c) {
                auto it = kb.image().layout.find({l, r, c});
                cols.push_back(it != kb.image().layout.end() ? Json(it->second) : Json(-1));
            }
            rows.push_back(std::move(cols));
        }
        layers.push_back(std::move(rows));
    }
    return layers;
}

Json save_encoders(const Keyboard &kb)
{
    Json layers = Json::array();
    for (int l = 0; l < kb.layers; ++l) {
        Json encoders = Json::array();
        for (int e = 0; e < kb.encoder_count; ++e) {
            Json pair = Json::array();
            for (int dir = 0; dir < 2; ++dir) {
                auto it = kb.image().encoder_layout.find({l, e, dir});
                pair.push_back(it != kb.image().encoder_layout.end() ? Json(it->second) : Json(-1));
            }
            encoders.push_back(std::move(pair));
        }
        layers.push_back(std::move(encoders));
    }
    return layers;
}

// --- checking a file against a keyboard ---

// Everything a restore will write, worked out before anything is sent.
struct RestorePlan {
    std::vector<std::pair<Keyboard::Position, std::string>> keys;
    std::vector<std::pair<Keyboard::Position, std::string>> encoders;
    std::optional<uint32_t> layout_options;
    std::optional<Bytes> macros;
    // Entries that differ from the keyboard's, with their index.
    std::vector<std::pair<int, TapDanceEntry>> tap_dance;
    std::vector<std::pair<int, ComboEntry>> combo;
    std::vector<std::pair<int, KeyOverrideEntry>> key_override;
    std::vector<std::pair<int, AltRepeatKeyEntry>> alt_repeat_key;
    std::vector<std::pair<uint16_t, uint32_t>> settings;
    size_t unknown_settings = 0;
    std::vector<RestoreSkip> skipped;
    std::vector<RestoreSkip> as_kc_no;

    void skip(const std::string &what, size_t count, const std::string &why,
              std::vector<std::string> what_args = {}, std::vector<std::string> why_args = {})
    {
        if (count > 0)
            skipped.push_back({what, count, why, std::move(what_args), std::move(why_args)});
    }
    // One more keycode of `what` written as KC_NO, for the reason `why`.
    void kc_no(const std::string &what, const std::string &why)
    {
        for (RestoreSkip &s : as_kc_no)
            if (s.what == what && s.why == why) {
                ++s.count;
                return;
            }
        as_kc_no.push_back({what, 1, why});
    }
};

std::string excerpt(const Json &value)
{
    std::string text = value.dump(-1, ' ', true, Json::error_handler_t::replace);
    if (text.size() > 40)
        text = text.substr(0, 37) + "...";
    return text;
}

// "layout[1][2][3]"
std::string where(const char *member, std::initializer_list<size_t> indices)
{
    std::string out = member;
    for (size_t i : indices)
        out += format("[{}]", i);
    return out;
}

const Json &require_member(const Json &doc, const char *member)
{
    auto it = doc.find(member);
    if (it == doc.end())
        throw LayoutFileError(ErrorKind::LayoutFileLacks, {member});
    return *it;
}

const Json &require_array(const Json &value, const std::string &at, ErrorKind of)
{
    if (!value.is_array())
        throw LayoutFileError(of, {at, excerpt(value)});
    return value;
}

bool is_minus_one(const Json &value)
{
    return value.is_number_integer() && !value.is_number_unsigned() && value.get<int64_t>() == -1;
}

// Why a keycode number names something this keyboard lacks: a macro, a tap
// dance entry or a layer beyond its counts; empty when it has it. The ranges
// are those of the keyboard's keycode generation.
std::string beyond_counts(const Keyboard &kb, KeycodeValue number)
{
    const auto &names = kb.keycodes().table().values;
    auto value = [&](const char *name) -> int64_t {
        auto it = names.find(name);
        return it == names.end() ? -1 : int64_t(it->second);
    };
    const int64_t code = number;
    const int64_t macro = value("QK_MACRO");
    const int64_t macro_span = std::min<int64_t>(128, value("QK_KB") - macro);
    if (macro >= 0 && code >= macro && code < macro + macro_span)
        return code - macro >= kb.macro_count ? "macros beyond the keyboard's count" : "";
    const int64_t tap_dance = value("QK_TAP_DANCE");
    if (tap_dance >= 0 && code >= tap_dance && code < tap_dance + 256)
        return code - tap_dance >= kb.tap_dance_count ? "tap dance entries beyond the keyboard's count" : "";
    int64_t layer = -1;
    const bool v6 = value("QK_LAYER_MOD") == 0x5000;
    if (code >= 0x4000 && code <= 0x4FFF) // LT(layer, kc)
        layer = (code >> 8) & 0xF;
    else if (v6 && code >= 0x5000 && code <= 0x51FF) // LM(layer, mod)
        layer = (code >> 5) & 0xF;
    else if (v6 && code >= 0x5200 && code <= 0x52FF && !(code >= 0x52A0 && code <= 0x52BF))
        layer = code & 0x1F; // TO, MO, DF, TG, OSL, TT, PDF (not the one-shot mods between them)
    else if (!v6 && code >= 0x5000 && code <= 0x50FF) // TO
        layer = code & 0xF;
    else if (!v6 && ((code >= 0x5100 && code <= 0x54FF) || (code >= 0x5800 && code <= 0x58FF)))
        layer = code & 0xFF;                          // MO, DF, TG, OSL, TT
    else if (!v6 && code >= 0x5900 && code <= 0x59FF) // LM(layer, mod)
        layer = (code >> 4) & 0xF;
    if (layer >= 0 && layer >= kb.layers)
        return "layers beyond the keyboard's count";
    return "";
}

// A keycode of the file for this keyboard: `code` is what is written, `held`
// its plain normal form (to compare with what the keyboard holds), and `why`
// says why `code` is KC_NO in its place (empty when it is not).
struct FileKeycode {
    std::string code, held, why;
};

// The number a keycode's text spells as a plain decimal or 0x number, if it does.
std::optional<uint64_t> plain_number(const std::string &text)
{
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    errno = 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    if (*end != '\0')
        return std::nullopt;
    return errno == ERANGE ? UINT64_MAX : uint64_t(value);
}

// "M12": the name of macro 12, whether or not this keyboard has it.
std::optional<int> macro_name(const std::string &text)
{
    if (text.size() < 2 || text.size() > 4 || text[0] != 'M')
        return std::nullopt;
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
    return std::stoi(text.substr(1));
}

FileKeycode normal_keycode(const Keyboard &kb, const std::string &text, const std::string &at)
{
    auto too_big = [&] {
        return LayoutFileError(ErrorKind::LayoutFileKeycodeTooBig, {at, excerpt(Json(text))});
    };
    KeycodeValue number = 0;
    try {
        number = kb.keycodes().deserialize(text, true);
    } catch (const std::exception &) {
        // A number that does not fit is a wrong value, not a name.
        if (auto n = plain_number(text); n && *n > KEYCODE_MAX)
            throw too_big();
        if (auto m = macro_name(text); m && *m >= kb.macro_count)
            return {"KC_NO", text, "macros beyond the keyboard's count"};
        return {"KC_NO", text, "names this keyboard does not know"};
    }
    if (number > KEYCODE_MAX)
        throw too_big();
    FileKeycode out;
    out.held = kb.keycodes().serialize(number);
    out.why = beyond_counts(kb, number);
    out.code = out.why.empty() ? out.held : "KC_NO";
    return out;
}

// A keycode or -1 (none). Only keycodes the keyboard has a place for
// (`needed`) are worked out; the others are checked for their type only.
std::optional<FileKeycode> keycode_value(const Keyboard &kb, const Json &value, const std::string &at,
                                         bool needed)
{
    if (is_minus_one(value))
        return std::nullopt;
    if (!value.is_string())
        throw LayoutFileError(ErrorKind::LayoutFileNotKeycode, {at, excerpt(value)});
    if (!needed)
        return FileKeycode{value.get<std::string>(), value.get<std::string>(), ""};
    return normal_keycode(kb, value.get<std::string>(), at);
}

// What the file of any keyboard can hold, checked while it is read: layer,
// macro and entry counts are one byte on the wire, rows, columns and encoders
// are addressed by one, a macro buffer by 16 bits and a setting by a 16-bit
// id. Even the largest such file takes a few tens of MiB once read.
const JsonLimits &layout_file_limits()
{
    static const JsonLimits limits = [] {
        JsonLimits l;
        l.max_tree_bytes = size_t(64) << 20;
        l.counts = {
            {{"layout"}, 255, "layers"},
            {{"layout", "*"}, 256, "rows"},
            {{"layout", "*", "*"}, 256, "columns"},
            {{"encoder_layout"}, 255, "layers"},
            {{"encoder_layout", "*"}, 256, "encoders"},
            {{"macro"}, 255, "macros"},
            {{"macro", "*"}, 65536, "actions"},
            {{"tap_dance"}, 255, "entries"},
            {{"combo"}, 255, "entries"},
            {{"key_override"}, 255, "entries"},
            {{"alt_repeat_key"}, 255, "entries"},
            {{"settings"}, 65536, "settings"},
        };
        return l;
    }();
    return limits;
}

Json parse_file(const std::string &data)
{
    if (data.size() > LAYOUT_FILE_MAX_BYTES)
        throw LayoutFileError(ErrorKind::LayoutFileTooLarge,
                              {std::to_string(data.size()), std::to_string(LAYOUT_FILE_MAX_BYTES)});
    Json doc;
    try {
        doc = parse_json(data, layout_file_limits());
    } catch (const Json::exception &e) {
        throw LayoutFileError(ErrorKind::LayoutFileNotJson, {}, e);
    } catch (const std::runtime_error &e) {
        throw LayoutFileError(ErrorKind::LayoutFileRefused, {}, e);
    }
    if (!doc.is_object())
        throw LayoutFileError(ErrorKind::LayoutFileNotObject);
    return doc;
}

void check_keymap(const Keyboard &kb, const Json &doc, RestorePlan &plan)
{
    const Json &layers =
        require_array(require_member(doc, "layout"), "\"layout\"", ErrorKind::LayoutFileNotLayers);
    size_t lacking = 0, without_key = 0;
    for (size_t l = 0; l < layers.size(); ++l) {
        const Json &rows = require_array(layers[l], where("layout", {l}), ErrorKind::LayoutFileNotRows);
        for (size_t r = 0; r < rows.size(); ++r) {
            const Json &cols =
                require_array(rows[r], where("layout", {l, r}), ErrorKind::LayoutFileNotKeycodes);
            for (size_t c = 0; c < cols.size(); ++c) {
                // Indices past what a command can carry are positions no keyboard has.
                const bool addressable = l <= 255 && r <= 255 && c <= 255;
                auto it =
                    addressable ? kb.image().layout.find({int(l), int(r), int(c)}) : kb.image().layout.end();
                const bool present = it != kb.image().layout.end();
                const auto code = keycode_value(kb, cols[c], where("layout", {l, r, c}), present);
                if (!present)
                    lacking += code.has_value();
                else if (!code)
                    ++without_key; // the saving keyboard had no key there: nothing to write
                else if (code->held != it->second && code->code != it->second) {
                    plan.keys.push_back({it->first, code->code});
                    if (!code->why.empty())
                        plan.kc_no("keys", code->why);
                }
            }
        }
    }
    plan.skip("keys", lacking, "positions this keyboard lacks");
    plan.skip("keys", without_key, "positions without a key on the saving keyboard");
}

void check_encoders(const Keyboard &kb, const Json &doc, RestorePlan &plan)
{
    const Json &layers = require_array(require_member(doc, "encoder_layout"), "\"encoder_layout\"",
                                       ErrorKind::LayoutFileNotLayers);
    size_t lacking = 0;
    for (size_t l = 0; l < layers.size(); ++l) {
        const Json &encoders =
            require_array(layers[l], where("encoder_layout", {l}), ErrorKind::LayoutFileNotEncoderPairs);
        for (size_t e = 0; e < encoders.size(); ++e) {
            const Json &pair = encoders[e];
            const std::string at = where("encoder_layout", {l, e});
            if (!pair.is_array() || pair.size() != 2)
                throw LayoutFileError(ErrorKind::LayoutFileNotPair, {at, excerpt(pair)});
            bool lacks = false;
            for (int dir = 0; dir < 2; ++dir) {
                const bool addressable = l <= 255 && e <= 255;
                auto it = addressable ? kb.image().encoder_layout.find({int(l), int(e), dir})
                                      : kb.image().encoder_layout.end();
                const bool present = it != kb.image().encoder_layout.end();
                const auto code = keycode_value(kb, pair[size_t(dir)],
                                                where("encoder_layout", {l, e, size_t(dir)}), present);
                if (!present)
                    lacks = lacks || code.has_value();
                else if (code && code->held != it->second && code->code != it->second) {
                    plan.encoders.push_back({it->first, code->code});
                    if (!code->why.empty())
                        plan.kc_no("encoders", code->why);
                }
            }
            lacking += lacks;
        }
    }
    plan.skip("encoders", lacking, "encoders this keyboard lacks");
}

void check_layout_options(const Keyboard &kb, const Json &doc, RestorePlan &plan)
{
    const Json &value = require_member(doc, "layout_options");
    // Integers from 0 up are parsed as unsigned.
    const bool word = value.is_number_unsigned() && value.get<uint64_t>() <= 0xFFFFFFFFu;
    if (!word && !is_minus_one(value))
        throw LayoutFileError(ErrorKind::LayoutFileOptions, {excerpt(value)});
    if (is_minus_one(value)) {
        if (kb.image().layout_options != -1)
            plan.skip("layout options", 1, "the file holds none");
        return;
    }
    const uint32_t options = value.get<uint32_t>();
    if (kb.image().layout_options == -1)
        plan.skip("layout options", 1, "this keyboard has none");
    else if (int64_t(options) != kb.image().layout_options)
        plan.layout_options = options;
}

void check_macros(const Keyboard &kb, const Json &doc, RestorePlan &plan)
{
    auto it = doc.find("macro");
    if (it == doc.end())
        return;
    std::optional<MacroRestorePlan> macros;
    try {
        macros = kb.plan_macro_restore(*it);
    } catch (const std::runtime_error &e) {
        throw LayoutFileError(ErrorKind::LayoutFileMember, {"macro"}, e);
    }
    if (!macros)
        return;
    plan.skip("macros", macros->beyond_count, "beyond the keyboard's macro count");
    for (const auto &[index, count] : macros->delays_left_out)
        plan.skip("delays in macro M{}", count, "this keyboard cannot wait inside a macro",
                  {std::to_string(index)});
    for (const MacroActionRefused &e : macros->kept) {
        std::vector<std::string> what_args = e.frame_args();
        what_args.resize(2); // the macro and the action
        plan.skip("macro M{} (action {})", 1, e.reason.tmpl, what_args, e.reason.args);
    }
    // Cut short, the buffer would lose its last macros and its terminator:
    // none of them is written.
    if (!macros->fits) {
        plan.skip("macros", size_t(std::max(kb.macro_count, 0)),
                  "from M{} on they do not fit: they take {} bytes, the keyboard's macro buffer holds {}", {},
                  {std::to_string(macros->first_beyond), std::to_string(macros->data.size()),
                   std::to_string(kb.macro_memory)});
        return;
    }
    if (macros->data != kb.image().macro)
        plan.macros = std::move(macros->data);
}

// The keycodes of an entry, in record order.
std::vector<std::string *> keycode_fields(TapDanceEntry &e)
{
    return {&e.on_tap, &e.on_hold, &e.on_double_tap, &e.on_tap_hold};
}

std::vector<std::string *> keycode_fields(ComboEntry &e)
{
    return {&e.keys[0], &e.keys[1], &e.keys[2], &e.keys[3], &e.output};
}

std::vector<std::string *> keycode_fields(KeyOverrideEntry &e)
{
    return {&e.trigger, &e.replacement};
}

std::vector<std::string *> keycode_fields(AltRepeatKeyEntry &e)
{
    return {&e.keycode, &e.alt_keycode};
}

// One dynamic-entry table: every element checked by the keyboard's own check
// (which sends nothing), the keycodes normalised, and the entries that differ
// from the keyboard's kept for the write.
template <typename Entry, typename Check>
void check_table(const Keyboard &kb, const Json &doc, const char *member, int count,
                 const std::vector<Entry> &current, Check check, std::vector<std::pair<int, Entry>> &changes,
                 RestorePlan &plan)
{
    auto it = doc.find(member);
    if (it == doc.end())
        return;
    std::vector<Entry> entries;
    try {
        entries = (kb.*check)(*it);
    } catch (const std::runtime_error &e) {
        throw LayoutFileError(ErrorKind::LayoutFileMember, {member}, e);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // `held` in the keyboard's normal form compares with its entry; `sent`
        // carries KC_NO where the keyboard lacks what a keycode names.
        Entry held = entries[i], sent = entries[i];
        const auto held_fields = keycode_fields(held), sent_fields = keycode_fields(sent);
        std::vector<std::string> whys;
        for (size_t k = 0; k < held_fields.size(); ++k) {
            const FileKeycode code = normal_keycode(kb, *held_fields[k], where(member, {i}));
            *held_fields[k] = code.held;
            *sent_fields[k] = code.code;
            if (!code.why.empty())
                whys.push_back(code.why);
        }
        if (i < current.size() && (held == current[i] || sent == current[i]))
            continue;
        for (const std::string &why : whys)
            plan.kc_no(member, why);
        changes.push_back({int(i), std::move(sent)});
    }
    const size_t usable = size_t(std::max(count, 0));
    if (it->size() > usable)
        plan.skip(member, it->size() - usable, "beyond the keyboard's entry count");
}

void check_dynamic(const Keyboard &kb, const Json &doc, RestorePlan &plan)
{
    check_table(kb, doc, "tap_dance", kb.tap_dance_count, kb.image().tap_dance_entries,
                &ProtocolDynamic::check_tap_dance, plan.tap_dance, plan);
    check_table(kb, doc, "combo", kb.combo_count, kb.image().combo_entries, &ProtocolDynamic::check_combo,
                plan.combo, plan);
    check_table(kb, doc, "key_override", kb.key_override_count, kb.image().key_override_entries,
                &ProtocolDynamic::check_key_override, plan.key_override, plan);
    check_table(kb, doc, "alt_repeat_key", kb.alt_repeat_key_count, kb.image().alt_repeat_key_entries,
                &ProtocolDynamic::check_alt_repeat_key, plan.alt_repeat_key, plan);
}

void check_settings(const Keyboard &kb, const Json &doc, RestorePlan &plan)
{
    auto it = doc.find("settings");
    if (it == doc.end())
        return;
    try {
        plan.settings = kb.check_settings(*it, &plan.unknown_settings);
    } catch (const std::runtime_error &e) {
        throw LayoutFileError(ErrorKind::LayoutFileMember, {"settings"}, e);
    }
    // The offline keyboard has no firmware to hold settings, VIA-only and
    // older firmware neither; a setting the keyboard does not report could not
    // be read back.
    if (dynamic_cast<const DummyKeyboard *>(&kb)) {
        plan.skip("settings", plan.settings.size(), "the offline keyboard has no firmware settings");
        plan.settings.clear();
    } else if (kb.nolt_protocol < NOLT_PROTOCOL_QMK_SETTINGS) {
        plan.skip("settings", plan.settings.size(), "this keyboard has no firmware settings");
        plan.settings.clear();
    } else {
        const size_t before = plan.settings.size();
        plan.settings.erase(
            std::remove_if(plan.settings.begin(), plan.settings.end(),
                           [&](const auto &s) { return !kb.supported_settings.count(s.first); }),
            plan.settings.end());
        plan.skip("settings", before - plan.settings.size(), "settings this keyboard does not have");
    }
}

bool is_boot(const std::string &code)
{
    return code == RESET_KEYCODE;
}

// Whether the plan writes what a locked keyboard refuses: the bootloader key
// anywhere a keypress reaches it, or the macro buffer.
template <typename Entry> bool entries_hold_boot(const std::vector<std::pair<int, Entry>> &changes)
{
    for (auto [index, entry] : changes)
        for (const std::string *code : keycode_fields(entry))
            if (is_boot(*code))
                return true;
    return false;
}

bool plan_needs_unlock(const RestorePlan &plan)
{
    for (const auto &key : plan.keys)
        if (is_boot(key.second))
            return true;
    for (const auto &encoder : plan.encoders)
        if (is_boot(encoder.second))
            return true;
    return (plan.macros && !plan.macros->empty()) || entries_hold_boot(plan.tap_dance) ||
           entries_hold_boot(plan.combo) || entries_hold_boot(plan.key_override) ||
           entries_hold_boot(plan.alt_repeat_key);
}

// Reads back every part the restore wrote and keeps in the report only what
// the keyboard holds; what it did not take is listed as not written.
void read_back(Keyboard &kb, const RestorePlan &plan, RestoreReport &report)
{
    if (dynamic_cast<const DummyKeyboard *>(&kb))
        return; // its memory is the image
    report.stopped_at = "read-back";
    if (report.keys > 0 || report.encoders > 0 || report.layout_options)
        kb.reload_keymap();
    if (report.macros)
        kb.reload_macros_late();
    if (report.tap_dance > 0)
        kb.reload_tap_dance();
    if (report.combo > 0)
        kb.reload_combo();
    if (report.key_override > 0)
        kb.reload_key_override();
    if (report.alt_repeat_key > 0)
        kb.reload_alt_repeat_key();
    if (report.settings > 0)
        kb.reload_settings();

    auto held = [&](const char *what, size_t &count, size_t taken, const char *why) {
        if (taken < count)
            report.not_written.push_back({what, count - taken, why});
        count = taken;
    };
    auto positions = [](const auto &writes, const auto &image) {
        size_t n = 0;
        for (const auto &[pos, code] : writes) {
            auto it = image.find(pos);
            n += it != image.end() && it->second == code;
        }
        return n;
    };
    auto entries = [](const auto &writes, const auto &image) {
        size_t n = 0;
        for (const auto &[index, entry] : writes)
            n += size_t(index) < image.size() && image[size_t(index)] == entry;
        return n;
    };
    const char *other = "the keyboard holds something else";
    held("keys", report.keys, positions(plan.keys, kb.image().layout), other);
    held("encoders", report.encoders, positions(plan.encoders, kb.image().encoder_layout), other);
    if (report.layout_options && kb.image().layout_options != int64_t(*plan.layout_options)) {
        report.not_written.push_back({"layout options", 1, other});
        report.layout_options = false;
    }
    if (report.macros && kb.image().macro != *plan.macros) {
        report.not_written.push_back({"macros", 1, "the keyboard's macro buffer holds something else"});
        report.macros = false;
    }
    held("tap_dance", report.tap_dance, entries(plan.tap_dance, kb.image().tap_dance_entries), other);
    held("combo", report.combo, entries(plan.combo, kb.image().combo_entries), other);
    held("key_override", report.key_override, entries(plan.key_override, kb.image().key_override_entries),
         other);
    held("alt_repeat_key", report.alt_repeat_key,
         entries(plan.alt_repeat_key, kb.image().alt_repeat_key_entries), other);
    size_t settings = 0;
    for (const auto &[qsid, value] : plan.settings) {
        auto it = kb.image().settings.find(qsid);
        settings += it != kb.image().settings.end() && it->second == value;
    }
    held("settings", report.settings, settings, "the keyboard holds another value");
}

RestorePlan check_file(const Keyboard &kb, const Json &doc)
{
    RestorePlan plan;
    if (auto uid = doc.find("uid"); uid != doc.end() && !uid->is_number_integer())
        throw LayoutFileError(ErrorKind::LayoutFileUid, {excerpt(*uid)});
    check_keymap(kb, doc, plan);
    check_encoders(kb, doc, plan);
    check_layout_options(kb, doc, plan);
    check_macros(kb, doc, plan);
    check_dynamic(kb, doc, plan);
    check_settings(kb, doc, plan);
    return plan;
}

} // namespace

// --- report ---

std::string RestoreSkip::what_text() const
{
    return format_list(what, what_args);
}

std::string RestoreSkip::why_text() const
{
    return format_list(why, why_args);
}

bool RestoreReport::wrote_anything() const
{
    return keys > 0 || encoders > 0 || layout_options || macros || tap_dance > 0 || combo > 0 ||
           key_override > 0 || alt_repeat_key > 0 || settings > 0;
}

namespace
{
Json list_json(const std::vector<RestoreSkip> &list)
{
    Json out = Json::array();
    for (const RestoreSkip &s : list)
        out.push_back({{"what", s.what_text()}, {"count", s.count}, {"why", s.why_text()}});
    return out;
}
} // namespace

Json RestoreReport::to_json() const
{
    Json skips = list_json(skipped);
    return {{"dry_run", dry_run},
            {"keys", keys},
            {"encoders", encoders},
            {"layout_options", layout_options},
            {"macros", macros},
            {"tap_dance", tap_dance},
            {"combo", combo},
            {"key_override", key_override},
            {"alt_repeat_key", alt_repeat_key},
            {"settings", settings},
            {"unknown_settings", unknown_settings},
            {"skipped", std::move(skips)},
            {"as_kc_no", list_json(as_kc_no)},
            {"not_written", list_json(not_written)},
            {"stopped_at", stopped_at.empty() ? Json(nullptr) : Json(stopped_at)}};
}

LayoutRestoreError::LayoutRestoreError(const std::exception &c, RestoreReport r)
    : Error(ErrorKind::RestoreStopped, {r.stopped_at}, c), cause_text(c.what()), report(std::move(r))
{
}

// --- save and restore ---

std::string save_layout(const Keyboard &kb)
{
    Json doc = Json::object();
    doc["version"] = LAYOUT_FILE_VERSION;
    doc["uid"] = kb.keyboard_id ? Json(*kb.keyboard_id) : Json(-1);
    doc["layout"] = save_keymap(kb);
    doc["encoder_layout"] = save_encoders(kb);
    doc["layout_options"] = kb.image().layout_options;
    doc["macro"] = kb.save_macro();
    doc["nolt_protocol"] = kb.nolt_protocol;
    doc["via_protocol"] = kb.via_protocol;
    doc["tap_dance"] = kb.save_tap_dance();
    doc["combo"] = kb.save_combo();
    doc["key_override"] = kb.save_key_override();
    doc["alt_repeat_key"] = kb.save_alt_repeat_key();
    doc["settings"] = kb.save_settings();
    std::string out;
    write_json(out, doc);
    return out;
}

Json parse_layout_file(const std::string &data)
{
    return parse_file(data);
}

RestoreReport restore_layout(Keyboard &kb, const std::string &data, bool dry_run)
{
    return restore_layout_document(kb, parse_file(data), dry_run);
}

RestoreReport restore_layout_document(Keyboard &kb, const Json &doc, bool dry_run)
{
    if (!doc.is_object())
        throw LayoutFileError(ErrorKind::LayoutFileNotObject);
    const RestorePlan plan = check_file(kb, doc);
    RestoreReport report;
    report.dry_run = dry_run;
    report.skipped = plan.skipped;
    report.as_kc_no = plan.as_kc_no;
    report.unknown_settings = plan.unknown_settings;
    report.needs_unlock = plan_needs_unlock(plan);
    if (dry_run) {
        report.keys = plan.keys.size();
        report.encoders = plan.encoders.size();
        report.layout_options = plan.layout_options.has_value();
        report.macros = plan.macros.has_value();
        report.tap_dance = plan.tap_dance.size();
        report.combo = plan.combo.size();
        report.key_override = plan.key_override.size();
        report.alt_repeat_key = plan.alt_repeat_key.size();
        report.settings = plan.settings.size();
        return report;
    }
    // The whole restore is one change of the user's.
    Keyboard::Step step(kb, {"Restore of a layout file", {}});
    try {
        report.stopped_at = "keymap";
        for (const auto &[pos, code] : plan.keys) {
            kb.set_key(std::get<0>(pos), std::get<1>(pos), std::get<2>(pos), code);
            ++report.keys;
        }
        report.stopped_at = "encoders";
        for (const auto &[pos, code] : plan.encoders) {
            kb.set_encoder(std::get<0>(pos), std::get<1>(pos), std::get<2>(pos), code);
            ++report.encoders;
        }
        report.stopped_at = "layout options";
        if (plan.layout_options) {
            kb.set_layout_options(*plan.layout_options);
            report.layout_options = true;
        }
        report.stopped_at = "macros";
        if (plan.macros) {
            kb.set_macro(*plan.macros);
            report.macros = true;
        }
        report.stopped_at = "tap dance";
        for (const auto &[index, entry] : plan.tap_dance) {
            kb.tap_dance_set(index, entry);
            ++report.tap_dance;
        }
        report.stopped_at = "combos";
        for (const auto &[index, entry] : plan.combo) {
            kb.combo_set(index, entry);
            ++report.combo;
        }
        report.stopped_at = "key overrides";
        for (const auto &[index, entry] : plan.key_override) {
            kb.key_override_set(index, entry);
            ++report.key_override;
        }
        report.stopped_at = "alt repeat keys";
        for (const auto &[index, entry] : plan.alt_repeat_key) {
            kb.alt_repeat_key_set(index, entry);
            ++report.alt_repeat_key;
        }
        report.stopped_at = "settings";
        for (const auto &[qsid, value] : plan.settings) {
            kb.qmk_settings_set(qsid, value); // its status byte is not looked at
            ++report.settings;
        }
        read_back(kb, plan, report);
    } catch (const std::exception &e) {
        throw LayoutRestoreError(e, report);
    }
    report.stopped_at.clear();
    return report;
}

std::string Keyboard::save_layout() const
{
    return nolt::save_layout(*this);
}

RestoreReport Keyboard::restore_layout(const std::string &data, bool dry_run)
{
    return nolt::restore_layout(*this, data, dry_run);
}

bool layout_file_is_for(const Keyboard &kb, const std::string &data)
{
    return layout_document_is_for(kb, parse_file(data));
}

bool layout_document_is_for(const Keyboard &kb, const Json &doc)
{
    if (!doc.is_object())
        throw LayoutFileError(ErrorKind::LayoutFileNotObject);
    auto uid = doc.find("uid");
    if (uid == doc.end() || !uid->is_number_integer())
        return false;
    if (is_minus_one(*uid))
        return !kb.keyboard_id;
    return uid->is_number_unsigned() && kb.keyboard_id && uid->get<uint64_t>() == *kb.keyboard_id;
}

namespace
{

// The file a chain of symbolic links ends at (which may not exist yet), so
// that a save through a link replaces the file and keeps the link.
std::string final_target(const std::string &path)
{
    std::string p = path;
    for (int hops = 0;; ++hops) {
        struct stat st {
        };
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        if (hops == 40)
            throw std::runtime_error("too many symbolic links");
        std::string target(size_t(std::max<off_t>(st.st_size, 0)) + 256, '\0');
        const ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n < 0)
            throw std::runtime_error(std::strerror(errno));
        if (size_t(n) >= target.size())
            throw std::runtime_error("the symbolic link changed while it was read");
        target.resize(size_t(n));
        const size_t slash = p.find_last_of('/');
        if (target.empty() || target[0] == '/' || slash == std::string::npos)
            p = target;
        else
            p = p.substr(0, slash + 1) + target;
    }
}

} // namespace

void write_file_atomically(const std::string &path, const std::string &bytes)
{
    auto fail = [&](const std::string &why) { throw Error(ErrorKind::SaveFailed, {path, why}); };
    if (path.empty() || path.back() == '/')
        fail("no file name");
    std::string target_path;
    try {
        target_path = final_target(path);
    } catch (const std::runtime_error &e) {
        fail(e.what());
    }
    const size_t slash = target_path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : target_path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? target_path : target_path.substr(slash + 1);
    if (name.empty())
        fail("no file name");
    struct stat target {
    };
    const bool exists = ::stat(target_path.c_str(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode))
        fail("it is not a regular file");

    // A name of our own beside the target; created exclusively, with the
    // mode the umask gives new files (or the old file's mode).
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = format("{}/.{}.{}-{}.tmp", dir, name, ::getpid(), attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            fail(std::strerror(errno));
    }
    if (fd < 0)
        fail("no temporary file could be created beside it");
    auto abandon = [&](const std::string &why) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temp.c_str());
        fail(why);
    };
    if (exists)
        ::fchmod(fd, target.st_mode & 07777);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            abandon(n < 0 ? std::strerror(errno) : "nothing could be written");
        done += size_t(n);
    }
    if (::fsync(fd) != 0)
        abandon(std::strerror(errno));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        abandon(std::strerror(errno));
    if (::rename(temp.c_str(), target_path.c_str()) != 0)
        abandon(std::strerror(errno));
    // The new name itself on disk too.
    if (const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
}

} // namespace nolt
