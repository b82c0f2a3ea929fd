#include "core/sim/keyboard_firmware.h"

#include "core/clock.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/protocol/wire.h"
#include "core/sim/scenario_reader.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace nolt::sim
{
namespace
{

// VIA commands and values QMK answers that the program does not name: the
// reboot into the bootloader (sent without a name), the rest sent by other tools.
constexpr uint8_t VIA_KEYMAP_RESET = 0x06;
constexpr uint8_t VIA_JUMP_TO_BOOTLOADER = 0x0B;
constexpr uint8_t VIA_MACRO_RESET = 0x10;
constexpr uint8_t VIA_KEYMAP_SET_BUFFER = 0x13;
constexpr uint8_t VIA_UPTIME = 0x01;
constexpr size_t REPLY_LEN = 32;

uint16_t be16(const Bytes &b, size_t at)
{
    return static_cast<uint16_t>(get_be(b, at, 2));
}
uint16_t le16(const Bytes &b, size_t at)
{
    return static_cast<uint16_t>(get_le(b, at, 2));
}

// What QMK answers to a command it does not handle: the request, marked in byte 0.
Bytes unhandled(const Bytes &req)
{
    Bytes r = req;
    r[0] = 0xFF;
    return r;
}

// Copies `len` bytes of a buffer starting at `offset` into the reply from byte 4;
// bytes outside the buffer read as 0.
template <typename Get> void read_window(Bytes &reply, size_t offset, size_t len, size_t size, Get get)
{
    len = std::min(len, BUFFER_FETCH_CHUNK);
    for (size_t i = 0; i < len; ++i)
        reply[4 + i] = offset + i < size ? get(offset + i) : 0;
}

// Scenarios are built again and again by tests and tools; the same definition
// is compressed once per process.
Bytes compress_once(const std::string &text, LzmaContainer container, uint32_t preset)
{
    static std::mutex mutex;
    static std::map<std::tuple<std::string, LzmaContainer, uint32_t>, Bytes> cache;
    auto key = std::make_tuple(text, container, preset);
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = cache.find(key);
        if (it != cache.end())
            return it->second;
    }
    Bytes data = lzma_compress(text, container, preset);
    std::lock_guard<std::mutex> lock(mutex);
    if (cache.size() >= 64)
        cache.clear();
    cache.emplace(std::move(key), data);
    return data;
}

} // namespace

KeyboardFirmware::KeyboardFirmware(KeyboardConfig config) : config_(std::move(config))
{
    if (config_.nolt_protocol < 0)
        config_.locked = false; // the lock lives in the Nolt commands
    mem_ = config_.initial;
    if (!config_.state_file.empty()) {
        std::error_code absent;
        if (std::filesystem::exists(config_.state_file, absent)) {
            try {
                from_state_json(parse_json(read_text_file(config_.state_file)), config_, mem_);
            } catch (const std::exception &e) {
                throw std::runtime_error("state file " + config_.state_file + ": " + e.what());
            }
        }
    }
    if (config_.nolt_protocol >= 0) {
        compressed_ = compress_once(config_.definition_text, config_.container, config_.definition_preset);
        if (config_.corrupt_definition && !compressed_.empty()) {
            // Damage the middle of the stream (caught by the xz check) and, for
            // the container without a check, the properties byte as well.
            for (size_t i = compressed_.size() / 2; i < compressed_.size() && i < compressed_.size() / 2 + 8;
                 ++i)
                compressed_[i] ^= 0xA5;
            if (config_.container == LzmaContainer::LzmaAlone)
                compressed_[0] = 0xFF;
        }
    }
    holding_ = config_.unlock_holding;
    power_cycle();
}

void KeyboardFirmware::boot_from_bootloader(bool new_image, bool insecure_start)
{
    if (new_image) {
        mem_ = config_.initial;
        persist();
    }
    power_cycle();
    if (insecure_start)
        locked_ = false;
}

void KeyboardFirmware::power_cycle()
{
    locked_ = config_.locked;
    unlock_in_progress_ = false;
    unlock_counter_ = config_.unlock_counter;
    live_lighting_ = mem_.lighting;
    script_frame_ = 0;
    script_polls_ = 0;
    disconnect_ = false;
    powered_at_ms_ = clock::now_ms();
}

void KeyboardFirmware::set_matrix_script(std::vector<MatrixFrame> script)
{
    config_.matrix_script = std::move(script);
    script_frame_ = 0;
    script_polls_ = 0;
}

