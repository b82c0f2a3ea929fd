#include "core/protocol/keyboard_comm.h"

#include "core/device/nolt_device.h"
#include "core/error.h"
#include "core/format.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/protocol/dummy_keyboard.h"
#include "core/protocol/wire.h"

#include <lzma.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <memory>
#include <mutex>
#include <set>

namespace nolt
{
namespace
{

constexpr uint8_t CMD_VIA_JUMP_TO_BOOTLOADER = 0x0B; // the VIA command has no named constant

Error lzma_error(lzma_ret r)
{
    switch (r) {
    case LZMA_MEM_ERROR:
        return Error(ErrorKind::LzmaMemory);
    case LZMA_MEMLIMIT_ERROR:
        return Error(ErrorKind::LzmaMemLimit);
    case LZMA_FORMAT_ERROR:
        return Error(ErrorKind::LzmaFormat);
    case LZMA_OPTIONS_ERROR:
        return Error(ErrorKind::LzmaOptions);
    case LZMA_DATA_ERROR:
        return Error(ErrorKind::LzmaData);
    case LZMA_BUF_ERROR:
        return Error(ErrorKind::LzmaTruncated);
    default:
        return Error(ErrorKind::LzmaFailed);
    }
}

// Rows, columns and encoder indices travel as one byte in every command, and a
// keyboard's matrix dimensions are themselves bytes.
constexpr int MAX_MATRIX_SIZE = 255;
constexpr int MAX_ENCODER_INDEX = 255;

int matrix_size(const Json &matrix, const char *member)
{
    auto it = matrix.find(member);
    if (it == matrix.end())
        throw Error(ErrorKind::DefinitionLacksMatrixMember, texts(member));
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > INT_MAX)
        throw Error(ErrorKind::DefinitionMatrixNotNumber, texts(member, kle::Serial::excerpt(*it)));
    const int size = static_cast<int>(it->get<int64_t>());
    // A larger matrix would have keys whose row or column a command cannot
    // carry: a write would reach another key.
    if (size > MAX_MATRIX_SIZE)
        throw Error(ErrorKind::DefinitionMatrixTooLarge, texts(member, size, MAX_MATRIX_SIZE));
    return size;
}

const Json &keymap_of(const Json &def)
{
    auto layouts = def.find("layouts");
    if (layouts == def.end() || !layouts->is_object())
        throw Error(ErrorKind::DefinitionLacksLayouts);
    auto keymap = layouts->find("keymap");
    if (keymap == layouts->end())
        throw Error(ErrorKind::DefinitionLacksKeymap);
    return *keymap;
}

} // namespace

ProtocolError::ProtocolError(int64_t via, int64_t nolt)
    : std::runtime_error(format("unsupported protocol version: VIA {}, Nolt {}", via, nolt)),
      via_protocol(via), nolt_protocol(nolt)
{
}

std::string decompress_definition(const Bytes &compressed)
{
    if (compressed.empty())
        throw Error(ErrorKind::DefinitionEmpty);
    lzma_stream strm = LZMA_STREAM_INIT;
    // The memory limit bounds what a crafted header can ask for (dictionary size).
    lzma_ret r = lzma_auto_decoder(&strm, 256u << 20, 0);
    if (r != LZMA_OK)
        throw Error(ErrorKind::DefinitionDecoder, {}, lzma_error(r));
    std::unique_ptr<lzma_stream, void (*)(lzma_stream *)> guard(&strm, lzma_end);

    std::string out;
    uint8_t buf[65536];
    strm.next_in = compressed.data();
    strm.avail_in = compressed.size();
    for (;;) {
        strm.next_out = buf;
        strm.avail_out = sizeof buf;
        r = lzma_code(&strm, LZMA_FINISH);
        out.append(reinterpret_cast<const char *>(buf), sizeof buf - strm.avail_out);
        if (out.size() > MAX_DECOMPRESSED_DEFINITION)
            throw Error(ErrorKind::DefinitionTooLargeUnpacked, texts(MAX_DECOMPRESSED_DEFINITION));
        if (r == LZMA_STREAM_END)
            return out;
        if (r != LZMA_OK)
            throw Error(ErrorKind::DefinitionCompression, {}, lzma_error(r));
    }
}

