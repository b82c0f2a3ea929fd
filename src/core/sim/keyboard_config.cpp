#include "core/sim/keyboard_config.h"

#include "core/kle/kle_serial.h"
#include "core/protocol/wire.h"
#include "core/sim/firmware.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace nolt::sim
{

bool Lighting::operator==(const Lighting &o) const
{
    return rgblight_brightness == o.rgblight_brightness && rgblight_effect == o.rgblight_effect &&
           rgblight_speed == o.rgblight_speed && rgblight_hue == o.rgblight_hue &&
           rgblight_sat == o.rgblight_sat && backlight_brightness == o.backlight_brightness &&
           backlight_effect == o.backlight_effect && rgb_mode == o.rgb_mode && rgb_speed == o.rgb_speed &&
           rgb_hue == o.rgb_hue && rgb_sat == o.rgb_sat && rgb_val == o.rgb_val;
}

bool PersistentState::operator==(const PersistentState &o) const
{
    return keymap == o.keymap && encoders == o.encoders && layout_options == o.layout_options &&
           macro_buffer == o.macro_buffer && entries == o.entries && settings == o.settings &&
           lighting == o.lighting;
}

namespace
{

[[noreturn]] void bad(const std::string &member, const std::string &what)
{
    throw std::runtime_error("member \"" + member + "\" " + what);
}

uint64_t number(const Json &v, const std::string &member, uint64_t max)
{
    uint64_t n = parse_uint(v, member.c_str());
    if (n > max)
        bad(member, "is out of range (at most " + std::to_string(max) + ")");
    return n;
}

int64_t int_member(const Json &d, const char *name, int64_t fallback, int64_t min, int64_t max)
{
    auto it = d.find(name);
    if (it == d.end() || it->is_null())
        return fallback;
    int64_t v;
    if (it->is_number_integer())
        v = it->get<int64_t>();
    else if (it->is_string())
        v = static_cast<int64_t>(parse_uint(*it, name));
    else
        bad(name, "must be a whole number");
    if (v < min || v > max)
        bad(name, "is out of range (" + std::to_string(min) + " to " + std::to_string(max) + ")");
    return v;
}

bool bool_member(const Json &d, const char *name, bool fallback)
{
    auto it = d.find(name);
    if (it == d.end() || it->is_null())
        return fallback;
    if (!it->is_boolean())
        bad(name, "must be true or false");
    return it->get<bool>();
}

const Json *array_member(const Json &d, const char *name)
{
    auto it = d.find(name);
    if (it == d.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        bad(name, "must be an array");
    return &*it;
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string resolve(const std::string &base_dir, const std::string &path)
{
    if (path.empty() || path[0] == '/')
        return path;
    return base_dir + "/" + path;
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

Bytes record_from_fields(const Json &fields, size_t table, const std::string &member)
{
    const auto &widths = record_fields()[table];
    if (!fields.is_array() || fields.size() > widths.size())
        bad(member, "entries must be arrays of at most " + std::to_string(widths.size()) + " numbers");
    Bytes rec;
    for (size_t i = 0; i < widths.size(); ++i) {
        uint64_t v = i < fields.size() ? number(fields[i], member, widths[i] == 2 ? 0xFFFF : 0xFF) : 0;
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

std::string to_hex(const Bytes &b)
{
    static const char *digits = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) {
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

std::optional<Bytes> from_hex(const Json &j)
{
    if (!j.is_string())
        return std::nullopt;
    const std::string s = j.get<std::string>();
    if (s.size() % 2)
        return std::nullopt;
    Bytes out;
    for (size_t i = 0; i < s.size(); i += 2) {
        auto nib = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        int hi = nib(s[i]), lo = nib(s[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

// Lighting members by name, for the scenario and the state file alike.
template <typename F> void each_lighting_field(Lighting &l, F f)
{
    f("rgblight_brightness", l.rgblight_brightness);
    f("rgblight_effect", l.rgblight_effect);
    f("rgblight_speed", l.rgblight_speed);
    f("rgblight_hue", l.rgblight_hue);
    f("rgblight_sat", l.rgblight_sat);
    f("backlight_brightness", l.backlight_brightness);
    f("backlight_effect", l.backlight_effect);
    f("rgb_mode", l.rgb_mode);
    f("rgb_speed", l.rgb_speed);
    f("rgb_hue", l.rgb_hue);
    f("rgb_sat", l.rgb_sat);
    f("rgb_val", l.rgb_val);
}

void read_lighting(const Json &j, Lighting &l, const std::string &where)
{
    if (!j.is_object())
        bad(where, "must be an object");
    each_lighting_field(l, [&](const char *name, auto &field) {
        using T = std::remove_reference_t<decltype(field)>;
        if (j.contains(name))
            field = static_cast<T>(number(j[name], where + "." + name, std::numeric_limits<T>::max()));
    });
}

std::pair<int, int> position(const Json &p, const std::string &member)
{
    if (!p.is_array() || p.size() != 2)
        bad(member, "must hold [row, column] pairs");
    return {static_cast<int>(number(p[0], member, 255)), static_cast<int>(number(p[1], member, 255))};
}

int table_index(const Json &j, const std::string &member)
{
    if (j.is_string())
        for (size_t t = 0; t < ENTRY_TABLES; ++t)
            if (j.get<std::string>() == ENTRY_TABLE_NAME[t])
                return static_cast<int>(t);
    bad(member, "names an unknown table (tap_dance, combo, key_override, alt_repeat_key)");
}

void parse_keymap(const Json &d, KeyboardConfig &c, PersistentState &s)
{
    const size_t cells = static_cast<size_t>(c.rows) * c.cols;
    s.keymap.assign(static_cast<size_t>(c.layers) * cells, 0x0001); // KC_TRNS above layer 0
    for (size_t i = 0; i < cells && c.layers > 0; ++i)
        s.keymap[i] = static_cast<uint16_t>(0x04 + i % 0x35); // letters, digits and punctuation
    if (const Json *km = array_member(d, "keymap")) {
        for (size_t l = 0; l < km->size(); ++l) {
            const Json &layer = (*km)[l];
            if (!layer.is_array())
                bad("keymap", "must hold one array of rows per layer");
            for (size_t r = 0; r < layer.size(); ++r) {
                if (!layer[r].is_array())
                    bad("keymap", "must hold one array of keycodes per row");
                for (size_t col = 0; col < layer[r].size(); ++col) {
                    uint16_t v = static_cast<uint16_t>(number(layer[r][col], "keymap", 0xFFFF));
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
    if (const Json *en = array_member(d, "encoders")) {
        for (size_t l = 0; l < en->size(); ++l) {
            const Json &layer = (*en)[l];
            if (!layer.is_array())
                bad("encoders", "must hold one array of encoders per layer");
            for (size_t e = 0; e < layer.size(); ++e) {
                if (!layer[e].is_array() || layer[e].size() != 2)
                    bad("encoders", "must hold a pair of keycodes per encoder");
                for (size_t dir = 0; dir < 2; ++dir) {
                    uint16_t v = static_cast<uint16_t>(number(layer[e][dir], "encoders", 0xFFFF));
                    if (l < static_cast<size_t>(c.layers) && e < static_cast<size_t>(c.encoder_count))
                        s.encoders[(l * c.encoder_count + e) * 2 + dir] = v;
                }
            }
        }
    }
}

} // namespace

KeyboardConfig parse_keyboard_config(const Json &d, const std::string &base_dir)
{
    KeyboardConfig c;
    PersistentState &s = c.initial;

    // The definition: raw text served as it is, a file, or an inline object.
    Json definition = Json::object();
    if (d.contains("definition_text")) {
        if (!d["definition_text"].is_string())
            bad("definition_text", "must be a text");
        c.definition_text = d["definition_text"].get<std::string>();
        try {
            definition = Json::parse(c.definition_text);
        } catch (const std::exception &) {
            definition = Json::object(); // served anyway: a keyboard may carry a broken definition
        }
    } else {
        auto it = d.find("definition");
        if (it == d.end() || it->is_null()) {
            definition = default_definition();
        } else if (it->is_string()) {
            const std::string path = resolve(base_dir, it->get<std::string>());
            try {
                definition = Json::parse(read_file(path));
            } catch (const std::exception &e) {
                bad("definition", "(" + path + "): " + e.what());
            }
        } else if (it->is_object()) {
            definition = *it;
        } else {
            bad("definition", "must be a path or an object");
        }
        c.definition_text = definition.dump();
    }
    if (!definition.is_object())
        definition = Json::object();

    const std::string container = d.value("definition_container", std::string("xz"));
    if (container == "xz")
        c.container = LzmaContainer::Xz;
    else if (container == "lzma_alone")
        c.container = LzmaContainer::LzmaAlone;
    else
        bad("definition_container", "must be \"xz\" or \"lzma_alone\"");
    c.definition_preset = static_cast<uint32_t>(int_member(d, "definition_preset", 6, 0, 9));

    c.via_protocol = static_cast<int>(int_member(d, "via_protocol", 9, -1, 0xFFFF));
    c.nolt_protocol = static_cast<int>(int_member(d, "nolt_protocol", 6, -1, 0x7FFFFFFF));
    c.uid = d.contains("uid") ? parse_uint(d["uid"], "uid") : 0;
    c.layers = static_cast<int>(int_member(d, "layers", 4, 0, 255));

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
    c.encoder_count = static_cast<int>(int_member(d, "encoder_count", scanned_encoders, 0, 255));
    parse_keymap(d, c, s);
    s.layout_options = static_cast<uint32_t>(int_member(d, "layout_options", 0, 0, 0xFFFFFFFF));

    c.macro_count = static_cast<int>(int_member(d, "macro_count", 16, 0, 255));
    c.macro_buffer_size = static_cast<int>(int_member(d, "macro_buffer_size", 1024, 0, 0xFFFF));
    s.macro_buffer.assign(c.macro_buffer_size, 0);
    if (d.contains("macro_buffer")) {
        const Json &mb = d["macro_buffer"];
        Bytes init;
        if (mb.is_string())
            init = to_bytes(mb.get<std::string>());
        else if (mb.is_array())
            for (const Json &b : mb)
                init.push_back(static_cast<uint8_t>(number(b, "macro_buffer", 255)));
        else
            bad("macro_buffer", "must be a text or an array of bytes");
        if (init.size() > s.macro_buffer.size())
            bad("macro_buffer", "is longer than macro_buffer_size");
        std::copy(init.begin(), init.end(), s.macro_buffer.begin());
    }

    // Only a keyboard with the Nolt commands has a lock; a VIA-only one is always open.
    c.locked = bool_member(d, "locked", c.nolt_protocol >= 0);
    if (const Json *keys = array_member(d, "unlock_keys")) {
        if (keys->size() > 15)
            bad("unlock_keys", "holds more than 15 keys");
        for (const Json &k : *keys)
            c.unlock_keys.push_back(position(k, "unlock_keys"));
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
    c.unlock_counter = static_cast<int>(int_member(d, "unlock_counter", 10, 1, 255));
    c.unlock_holding = bool_member(d, "unlock_holding", true);

    c.feature_bits = static_cast<uint8_t>(int_member(d, "feature_bits", 0x03, 0, 255));
    for (size_t t = 0; t < ENTRY_TABLES; ++t) {
        const std::string name = ENTRY_TABLE_NAME[t];
        c.entry_counts[t] = static_cast<int>(int_member(d, (name + "_count").c_str(), 8, 0, 255));
        s.entries[t].assign(c.entry_counts[t], default_record(t));
        if (const Json *init = array_member(d, (name + "_entries").c_str())) {
            if (init->size() > static_cast<size_t>(c.entry_counts[t]))
                bad(name + "_entries", "holds more entries than " + name + "_count");
            for (size_t i = 0; i < init->size(); ++i)
                s.entries[t][i] = record_from_fields((*init)[i], t, name + "_entries");
        }
    }

    std::vector<SettingDef> settings = default_settings();
    if (const Json *list = array_member(d, "settings")) {
        settings.clear();
        std::set<uint16_t> seen;
        for (const Json &e : *list) {
            if (!e.is_object() || !e.contains("qsid"))
                bad("settings", "must hold objects with \"qsid\", \"width\" and \"value\"");
            SettingDef sd;
            sd.qsid = static_cast<uint16_t>(number(e["qsid"], "settings.qsid", 0xFFFE));
            if (sd.qsid == 0)
                bad("settings.qsid", "must be 1 or more: the settings query never reports 0");
            sd.width = static_cast<int>(int_member(e, "width", 1, 1, 4));
            const uint64_t max = sd.width == 4 ? 0xFFFFFFFFull : (1ull << (8 * sd.width)) - 1;
            sd.value =
                e.contains("value") ? static_cast<uint32_t>(number(e["value"], "settings.value", max)) : 0;
            if (!seen.insert(sd.qsid).second)
                bad("settings", "lists qsid " + std::to_string(sd.qsid) + " twice");
            settings.push_back(sd);
        }
    }
    c.settings = settings;
    for (const SettingDef &sd : settings)
        s.settings[sd.qsid] = sd.value;

    if (d.contains("lighting_state"))
        read_lighting(d["lighting_state"], s.lighting, "lighting_state");
    c.noltrgb_version = static_cast<uint16_t>(int_member(d, "noltrgb_version", 1, 0, 0xFFFF));
    c.noltrgb_max_brightness = static_cast<uint8_t>(int_member(d, "noltrgb_max_brightness", 255, 0, 255));
    if (const Json *fx = array_member(d, "noltrgb_supported_effects")) {
        std::set<uint16_t> ids;
        for (const Json &id : *fx)
            ids.insert(static_cast<uint16_t>(number(id, "noltrgb_supported_effects", 0xFFFE)));
        c.noltrgb_supported_effects.assign(ids.begin(), ids.end());
    } else {
        for (uint16_t id = 1; id <= 44; ++id)
            c.noltrgb_supported_effects.push_back(id);
    }

    if (const Json *script = array_member(d, "matrix_script")) {
        for (const Json &f : *script) {
            if (!f.is_object())
                bad("matrix_script", "must hold objects with \"pressed\" and \"polls\"");
            MatrixFrame frame;
            frame.polls = static_cast<int>(int_member(f, "polls", 1, 1, 1000000));
            if (const Json *pressed = array_member(f, "pressed"))
                for (const Json &p : *pressed)
                    frame.pressed.push_back(position(p, "matrix_script.pressed"));
            c.matrix_script.push_back(frame);
        }
    }

    if (d.contains("faults") && d["faults"].is_object()) {
        const Json &f = d["faults"];
        c.corrupt_definition = bool_member(f, "corrupt_definition", false);
        c.definition_size_delta = static_cast<int>(int_member(f, "definition_size_delta", 0, -65536, 65536));
        if (const Json *list = array_member(f, "entry_status")) {
            for (const Json &e : *list) {
                if (!e.is_object())
                    bad("faults.entry_status", "must hold objects with \"table\", \"index\" and \"status\"");
                EntryStatusFault fault;
                fault.table =
                    static_cast<EntryTable>(table_index(e.value("table", Json()), "faults.entry_status"));
                fault.index = static_cast<int>(int_member(e, "index", 0, 0, 255));
                fault.status = static_cast<uint8_t>(int_member(e, "status", 1, 1, 255));
                c.entry_status_faults.push_back(fault);
            }
        }
    }

    if (d.contains("state_file")) {
        if (!d["state_file"].is_string() || d["state_file"].get<std::string>().empty())
            bad("state_file", "must be a path");
        c.state_file = resolve(base_dir, d["state_file"].get<std::string>());
    }
    return c;
}

Json to_state_json(const PersistentState &s)
{
    Json j = Json::object();
    j["keymap"] = s.keymap;
    j["encoders"] = s.encoders;
    j["layout_options"] = s.layout_options;
    j["macro_buffer"] = to_hex(s.macro_buffer);
    for (size_t t = 0; t < ENTRY_TABLES; ++t) {
        Json list = Json::array();
        for (const Bytes &rec : s.entries[t])
            list.push_back(to_hex(rec));
        j[std::string(ENTRY_TABLE_NAME[t]) + "_entries"] = list;
    }
    Json settings = Json::object();
    for (const auto &kv : s.settings)
        settings[std::to_string(kv.first)] = kv.second;
    j["settings"] = settings;
    Json lighting = Json::object();
    Lighting l = s.lighting;
    each_lighting_field(l, [&](const char *name, auto &field) { lighting[name] = field; });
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
            into[i] = static_cast<uint16_t>(number(a[i], name, 0xFFFF));
    };
    words("keymap", s.keymap);
    words("encoders", s.encoders);
    if (j.contains("layout_options"))
        s.layout_options = static_cast<uint32_t>(number(j["layout_options"], "layout_options", 0xFFFFFFFF));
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
                bad(name,
                    "must hold hexadecimal records of " + std::to_string(ENTRY_RECORD_SIZE[t]) + " bytes");
            s.entries[t][i] = *rec;
        }
    }
    if (j.contains("settings") && j["settings"].is_object()) {
        for (const SettingDef &sd : c.settings) {
            auto it = j["settings"].find(std::to_string(sd.qsid));
            if (it != j["settings"].end())
                s.settings[sd.qsid] = static_cast<uint32_t>(number(*it, "settings", 0xFFFFFFFF));
        }
    }
    if (j.contains("lighting"))
        read_lighting(j["lighting"], s.lighting, "lighting");
}

} // namespace nolt::sim