bool KeyboardFirmware::take_disconnect()
{
    bool d = disconnect_;
    disconnect_ = false;
    return d;
}

std::optional<Bytes> KeyboardFirmware::handle(const Bytes &request)
{
    Bytes req = request;
    req.resize(REPLY_LEN, 0);
    if (req[0] == CMD_VIA_NOLT_PREFIX)
        return config_.nolt_protocol < 0 ? unhandled(req) : handle_nolt(req);
    return handle_via(req);
}

bool KeyboardFirmware::declares(const char *system) const
{
    const std::string &l = config_.lighting;
    const std::string s = system;
    if (s == "rgblight")
        return l == "qmk_rgblight" || l == "qmk_backlight_rgblight";
    if (s == "backlight")
        return l == "qmk_backlight" || l == "qmk_backlight_rgblight";
    return l == "noltrgb";
}

Bytes KeyboardFirmware::handle_via(const Bytes &req)
{
    Bytes r = req; // VIA replies are the request with the answer written over it
    const size_t rows = config_.rows, cols = config_.cols, layers = config_.layers;
    const size_t keys = layers * rows * cols;
    switch (req[0]) {
    case CMD_VIA_GET_PROTOCOL_VERSION:
        store_be(r, 1, static_cast<uint16_t>(config_.via_protocol), 2);
        return r;
    case CMD_VIA_GET_KEYBOARD_VALUE:
        if (req[1] == VIA_UPTIME) {
            // Milliseconds since power-up in 32 bits, wrapping as the firmware's timer does.
            store_be(r, 2, static_cast<uint32_t>(clock::now_ms() - powered_at_ms_), 4);
            return r;
        }
        if (req[1] == VIA_LAYOUT_OPTIONS) {
            store_be(r, 2, mem_.layout_options, 4);
            return r;
        }
        if (req[1] == VIA_SWITCH_MATRIX_STATE) {
            fill_matrix(r);
            return r;
        }
        return unhandled(req);
    case CMD_VIA_SET_KEYBOARD_VALUE:
        if (req[1] == VIA_LAYOUT_OPTIONS) {
            // The keyboard keeps the low layout_options_size bytes of the word.
            mem_.layout_options = config_.kept_layout_options(static_cast<uint32_t>(get_be(req, 2, 4)));
            persist();
            return r;
        }
        return unhandled(req);
    case CMD_VIA_GET_KEYCODE: {
        size_t l = req[1], row = req[2], col = req[3];
        store_be(r, 4,
                 l < layers && row < rows && col < cols ? mem_.keymap[(l * rows + row) * cols + col] : 0, 2);
        return r;
    }
    case CMD_VIA_SET_KEYCODE: {
        size_t l = req[1], row = req[2], col = req[3];
        uint16_t code = be16(req, 4);
        if (l >= layers || row >= rows || col >= cols)
            return r;
        if (locked_ && code == config_.boot_keycode())
            return r; // the bootloader key needs an unlocked keyboard
        mem_.keymap[(l * rows + row) * cols + col] = code;
        persist();
        return r;
    }
    case VIA_KEYMAP_RESET:
        // Back to the keymap the firmware was built with, encoders included.
        if (mem_.keymap != config_.initial.keymap || mem_.encoders != config_.initial.encoders) {
            mem_.keymap = config_.initial.keymap;
            mem_.encoders = config_.initial.encoders;
            persist();
        }
        return r;
    case CMD_VIA_LIGHTING_SET_VALUE:
        return handle_lighting_set(req);
    case CMD_VIA_LIGHTING_GET_VALUE:
        return handle_lighting_get(req);
    case CMD_VIA_LIGHTING_SAVE:
        if (!declares("backlight") && !declares("rgblight") && !declares("noltrgb"))
            return unhandled(req); // no lighting to save
        if (mem_.lighting != live_lighting_) {
            mem_.lighting = live_lighting_;
            persist();
        }
        return r;
    case VIA_JUMP_TO_BOOTLOADER:
        if (config_.nolt_protocol < 0)
            return unhandled(req); // QMK's VIA code has no jump: the keyboard stays on the bus
        if (!locked_) {
            ++bootloader_jumps_;
            disconnect_ = true;
        }
        return r;
    case CMD_VIA_MACRO_GET_COUNT:
        r[1] = static_cast<uint8_t>(config_.macro_count);
        return r;
    case CMD_VIA_MACRO_GET_BUFFER_SIZE:
        store_be(r, 1, static_cast<uint16_t>(config_.macro_buffer_size), 2);
        return r;
    case CMD_VIA_MACRO_GET_BUFFER:
        read_window(r, be16(req, 1), req[3], mem_.macro_buffer.size(),
                    [&](size_t i) { return mem_.macro_buffer[i]; });
        return r;
    case CMD_VIA_MACRO_SET_BUFFER: {
        if (locked_)
            return r; // macros are rewritten only on an unlocked keyboard
        const size_t offset = be16(req, 1), len = std::min<size_t>(req[3], BUFFER_FETCH_CHUNK);
        bool changed = false;
        for (size_t i = 0; i < len && offset + i < mem_.macro_buffer.size(); ++i) {
            changed = changed || mem_.macro_buffer[offset + i] != req[4 + i];
            mem_.macro_buffer[offset + i] = req[4 + i];
        }
        if (changed)
            persist();
        return r;
    }
    case VIA_MACRO_RESET:
        if (locked_)
            return r; // a macro rewrite like any other
        if (std::any_of(mem_.macro_buffer.begin(), mem_.macro_buffer.end(),
                        [](uint8_t b) { return b != 0; })) {
            std::fill(mem_.macro_buffer.begin(), mem_.macro_buffer.end(), 0);
            persist();
        }
        return r;
    case CMD_VIA_GET_LAYER_COUNT:
        r[1] = static_cast<uint8_t>(config_.layers);
        return r;
    case CMD_VIA_KEYMAP_GET_BUFFER:
        read_window(r, be16(req, 1), req[3], keys * 2, [&](size_t i) {
            uint16_t code = mem_.keymap[i / 2];
            return static_cast<uint8_t>(i % 2 == 0 ? code >> 8 : code);
        });
        return r;
    case VIA_KEYMAP_SET_BUFFER:
        set_keymap_bytes(be16(req, 1), std::min<size_t>(req[3], BUFFER_FETCH_CHUNK), req);
        return r;
    default:
        return unhandled(req);
    }
}

