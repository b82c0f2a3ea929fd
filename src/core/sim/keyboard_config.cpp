#include "core/sim/keyboard_config.h"

#include "core/json_parse.h"
#include "core/kle/kle_serial.h"
#include "core/protocol/wire.h"
#include "core/sim/scenario_reader.h"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>

namespace nolt::sim
{

bool Lighting::operator==(const Lighting &o) const
{
    return rgblight_brightness == o.rgblight_brightness && rgblight_effect == o.rgblight_effect &&
           rgblight_speed == o.rgblight_speed && rgblight_hue == o.rgblight_hue &&
           rgblight_sat == o.rgblight_sat && backlight_level == o.backlight_level &&
           backlight_breathing == o.backlight_breathing && rgb_mode == o.rgb_mode &&
           rgb_speed == o.rgb_speed && rgb_hue == o.rgb_hue && rgb_sat == o.rgb_sat && rgb_val == o.rgb_val;
}

bool PersistentState::operator==(const PersistentState &o) const
{
    return keymap == o.keymap && encoders == o.encoders && layout_options == o.layout_options &&
           macro_buffer == o.macro_buffer && entries == o.entries && settings == o.settings &&
           lighting == o.lighting;
}

namespace
{

[[noreturn]] void bad(const std::string &path, const std::string &what)
{
    throw ScenarioError(path + " " + what);
}

// The array at `path`, or a ScenarioError saying what it should hold.
const Json &array_at(const Json &v, const std::string &path, const std::string &of)
{
    if (!v.is_array())
        bad(path, "must be an array of " + of + ", not " + value_text(v));
    return v;
}

// A definition for a scenario that gives none: a tidy 2 x 3 pad.
Json default_definition()
{
    return Json::parse(R"({"name": "Simulated keyboard", "matrix": {"rows": 2, "cols": 3},
        "layouts": {"keymap": [["0,0", "0,1", "0,2"], ["1,0", "1,1", "1,2"]]}})");
}

// What the firmware needs to know of its own layout: how many encoders it has
// and the first matrix positions, which make the default unlock keys. The
// layout is read as the program reads it (the KLE reader, the same label slots).
void scan_layout(const Json &definition, int &encoder_count, std::vector<std::pair<int, int>> &positions)
{
    auto layouts = definition.find("layouts");
    if (layouts == definition.end() || !layouts->is_object() || !layouts->contains("keymap"))
        return;
    kle::Keyboard layout;
    try {
        layout = kle::Serial::deserialize((*layouts)["keymap"]);
    } catch (const std::exception &) {
        return; // served as it is: the program reports what is wrong with it
    }
    for (const kle::Key &key : layout.keys) {
        auto p = try_parse_label_pair(key.label(0));
        if (!p || p->first < 0 || p->second < 0)
            continue;
        if (is_encoder_key(key)) {
            if (p->first <= 255) // the index travels as one byte
                encoder_count = std::max(encoder_count, p->first + 1);
        } else {
            positions.push_back(*p);
        }
    }
}

// Field widths of each table's record, in record order.
const std::array<std::vector<int>, ENTRY_TABLES> &record_fields()
{
    static const std::array<std::vector<int>, ENTRY_TABLES> f = {
        std::vector<int>{2, 2, 2, 2, 2}, std::vector<int>{2, 2, 2, 2, 2},
        std::vector<int>{2, 2, 2, 1, 1, 1, 1}, std::vector<int>{2, 2, 1, 1}};
    return f;
}

Bytes record_from_fields(const Json &fields, size_t table, const std::string &path)
{
    const auto &widths = record_fields()[table];
    array_at(fields, path, "at most " + std::to_string(widths.size()) + " numbers");
    if (fields.size() > widths.size())
        bad(path, "holds " + std::to_string(fields.size()) + " fields, at most " +
                      std::to_string(widths.size()) + " are allowed");
    Bytes rec;
    for (size_t i = 0; i < widths.size(); ++i) {
        const int64_t max = widths[i] == 2 ? 0xFFFF : 0xFF;
        const int64_t v = i < fields.size() ? whole_number(fields[i], index_path(path, i), 0, max) : 0;
        for (int b = 0; b < widths[i]; ++b)
            rec.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
    return rec;
}

Bytes default_record(size_t table)
{
    Bytes rec(ENTRY_RECORD_SIZE[table], 0);
    if (table == static_cast<size_t>(EntryTable::TapDance)) {
        rec[8] = 200; // tapping term 200 ms, little-endian
        rec[9] = 0;
    }
    return rec;
}

// A handful of common firmware settings with their usual factory values.
std::vector<SettingDef> default_settings()
{
    return {{1, 1, 0},   {2, 2, 50},  {3, 1, 0},   {4, 2, 175}, {5, 1, 5},   {6, 2, 5000},
            {7, 2, 200}, {8, 1, 0},   {9, 2, 10},  {10, 2, 20}, {11, 1, 8},  {12, 1, 10},
            {13, 1, 30}, {14, 2, 10}, {15, 2, 80}, {16, 1, 8},  {17, 1, 40}, {18, 2, 0},
            {19, 2, 80}, {20, 1, 5},  {21, 1, 0},  {22, 2, 200}};
}

std::optional<Bytes> from_hex(const Json &j)
{
    if (!j.is_string())
        return std::nullopt;
    return bytes_from_hex(j.get<std::string>());
}

// Lighting members kept as the host writes them, by name, for the scenario and
// the state file alike; the backlight is read and written on its own.
template <typename F> void each_lighting_field(Lighting &l, F f)
{
    f("rgblight_brightness", l.rgblight_brightness);
    f("rgblight_effect", l.rgblight_effect);
    f("rgblight_speed", l.rgblight_speed);
    f("rgblight_hue", l.rgblight_hue);
    f("rgblight_sat", l.rgblight_sat);
    f("rgb_mode", l.rgb_mode);
    f("rgb_speed", l.rgb_speed);
    f("rgb_hue", l.rgb_hue);
    f("rgb_sat", l.rgb_sat);
    f("rgb_val", l.rgb_val);
}

void read_lighting(ScenarioObject &o, Lighting &l)
{
    each_lighting_field(l, [&](const char *name, auto &field) {
        using T = std::remove_reference_t<decltype(field)>;
        field = static_cast<T>(o.whole(name, field, 0, std::numeric_limits<T>::max()));
    });
}

// The backlight as the host would have set it: a brightness 0 to 255 stored as
// its level, any effect but 0 as breathing.
void read_backlight(ScenarioObject &o, const KeyboardConfig &c, Lighting &l)
{
    const int64_t brightness =
        o.whole("backlight_brightness", c.backlight_brightness_of(l.backlight_level), 0, 255);
    l.backlight_level = c.backlight_level_of(static_cast<uint8_t>(brightness));
    l.backlight_breathing = o.whole("backlight_effect", l.backlight_breathing ? 1 : 0, 0, 255) != 0;
}

std::pair<int, int> position(const Json &p, const std::string &path)
{
    if (!p.is_array() || p.size() != 2)
        bad(path, "must be a [row, column] pair, not " + value_text(p));
    return {static_cast<int>(whole_number(p[0], index_path(path, 0), 0, 255)),
            static_cast<int>(whole_number(p[1], index_path(path, 1), 0, 255))};
}

EntryTable table_named(const std::string &name, const std::string &path)
{
    for (size_t t = 0; t < ENTRY_TABLES; ++t)
        if (name == ENTRY_TABLE_NAME[t])
            return static_cast<EntryTable>(t);
    bad(path, "is \"" + name + "\", not one of tap_dance, combo, key_override, alt_repeat_key");
}

void parse_keymap(ScenarioObject &d, KeyboardConfig &c, PersistentState &s)
{
    const size_t cells = static_cast<size_t>(c.rows) * c.cols;
    s.keymap.assign(static_cast<size_t>(c.layers) * cells, 0x0001); // KC_TRNS above layer 0
    for (size_t i = 0; i < cells && c.layers > 0; ++i)
        s.keymap[i] = static_cast<uint16_t>(0x04 + i % 0x35); // letters, digits and punctuation
    if (const Json *km = d.array("keymap")) {
        const std::string path = d.path_of("keymap");
        for (size_t l = 0; l < km->size(); ++l) {
            const std::string lp = index_path(path, l);
            const Json &layer = array_at((*km)[l], lp, "rows");
            for (size_t r = 0; r < layer.size(); ++r) {
                const std::string rp = index_path(lp, r);
                const Json &row = array_at(layer[r], rp, "keycodes");
                for (size_t col = 0; col < row.size(); ++col) {
                    const auto v =
                        static_cast<uint16_t>(whole_number(row[col], index_path(rp, col), 0, 0xFFFF));
                    // Entries outside the matrix are ignored, as documented.
                    if (l < static_cast<size_t>(c.layers) && r < static_cast<size_t>(c.rows) &&
                        col < static_cast<size_t>(c.cols))
                        s.keymap[(l * c.rows + r) * c.cols + col] = v;
                }
            }
        }
    }
    s.encoders.assign(static_cast<size_t>(c.layers) * c.encoder_count * 2, 0x0001);
    for (int e = 0; e < c.encoder_count && c.layers > 0; ++e) {
        s.encoders[e * 2] = 0x00AA;     // volume down
        s.encoders[e * 2 + 1] = 0x00A9; // volume up
    }
    if (const Json *en = d.array("encoders")) {
        const std::string path = d.path_of("encoders");
        for (size_t l = 0; l < en->size(); ++l) {
            const std::string lp = index_path(path, l);
            const Json &layer = array_at((*en)[l], lp, "[direction 0, direction 1] pairs");
            for (size_t e = 0; e < layer.size(); ++e) {
                const std::string ep = index_path(lp, e);
                if (!layer[e].is_array() || layer[e].size() != 2)
                    bad(ep,
                        "must be a [direction 0, direction 1] pair of keycodes, not " + value_text(layer[e]));
                for (size_t dir = 0; dir < 2; ++dir) {
                    const auto v =
                        static_cast<uint16_t>(whole_number(layer[e][dir], index_path(ep, dir), 0, 0xFFFF));
                    if (l < static_cast<size_t>(c.layers) && e < static_cast<size_t>(c.encoder_count))
                        s.encoders[(l * c.encoder_count + e) * 2 + dir] = v;
                }
            }
        }
    }
}

// The definition: raw text served as it is, a file, or an inline object.
Json read_definition(ScenarioObject &d, const std::string &base_dir, KeyboardConfig &c)
{
    const Json *text = d.get("definition_text");
    const Json *given = d.get("definition"); // the text, when given, is served instead
    if (text) {
        if (!text->is_string())
            bad(d.path_of("definition_text"), "must be a text, not " + value_text(*text));
        c.definition_text = text->get<std::string>();
        try {
            Json parsed = parse_json(c.definition_text);
            return parsed.is_object() ? parsed : Json::object();
        } catch (const std::exception &) {
            return Json::object(); // served anyway: a keyboard may carry a broken definition
        }
    }
    Json definition;
    if (!given) {
        definition = default_definition();
    } else if (given->is_string()) {
        const std::string path = resolve_path(base_dir, given->get<std::string>());
        try {
            definition = parse_json(read_text_file(path));
        } catch (const std::exception &e) {
            bad(d.path_of("definition"), "(" + path + "): " + e.what());
        }
    } else if (given->is_object()) {
        definition = *given;
    } else {
        bad(d.path_of("definition"), "must be a path or an object, not " + value_text(*given));
    }
    c.definition_text = definition.dump();
    return definition.is_object() ? definition : Json::object();
}

} // namespace

// Faults of the settings query and get, and of the NoltRGB effects read.
static void read_settings_lighting_faults(ScenarioObject &f, KeyboardConfig &c)
{
    c.settings_query_fault = f.text("settings_query", "");
    if (!c.settings_query_fault.empty() && c.settings_query_fault != "shuffled" &&
        c.settings_query_fault != "repeated" && c.settings_query_fault != "endless")
        bad(f.path_of("settings_query"),
            "is \"" + c.settings_query_fault + "\", not \"shuffled\", \"repeated\" or \"endless\"");
    if (const Json *list = f.array("settings_get_failures"))
        for (size_t i = 0; i < list->size(); ++i)
            c.settings_get_failures.push_back(static_cast<uint16_t>(
                whole_number((*list)[i], index_path(f.path_of("settings_get_failures"), i), 0, 0xFFFF)));
    c.noltrgb_supported_endless = f.flag("noltrgb_supported_endless", false);
}

KeyboardConfig parse_keyboard_config(const Json &device, const std::string &base_dir)
{
    ScenarioObject d(device, "device");
    return parse_keyboard_config(d, base_dir);
}

KeyboardConfig parse_keyboard_config(ScenarioObject &d, const std::string &base_dir)
{
    KeyboardConfig c;
    PersistentState &s = c.initial;

    const Json definition = read_definition(d, base_dir, c);

    const std::string container = d.text("definition_container", "xz");
    if (container == "xz")
        c.container = LzmaContainer::Xz;
    else if (container == "lzma_alone")
        c.container = LzmaContainer::LzmaAlone;
    else
        bad(d.path_of("definition_container"), "is \"" + container + "\", not \"xz\" or \"lzma_alone\"");
    c.definition_preset = static_cast<uint32_t>(d.whole("definition_preset", 6, 0, 9));

    c.via_protocol = static_cast<int>(d.whole("via_protocol", 9, -1, 0xFFFF));
    c.nolt_protocol = static_cast<int>(d.whole("nolt_protocol", 6, -1, 0x7FFFFFFF));
    c.uid = d.whole_u64("uid", 0);
    c.layers = static_cast<int>(d.whole("layers", 4, 0, 255));

    // The matrix comes from the definition; a definition without one serves an empty matrix.
    auto matrix = definition.find("matrix");
    if (matrix != definition.end() && matrix->is_object()) {
        auto dim = [&](const char *name) {
            auto v = matrix->find(name);
            return v != matrix->end() && v->is_number_integer()
                       ? std::clamp<int64_t>(v->get<int64_t>(), 0, 255)
                       : 0;
        };
        c.rows = static_cast<int>(dim("rows"));
        c.cols = static_cast<int>(dim("cols"));
    }
    if (definition.contains("lighting") && definition["lighting"].is_string())
        c.lighting = definition["lighting"].get<std::string>();

    std::vector<std::pair<int, int>> positions;
    int scanned_encoders = 0;
    scan_layout(definition, scanned_encoders, positions);
    c.encoder_count = static_cast<int>(d.whole("encoder_count", scanned_encoders, 0, 255));
    parse_keymap(d, c, s);
    c.layout_options_size = static_cast<int>(d.whole("layout_options_size", 4, 1, 4));
    s.layout_options = static_cast<uint32_t>(
        d.whole("layout_options", 0, 0, static_cast<int64_t>(c.kept_layout_options(0xFFFFFFFF))));

    c.macro_count = static_cast<int>(d.whole("macro_count", 16, 0, 255));
    c.macro_buffer_size = static_cast<int>(d.whole("macro_buffer_size", 1024, 0, 0xFFFF));
    s.macro_buffer.assign(c.macro_buffer_size, 0);
    if (const Json *mb = d.get("macro_buffer")) {
        const std::string path = d.path_of("macro_buffer");
        Bytes init;
        if (mb->is_string())
            init = to_bytes(mb->get<std::string>());
        else if (mb->is_array())
            for (size_t i = 0; i < mb->size(); ++i)
                init.push_back(static_cast<uint8_t>(whole_number((*mb)[i], index_path(path, i), 0, 255)));
        else
            bad(path, "must be a text or an array of bytes, not " + value_text(*mb));
        if (init.size() > s.macro_buffer.size())
            bad(path, "holds " + std::to_string(init.size()) + " bytes, more than macro_buffer_size (" +
                          std::to_string(s.macro_buffer.size()) + ")");
        std::copy(init.begin(), init.end(), s.macro_buffer.begin());
    }

    // Only a keyboard with the Nolt commands has a lock; a VIA-only one is always open.
    c.locked = d.flag("locked", c.nolt_protocol >= 0);
    if (const Json *keys = d.array("unlock_keys")) {
        const std::string path = d.path_of("unlock_keys");
        if (keys->size() > 15)
            bad(path, "holds " + std::to_string(keys->size()) + " keys, at most 15 are allowed");
        for (size_t i = 0; i < keys->size(); ++i)
            c.unlock_keys.push_back(position((*keys)[i], index_path(path, i)));
    } else {
        for (const auto &p : positions) {
            if (c.unlock_keys.size() == 2)
                break;
            if (std::find(c.unlock_keys.begin(), c.unlock_keys.end(), p) == c.unlock_keys.end())
                c.unlock_keys.push_back(p);
        }
        if (c.unlock_keys.empty())
            c.unlock_keys.push_back({0, 0});
    }
    c.unlock_counter = static_cast<int>(d.whole("unlock_counter", 10, 1, 255));
    c.unlock_holding = d.flag("unlock_holding", true);

    c.feature_bits = static_cast<uint8_t>(d.whole("feature_bits", 0x03, 0, 255));
    for (size_t t = 0; t < ENTRY_TABLES; ++t) {
        const std::string name = ENTRY_TABLE_NAME[t];
        c.entry_counts[t] = static_cast<int>(d.whole(name + "_count", 8, 0, 255));
        s.entries[t].assign(c.entry_counts[t], default_record(t));
        if (const Json *init = d.array(name + "_entries")) {
            const std::string path = d.path_of(name + "_entries");
            if (init->size() > static_cast<size_t>(c.entry_counts[t]))
                bad(path, "holds " + std::to_string(init->size()) + " entries, more than " + name +
                              "_count (" + std::to_string(c.entry_counts[t]) + ")");
            for (size_t i = 0; i < init->size(); ++i)
                s.entries[t][i] = record_from_fields((*init)[i], t, index_path(path, i));
        }
    }

    std::vector<SettingDef> settings = default_settings();
    if (const Json *list = d.array("settings")) {
        settings.clear();
        std::set<uint16_t> seen;
        for (size_t i = 0; i < list->size(); ++i) {
            ScenarioObject e((*list)[i], index_path(d.path_of("settings"), i));
            if (!e.get("qsid"))
                bad(e.path_of("qsid"), "is missing");
            SettingDef sd;
            sd.qsid = static_cast<uint16_t>(e.whole("qsid", 0, 1, 0xFFFE)); // the query never reports 0
            sd.width = static_cast<int>(e.whole("width", 1, 1, 4));
            const int64_t max = sd.width == 4 ? 0xFFFFFFFFll : (1ll << (8 * sd.width)) - 1;
            sd.value = static_cast<uint32_t>(e.whole("value", 0, 0, max));
            e.finish();
            if (!seen.insert(sd.qsid).second)
                bad(e.path_of("qsid"), "repeats qsid " + std::to_string(sd.qsid));
            settings.push_back(sd);
        }
    }
    c.settings = settings;
    for (const SettingDef &sd : settings)
        s.settings[sd.qsid] = sd.value;

    c.backlight_levels = static_cast<int>(d.whole("backlight_levels", 3, 1, 31));
    s.lighting.backlight_level = c.backlight_level_of(128);
    if (ScenarioObject *l = d.object("lighting_state")) {
        read_lighting(*l, s.lighting);
        read_backlight(*l, c, s.lighting);
    }
    c.noltrgb_version = static_cast<uint16_t>(d.whole("noltrgb_version", 1, 0, 0xFFFF));
    c.noltrgb_max_brightness = static_cast<uint8_t>(d.whole("noltrgb_max_brightness", 255, 0, 255));
    if (const Json *fx = d.array("noltrgb_supported_effects")) {
        std::set<uint16_t> ids;
        for (size_t i = 0; i < fx->size(); ++i)
            ids.insert(static_cast<uint16_t>(
                whole_number((*fx)[i], index_path(d.path_of("noltrgb_supported_effects"), i), 0, 0xFFFE)));
        c.noltrgb_supported_effects.assign(ids.begin(), ids.end());
    } else {
        for (uint16_t id = 1; id <= 44; ++id)
            c.noltrgb_supported_effects.push_back(id);
    }

    if (const Json *script = d.array("matrix_script")) {
        for (size_t i = 0; i < script->size(); ++i) {
            ScenarioObject f((*script)[i], index_path(d.path_of("matrix_script"), i));
            MatrixFrame frame;
            frame.polls = static_cast<int>(f.whole("polls", 1, 1, 1000000));
            if (const Json *pressed = f.array("pressed"))
                for (size_t k = 0; k < pressed->size(); ++k)
                    frame.pressed.push_back(position((*pressed)[k], index_path(f.path_of("pressed"), k)));
            f.finish();
            c.matrix_script.push_back(frame);
        }
    }

    // Firmware faults; the transport faults of the same object are the backend's.
    if (ScenarioObject *f = d.object("faults")) {
        c.corrupt_definition = f->flag("corrupt_definition", false);
        c.definition_size_delta = static_cast<int>(f->whole("definition_size_delta", 0, -65536, 65536));
        if (const Json *list = f->array("entry_status")) {
            for (size_t i = 0; i < list->size(); ++i) {
                ScenarioObject e((*list)[i], index_path(f->path_of("entry_status"), i));
                EntryStatusFault fault;
                fault.table = table_named(e.text("table", ""), e.path_of("table"));
                fault.index = static_cast<int>(e.whole("index", 0, 0, 255));
                fault.status = static_cast<uint8_t>(e.whole("status", 1, 1, 255));
                e.finish();
                c.entry_status_faults.push_back(fault);
            }
        }
        read_settings_lighting_faults(*f, c);
    }

    if (const Json *sf = d.get("state_file")) {
        if (!sf->is_string() || sf->get<std::string>().empty())
            bad(d.path_of("state_file"), "must be a path, not " + value_text(*sf));
        c.state_file = resolve_path(base_dir, sf->get<std::string>());
    }
    return c;
}

Json to_state_json(const PersistentState &s)
{
    Json j = Json::object();
    j["keymap"] = s.keymap;
    j["encoders"] = s.encoders;
    j["layout_options"] = s.layout_options;
    j["macro_buffer"] = hex_text(s.macro_buffer);
    for (size_t t = 0; t < ENTRY_TABLES; ++t) {
        Json list = Json::array();
        for (const Bytes &rec : s.entries[t])
            list.push_back(hex_text(rec));
        j[std::string(ENTRY_TABLE_NAME[t]) + "_entries"] = list;
    }
    Json settings = Json::object();
    for (const auto &kv : s.settings)
        settings[std::to_string(kv.first)] = kv.second;
    j["settings"] = settings;
    Json lighting = Json::object();
    Lighting l = s.lighting;
    each_lighting_field(l, [&](const char *name, auto &field) { lighting[name] = field; });
    lighting["backlight_level"] = l.backlight_level;
    lighting["backlight_effect"] = l.backlight_breathing ? 1 : 0;
    j["lighting"] = lighting;
    return j;
}

void from_state_json(const Json &j, const KeyboardConfig &c, PersistentState &s)
{
    if (!j.is_object())
        throw std::runtime_error("expected an object");
    // Sizes come from the keyboard, not the file: a file written for another
    // layout only fills what fits.
    auto words = [&](const char *name, std::vector<uint16_t> &into) {
        if (!j.contains(name) || !j[name].is_array())
            return;
        const Json &a = j[name];
        for (size_t i = 0; i < a.size() && i < into.size(); ++i)
            into[i] = static_cast<uint16_t>(whole_number(a[i], index_path(name, i), 0, 0xFFFF));
    };
    words("keymap", s.keymap);
    words("encoders", s.encoders);
    if (j.contains("layout_options")) {
        const auto word =
            static_cast<uint32_t>(whole_number(j["layout_options"], "layout_options", 0, 0xFFFFFFFF));
        if (c.kept_layout_options(word) == word) // a word wider than the keyboard keeps does not fit
            s.layout_options = word;
    }
    if (j.contains("macro_buffer")) {
        auto b = from_hex(j["macro_buffer"]);
        if (!b)
            bad("macro_buffer", "must be hexadecimal text");
        std::copy(b->begin(), b->begin() + std::min(b->size(), s.macro_buffer.size()),
                  s.macro_buffer.begin());
    }
    for (size_t t = 0; t < ENTRY_TABLES; ++t) {
        const std::string name = std::string(ENTRY_TABLE_NAME[t]) + "_entries";
        if (!j.contains(name) || !j[name].is_array())
            continue;
        const Json &a = j[name];
        for (size_t i = 0; i < a.size() && i < s.entries[t].size(); ++i) {
            auto rec = from_hex(a[i]);
            if (!rec || rec->size() != ENTRY_RECORD_SIZE[t])
                bad(index_path(name, i),
                    "must be a hexadecimal record of " + std::to_string(ENTRY_RECORD_SIZE[t]) + " bytes");
            s.entries[t][i] = *rec;
        }
    }
    if (j.contains("settings") && j["settings"].is_object()) {
        for (const SettingDef &sd : c.settings) {
            auto it = j["settings"].find(std::to_string(sd.qsid));
            if (it != j["settings"].end())
                s.settings[sd.qsid] = static_cast<uint32_t>(
                    whole_number(*it, member_path("settings", std::to_string(sd.qsid)), 0, 0xFFFFFFFF));
        }
    }
    if (j.contains("lighting")) {
        ScenarioObject lighting(j["lighting"], "lighting");
        read_lighting(lighting, s.lighting);
        if (const Json *level = lighting.get("backlight_level"))
            // A level above the keyboard's count is brought down to it, as QMK does at start.
            s.lighting.backlight_level = static_cast<uint8_t>(std::min<int64_t>(
                whole_number(*level, "lighting.backlight_level", 0, 255), c.backlight_levels));
        else if (const Json *brightness = lighting.get("backlight_brightness")) // a brightness instead
            s.lighting.backlight_level = c.backlight_level_of(
                static_cast<uint8_t>(whole_number(*brightness, "lighting.backlight_brightness", 0, 255)));
        s.lighting.backlight_breathing =
            lighting.whole("backlight_effect", s.lighting.backlight_breathing ? 1 : 0, 0, 255) != 0;
    }
}

} // namespace nolt::sim