Json parse_definition(const std::string &text)
{
    try {
        return parse_json(text);
    } catch (const Json::exception &e) {
        throw Error(ErrorKind::DefinitionJson, {e.what()});
    } catch (const std::runtime_error &e) {
        throw Error(ErrorKind::DefinitionRefused, {}, e);
    }
}

Keyboard::Keyboard(HidDevice *d, UsbSend send_fn)
{
    dev = d;
    usb_send = std::move(send_fn);
}

void Keyboard::reload(const Json *sideload_json)
{
    rowcol.clear();
    encoderpos.clear();
    image_.layout.clear();
    image_.encoder_layout.clear();
    reload_layout(sideload_json);
    reload_layers();
    reload_macros_early();
    reload_persistent_rgb();
    reload_rgb();
    reload_dynamic();
    reload_settings();
    keycode_set_ = recreate_keyboard_keycodes(keycode_info());
    reload_keymap();
    reload_macros_late();
    reload_tap_dance();
    reload_combo();
    reload_key_override();
    reload_alt_repeat_key();
}

std::string Keyboard::declared_lighting() const
{
    if (auto it = definition.find("lighting"); it != definition.end() && it->is_string())
        return it->get<std::string>();
    return {};
}

KeycodeKeyboardInfo Keyboard::keycode_info() const
{
    KeycodeKeyboardInfo info;
    info.nolt_protocol = static_cast<int>(nolt_protocol); // checked to be -1 to 6 by loading
    info.layers = layers;
    info.macro_count = macro_count;
    info.tap_dance_count = tap_dance_count;
    info.supported_features = supported_features;
    info.custom_keycodes = custom_keycodes;
    info.midi = midi;
    return info;
}

void Keyboard::reload_via_protocol()
{
    Bytes reply = send({CMD_VIA_GET_PROTOCOL_VERSION});
    via_protocol = static_cast<int>(get_be(reply, 1, 2));
}

void Keyboard::reload_layers()
{
    Bytes reply = send({CMD_VIA_GET_LAYER_COUNT});
    layers = reply.size() > 1 ? reply[1] : 0;
}

void Keyboard::check_protocol_version()
{
    auto in = [](const auto &list, int64_t v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    if (!in(SUPPORTED_VIA_PROTOCOL, via_protocol) || !in(SUPPORTED_NOLT_PROTOCOL, nolt_protocol))
        throw ProtocolError(via_protocol, nolt_protocol);
}

Bytes Keyboard::fetch_definition()
{
    Bytes reply = send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_SIZE});
    const uint32_t size = static_cast<uint32_t>(get_le(reply, 0, 4));
    if (size > MAX_COMPRESSED_DEFINITION)
        throw Error(ErrorKind::DefinitionTooLarge, texts(size, MAX_COMPRESSED_DEFINITION));
    Bytes data;
    data.reserve(size);
    int64_t left = size;
    for (uint32_t block = 0; left > 0; ++block, left -= 32) {
        Bytes req{CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_DEFINITION};
        put_le32(req, block);
        Bytes part = send(req);
        part.resize(32, 0);
        data.insert(data.end(), part.begin(), part.begin() + std::min<int64_t>(32, left));
    }
    return data;
}

void Keyboard::reload_layout(const Json *sideload_json)
{
    reload_via_protocol();
    Json def;
    if (sideload_json) {
        sideload = true;
        def = *sideload_json;
    } else {
        sideload = false;
        Bytes reply = send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_KEYBOARD_ID});
        nolt_protocol = static_cast<int64_t>(get_le(reply, 0, 4));
        keyboard_id = get_le(reply, 4, 8);
        def = parse_definition(decompress_definition(fetch_definition()));
    }
    check_protocol_version();
    apply_definition(def);
}