void KeyboardFirmware::set_keymap_bytes(size_t offset, size_t len, const Bytes &req)
{
    const size_t size = mem_.keymap.size() * 2;
    if (offset >= size)
        return;
    len = std::min(len, size - offset);
    // Each key the bytes touch takes its new keycode whole, so a locked keyboard
    // can keep the bootloader key out however the bytes are cut.
    std::vector<uint16_t> keys(mem_.keymap.begin() + offset / 2,
                               mem_.keymap.begin() + (offset + len + 1) / 2);
    for (size_t i = 0; i < len; ++i) {
        const size_t at = offset + i;
        uint16_t &code = keys[at / 2 - offset / 2];
        code = at % 2 == 0 ? static_cast<uint16_t>(req[4 + i] << 8 | (code & 0xFF))
                           : static_cast<uint16_t>((code & 0xFF00) | req[4 + i]);
    }
    bool changed = false;
    for (size_t k = 0; k < keys.size(); ++k) {
        uint16_t &old = mem_.keymap[offset / 2 + k];
        if (keys[k] == old || (locked_ && keys[k] == config_.boot_keycode()))
            continue;
        old = keys[k];
        changed = true;
    }
    if (changed)
        persist();
}

void KeyboardFirmware::fill_matrix(Bytes &r)
{
    std::fill(r.begin() + 2, r.end(), 0);
    if (locked_)
        return; // the switch matrix is readable only when unlocked
    if (config_.matrix_script.empty())
        return;
    const MatrixFrame &frame = config_.matrix_script[script_frame_];
    const size_t per_row = (static_cast<size_t>(config_.cols) + 7) / 8;
    for (const auto &p : frame.pressed) {
        const size_t row = p.first, col = p.second;
        if (row >= static_cast<size_t>(config_.rows) || col >= static_cast<size_t>(config_.cols))
            continue;
        const size_t at = 2 + row * per_row + (per_row - 1 - col / 8);
        if (at < r.size())
            r[at] |= static_cast<uint8_t>(1u << (col % 8));
    }
    if (++script_polls_ >= frame.polls) {
        script_polls_ = 0;
        script_frame_ = (script_frame_ + 1) % config_.matrix_script.size();
    }
}

Bytes KeyboardFirmware::handle_lighting_get(const Bytes &req)
{
    Bytes r = req;
    const Lighting &l = live_lighting_;
    const uint8_t id = req[1];
    if (declares("backlight") && (id == QMK_BACKLIGHT_BRIGHTNESS || id == QMK_BACKLIGHT_EFFECT)) {
        r[2] = id == QMK_BACKLIGHT_BRIGHTNESS ? config_.backlight_brightness_of(l.backlight_level)
                                              : (l.backlight_breathing ? 1 : 0);
        return r;
    }
    if (declares("rgblight")) {
        switch (id) {
        case QMK_RGBLIGHT_BRIGHTNESS:
            r[2] = l.rgblight_brightness;
            return r;
        case QMK_RGBLIGHT_EFFECT:
            r[2] = l.rgblight_effect;
            return r;
        case QMK_RGBLIGHT_EFFECT_SPEED:
            r[2] = l.rgblight_speed;
            return r;
        case QMK_RGBLIGHT_COLOR:
            r[2] = l.rgblight_hue;
            r[3] = l.rgblight_sat;
            return r;
        default:
            break;
        }
    }
    if (declares("noltrgb")) {
        switch (id) {
        case NOLTRGB_GET_INFO:
            store_le(r, 2, config_.noltrgb_version, 2);
            r[4] = config_.noltrgb_max_brightness;
            return r;
        case NOLTRGB_GET_MODE:
            store_le(r, 2, l.rgb_mode, 2);
            r[4] = l.rgb_speed;
            r[5] = l.rgb_hue;
            r[6] = l.rgb_sat;
            r[7] = l.rgb_val;
            return r;
        case NOLTRGB_GET_SUPPORTED: {
            // Up to fifteen supported ids above the one asked for, then 0xFFFF.
            const uint16_t after = le16(req, 2);
            if (config_.noltrgb_supported_endless)
                return endless_page(r, 2, config_.noltrgb_supported_effects);
            std::fill(r.begin() + 2, r.end(), 0xFF);
            size_t at = 2;
            for (uint16_t id16 : config_.noltrgb_supported_effects) {
                if (id16 <= after)
                    continue;
                if (at + 2 > r.size())
                    break;
                store_le(r, at, id16, 2);
                at += 2;
            }
            return r;
        }
        default:
            break;
        }
    }
    return unhandled(req);
}

Bytes KeyboardFirmware::handle_lighting_set(const Bytes &req)
{
    Bytes r = req;
    Lighting &l = live_lighting_;
    const uint8_t id = req[1];
    if (declares("backlight") && id == QMK_BACKLIGHT_BRIGHTNESS) {
        l.backlight_level = config_.backlight_level_of(req[2]);
        return r;
    }
    if (declares("backlight") && id == QMK_BACKLIGHT_EFFECT) {
        l.backlight_breathing = req[2] != 0;
        return r;
    }
    if (declares("rgblight")) {
        switch (id) {
        case QMK_RGBLIGHT_BRIGHTNESS:
            l.rgblight_brightness = req[2];
            return r;
        case QMK_RGBLIGHT_EFFECT:
            l.rgblight_effect = req[2];
            return r;
        case QMK_RGBLIGHT_EFFECT_SPEED:
            l.rgblight_speed = req[2];
            return r;
        case QMK_RGBLIGHT_COLOR:
            l.rgblight_hue = req[2];
            l.rgblight_sat = req[3];
            return r;
        default:
            break;
        }
    }
    if (declares("noltrgb") && id == NOLTRGB_SET_MODE) {
        l.rgb_mode = le16(req, 2);
        l.rgb_speed = req[4];
        l.rgb_hue = req[5];
        l.rgb_sat = req[6];
        l.rgb_val = std::min(req[7], config_.noltrgb_max_brightness); // the firmware's brightness cap
        return r;
    }
    return unhandled(req);
}