void Keyboard::apply_definition(const Json &def)
{
    if (!def.is_object())
        throw Error(ErrorKind::DefinitionNotObject);
    auto matrix = def.find("matrix");
    if (matrix == def.end() || !matrix->is_object())
        throw Error(ErrorKind::DefinitionLacksMatrix);
    const Json &keymap = keymap_of(def);
    const int new_rows = matrix_size(*matrix, "rows");
    const int new_cols = matrix_size(*matrix, "cols");

    // Checked before anything is replaced, so a bad member leaves the keyboard as it was.
    const auto nolt = def.find("nolt");
    const bool has_nolt = nolt != def.end() && nolt->is_object();
    bool new_kasu = false;
    std::optional<std::string> new_midi;
    if (has_nolt) {
        if (auto k = nolt->find("kasu"); k != nolt->end()) {
            if (!k->is_boolean())
                throw Error(ErrorKind::DefinitionKasu, texts(k->dump()));
            new_kasu = k->get<bool>();
        }
        if (auto m = nolt->find("midi"); m != nolt->end() && m->is_string())
            new_midi = m->get<std::string>();
    }

    definition = def;
    if (has_nolt) {
        kasu = new_kasu;
        midi = new_midi;
    }
    const Json &layouts = def["layouts"];
    auto labels = layouts.find("labels");
    layout_labels = labels != layouts.end() ? std::optional<Json>(*labels) : std::nullopt;
    layout_option_set_ = layout_labels ? LayoutOptions(*layout_labels) : LayoutOptions();
    rows = new_rows;
    cols = new_cols;
    auto ck = def.find("customKeycodes");
    custom_keycodes = ck != def.end() ? std::optional<Json>(*ck) : std::nullopt;

    kle::Keyboard parsed = kle::Serial::deserialize(keymap);
    keys.clear();
    encoders.clear();
    std::set<std::pair<int, int>> seen_rowcol;
    std::set<int> seen_encoder;
    for (kle::Key &key : parsed.keys) {
        key.row = key.col = key.encoder_idx = key.encoder_dir = std::nullopt;
        const std::string slot0 = key.label(0);
        bool is_encoder = is_encoder_key(key);
        bool is_matrix =
            !is_encoder && (key.decal || (!slot0.empty() && slot0.find(',') != std::string::npos));
        if (is_encoder) {
            auto [idx, dir] = parse_label_pair(slot0);
            // The index travels as one byte. A direction other than 0 or 1 is
            // drawn but has no keycode: the encoder's two directions are read
            // as usual and only those two are ever written.
            if (idx < 0 || idx > MAX_ENCODER_INDEX)
                throw Error(ErrorKind::DefinitionEncoderLabel, texts(slot0, MAX_ENCODER_INDEX));
            key.encoder_idx = idx;
            key.encoder_dir = dir;
            if (seen_encoder.insert(idx).second)
                encoderpos.push_back(idx);
            encoder_count = std::max(encoder_count, idx + 1);
        } else if (is_matrix) {
            std::pair<int, int> pos{0, 0};
            if (!slot0.empty() && slot0.find(',') != std::string::npos)
                pos = parse_label_pair(slot0);
            key.row = pos.first;
            key.col = pos.second;
            if (seen_rowcol.insert(pos).second)
                rowcol.push_back(pos);
        }
        key.layout_index = key.layout_option = -1;
        const std::string slot8 = key.label(8);
        if (!slot8.empty())
            std::tie(key.layout_index, key.layout_option) = parse_label_pair(slot8);
        if (is_encoder)
            encoders.push_back(std::move(key));
        else if (is_matrix)
            keys.push_back(std::move(key));
    }
}