Bytes KeyboardFirmware::handle_nolt(const Bytes &req)
{
    Bytes r(REPLY_LEN, 0); // Nolt replies carry their values from byte 0
    const size_t layers = config_.layers, encoders = config_.encoder_count;
    switch (req[1]) {
    case CMD_NOLT_GET_KEYBOARD_ID:
        store_le(r, 0, static_cast<uint32_t>(config_.nolt_protocol), 4);
        store_le(r, 4, config_.uid, 8);
        return r;
    case CMD_NOLT_GET_SIZE: {
        const int64_t size = static_cast<int64_t>(compressed_.size()) + config_.definition_size_delta;
        store_le(r, 0, static_cast<uint32_t>(std::max<int64_t>(size, 0)), 4);
        return r;
    }
    case CMD_NOLT_GET_DEFINITION: {
        const uint64_t start =
            static_cast<uint64_t>(req[2] | req[3] << 8 | req[4] << 16) | static_cast<uint64_t>(req[5]) << 24;
        for (uint64_t i = 0; i < REPLY_LEN; ++i)
            if (start * REPLY_LEN + i < compressed_.size())
                r[i] = compressed_[start * REPLY_LEN + i];
        return r;
    }
    case CMD_NOLT_GET_ENCODER: {
        const size_t l = req[2], e = req[3];
        if (l < layers && e < encoders) {
            store_be(r, 0, mem_.encoders[(l * encoders + e) * 2], 2);
            store_be(r, 2, mem_.encoders[(l * encoders + e) * 2 + 1], 2);
        }
        return r;
    }
    case CMD_NOLT_SET_ENCODER: {
        const size_t l = req[2], e = req[3], dir = req[4];
        const uint16_t code = be16(req, 5);
        if (l >= layers || e >= encoders || dir > 1)
            return r;
        if (locked_ && code == config_.boot_keycode())
            return r;
        mem_.encoders[(l * encoders + e) * 2 + dir] = code;
        persist();
        return r;
    }
    case CMD_NOLT_GET_UNLOCK_STATUS: {
        r[0] = locked_ ? 0 : 1;
        r[1] = unlock_in_progress_ ? 1 : 0;
        std::fill(r.begin() + 2, r.end(), 0xFF);
        for (size_t i = 0; i < config_.unlock_keys.size() && i < 15; ++i) {
            r[2 + 2 * i] = static_cast<uint8_t>(config_.unlock_keys[i].first);
            r[3 + 2 * i] = static_cast<uint8_t>(config_.unlock_keys[i].second);
        }
        return r;
    }
    case CMD_NOLT_UNLOCK_START:
        if (locked_) {
            unlock_in_progress_ = true;
            unlock_counter_ = config_.unlock_counter;
        }
        return r;
    case CMD_NOLT_UNLOCK_POLL:
        if (unlock_in_progress_) {
            // The counter runs down while the keys are held and starts over when they are let go.
            if (holding_)
                --unlock_counter_;
            else
                unlock_counter_ = config_.unlock_counter;
            if (unlock_counter_ <= 0) {
                unlock_counter_ = 0;
                locked_ = false;
                unlock_in_progress_ = false;
            }
        }
        r[0] = locked_ ? 0 : 1;
        r[1] = unlock_in_progress_ ? 1 : 0;
        r[2] = static_cast<uint8_t>(locked_ ? unlock_counter_ : 0);
        return r;
    case CMD_NOLT_LOCK:
        if (config_.nolt_protocol >= 0) {
            locked_ = true;
            unlock_in_progress_ = false;
            unlock_counter_ = config_.unlock_counter;
        }
        return r;
    default:
        break;
    }

    if (config_.nolt_protocol < NOLT_PROTOCOL_QMK_SETTINGS)
        return unhandled(req);
    auto find_setting = [&](uint16_t qsid) -> const SettingDef * {
        for (const SettingDef &sd : config_.settings)
            if (sd.qsid == qsid)
                return &sd;
        return nullptr;
    };
    switch (req[1]) {
    case CMD_NOLT_QMK_SETTINGS_QUERY: {
        // Up to sixteen supported ids above the one asked for, in order, then 0xFFFF.
        return settings_query_page(r, le16(req, 2));
    }
    case CMD_NOLT_QMK_SETTINGS_GET: {
        const SettingDef *sd = find_setting(le16(req, 2));
        const auto &failing = config_.settings_get_failures;
        if (!sd || std::find(failing.begin(), failing.end(), sd->qsid) != failing.end()) {
            r[0] = 1;
            return r;
        }
        store_le(r, 1, mem_.settings[sd->qsid], sd->width);
        return r;
    }
    case CMD_NOLT_QMK_SETTINGS_SET: {
        const SettingDef *sd = find_setting(le16(req, 2));
        if (!sd) {
            r[0] = 1;
            return r;
        }
        uint32_t v = 0;
        for (int i = 0; i < sd->width; ++i)
            v |= static_cast<uint32_t>(req[4 + i]) << (8 * i);
        if (mem_.settings[sd->qsid] != v) {
            mem_.settings[sd->qsid] = v;
            persist();
        }
        return r;
    }
    case CMD_NOLT_QMK_SETTINGS_RESET: {
        auto before = mem_.settings;
        for (const SettingDef &sd : config_.settings)
            mem_.settings[sd.qsid] = sd.value;
        if (before != mem_.settings)
            persist();
        return r;
    }
    case CMD_NOLT_DYNAMIC_ENTRY_OP:
        return handle_dynamic(req);
    default:
        return unhandled(req);
    }
}