void Keyboard::reload_keymap()
{
    if (layers > 0) {
        for (const auto &[row, col] : rowcol)
            if (row < 0 || row >= rows || col < 0 || col >= cols)
                throw Error(ErrorKind::DefinitionKeyOutside, texts(row, col, rows, cols));
    }
    const uint64_t layer_bytes = static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols) * 2;
    if (layers > 0 && layer_bytes > 0x10000)
        throw Error(ErrorKind::KeymapTooLarge, texts(rows, cols));
    // What the reads below will cost, bounded before the first is sent: a
    // keyboard reporting absurd sizes would otherwise hold the window for minutes.
    const uint64_t keymap_bytes = layer_bytes * static_cast<uint64_t>(std::max(layers, 0));
    const uint64_t requests = (keymap_bytes + BUFFER_FETCH_CHUNK - 1) / BUFFER_FETCH_CHUNK +
                              static_cast<uint64_t>(std::max(layers, 0)) * encoderpos.size();
    if (requests > MAX_KEYMAP_LOAD_REQUESTS)
        throw Error(ErrorKind::LoadTooManyRequests,
                    texts(layers, rows, cols, encoderpos.size(), requests, MAX_KEYMAP_LOAD_REQUESTS));
    const Bytes buf = read_buffer(CMD_VIA_KEYMAP_GET_BUFFER, static_cast<size_t>(keymap_bytes));

    for (int layer = 0; layer < layers; ++layer) {
        for (const auto &[row, col] : rowcol) {
            size_t offset = static_cast<size_t>(layer) * layer_bytes + static_cast<size_t>(row) * cols * 2 +
                            static_cast<size_t>(col) * 2;
            image_.layout[{layer, row, col}] =
                keycodes().serialize(static_cast<KeycodeValue>(get_be(buf, offset, 2)));
        }
    }
    for (int layer = 0; layer < layers; ++layer) {
        for (int idx : encoderpos) {
            Bytes reply = send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_ENCODER, static_cast<uint8_t>(layer),
                                static_cast<uint8_t>(idx)});
            image_.encoder_layout[{layer, idx, 0}] =
                keycodes().serialize(static_cast<KeycodeValue>(get_be(reply, 0, 2)));
            image_.encoder_layout[{layer, idx, 1}] =
                keycodes().serialize(static_cast<KeycodeValue>(get_be(reply, 2, 2)));
        }
    }
    if (layout_labels && !layout_labels->empty()) {
        Bytes reply = send({CMD_VIA_GET_KEYBOARD_VALUE, VIA_LAYOUT_OPTIONS});
        image_.layout_options = static_cast<int64_t>(get_be(reply, 2, 4));
    }
}

void Keyboard::reset()
{
    // The keyboard jumps to its bootloader at once and usually leaves without a
    // reply; that is the expected outcome, not a failure.
    Bytes reply;
    try {
        reply = send({CMD_VIA_JUMP_TO_BOOTLOADER}, 1);
    } catch (const std::exception &e) {
        log::info(format("reset: no reply from the keyboard ({})", e.what()));
    }
    // 0xFF in byte 0: the firmware does not handle the command and stays as it was.
    if (!reply.empty() && reply[0] == 0xFF)
        throw Error(ErrorKind::NoBootloaderCommand);
    if (dev)
        dev->close();
    dev = nullptr;
}

Bytes Keyboard::get_uid()
{
    Bytes reply = send({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_KEYBOARD_ID});
    reply.resize(12, 0);
    return Bytes(reply.begin() + 4, reply.begin() + 12);
}

void install_protocol()
{
    // The keyboard is attached before it loads, so that a keyboard that fails
    // to load (an unsupported protocol) stays available as far as it got.
    set_keyboard_loader([](NoltKeyboard &device, const Json *override_json) {
        auto kb = std::make_shared<Keyboard>(device.dev.get());
        device.keyboard = kb;
        kb->reload(override_json);
        return kb;
    });
    set_dummy_keyboard_loader(
        [](NoltKeyboard &device, const Json *override_json) -> std::shared_ptr<Keyboard> {
            auto kb = std::make_shared<DummyKeyboard>();
            device.keyboard = kb;
            kb->reload(override_json);
            return kb;
        });
}

} // namespace nolt