Bytes KeyboardFirmware::endless_page(Bytes &r, size_t from, const std::vector<uint16_t> &ids)
{
    // The first ids again and again to the end of the reply, never 0xFFFF.
    for (size_t at = from, i = 0; at + 2 <= r.size() && !ids.empty(); at += 2, ++i)
        store_le(r, at, ids[i % ids.size()], 2);
    return r;
}

Bytes KeyboardFirmware::settings_query_page(Bytes &r, uint16_t after)
{
    const std::string &fault = config_.settings_query_fault;
    if (fault == "endless") {
        std::vector<uint16_t> all;
        for (const auto &kv : mem_.settings)
            all.push_back(kv.first);
        return endless_page(r, 0, all);
    }
    std::vector<uint16_t> page;
    for (const auto &kv : mem_.settings)
        if (kv.first > after)
            for (int n = fault == "repeated" ? 2 : 1; n > 0; --n)
                page.push_back(kv.first);
    // Up to sixteen ids above the one asked for, then 0xFFFF.
    if (page.size() > 16)
        page.resize(16);
    if (fault == "shuffled")
        std::reverse(page.begin(), page.end());
    std::fill(r.begin(), r.end(), 0xFF);
    for (size_t i = 0; i < page.size(); ++i)
        store_le(r, 2 * i, page[i], 2);
    return r;
}

bool KeyboardFirmware::refuses_entry(size_t table, const Bytes &rec) const
{
    if (!locked_)
        return false;
    // The fields that put the bootloader key within reach of a keypress.
    const uint16_t boot = config_.boot_keycode();
    auto field = [&](size_t at) { return le16(rec, at) == boot; };
    switch (static_cast<EntryTable>(table)) {
    case EntryTable::TapDance:
        return field(0) || field(2) || field(4) || field(6);
    case EntryTable::Combo:
        return field(8);
    case EntryTable::KeyOverride:
        return field(2);
    case EntryTable::AltRepeatKey:
        return field(0) || field(2);
    }
    return false;
}

Bytes KeyboardFirmware::handle_dynamic(const Bytes &req)
{
    Bytes r(REPLY_LEN, 0);
    const uint8_t op = req[2];
    if (op == DYNAMIC_NOLT_GET_NUMBER_OF_ENTRIES) {
        for (size_t t = 0; t < ENTRY_TABLES; ++t)
            r[t] = static_cast<uint8_t>(config_.entry_counts[t]);
        r[REPLY_LEN - 1] = config_.feature_bits;
        return r;
    }
    if (op > DYNAMIC_NOLT_ALT_REPEAT_KEY_SET)
        return unhandled(req);
    const size_t table = (op - 1) / 2;
    const bool get = op % 2 == 1;
    const size_t index = req[3];
    auto &entries = mem_.entries[table];
    const size_t size = ENTRY_RECORD_SIZE[table];
    if (index >= entries.size()) {
        r[0] = 1; // no such entry; nothing is read or written
        return r;
    }
    if (get) {
        for (const EntryStatusFault &f : config_.entry_status_faults)
            if (static_cast<size_t>(f.table) == table && static_cast<size_t>(f.index) == index) {
                r[0] = f.status;
                return r;
            }
        std::copy(entries[index].begin(), entries[index].end(), r.begin() + 1);
        return r;
    }
    Bytes rec(req.begin() + 4, req.begin() + 4 + size);
    if (refuses_entry(table, rec)) {
        r[0] = 1;
        return r;
    }
    if (entries[index] != rec) {
        entries[index] = rec;
        persist();
    }
    return r;
}

void KeyboardFirmware::persist()
{
    if (config_.state_file.empty())
        return;
    // Written aside and renamed, so a reader never sees half a file.
    const std::string tmp = config_.state_file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << to_state_json(mem_).dump(1) << "\n";
        if (!out) {
            log::warning("simulated keyboard: cannot write its state file " + tmp);
            return;
        }
    }
    if (std::rename(tmp.c_str(), config_.state_file.c_str()) != 0)
        log::warning("simulated keyboard: cannot replace its state file " + config_.state_file);
}

} // namespace nolt::sim
