// Keyboard definitions as a keyboard serves them: the compressed bytes fetched
// block by block, decompressed (xz or LZMA-alone), parsed and applied to the
// keys of the layout, then the rest of a load with plain replies.
//
// Byte 0 picks the mode: with bit 0 clear the rest of the input is served as
// the compressed definition itself; with it set the rest is definition text,
// compressed here (bit 1: LZMA-alone instead of xz) so that the fuzzer reaches
// the parse without having to forge valid checksums. Byte 1 is the layer count
// the keyboard reports.
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/lzma_codec.h"
#include "fake_keyboard.h"
#include "fuzz_support.h"

#include <exception>

using namespace nolt;

namespace
{

Bytes answer(const Bytes &req, const Bytes &compressed, uint8_t layers)
{
    Bytes r(32, 0);
    r[0] = req[0];
    switch (req[0]) {
    case CMD_VIA_GET_PROTOCOL_VERSION:
        r[2] = 9;
        return r;
    case CMD_VIA_GET_LAYER_COUNT:
        r[1] = layers;
        return r;
    case CMD_VIA_NOLT_PREFIX:
        break;
    default:
        return r;
    }
    r.assign(32, 0);
    switch (req[1]) {
    case CMD_NOLT_GET_KEYBOARD_ID:
        r[0] = 6;
        r[4] = 0x88;
        return r;
    case CMD_NOLT_GET_SIZE: {
        const size_t s = compressed.size();
        for (int i = 0; i < 4; ++i)
            r[i] = static_cast<uint8_t>(s >> (8 * i));
        return r;
    }
    case CMD_NOLT_GET_DEFINITION: {
        const size_t block = req[2] | req[3] << 8 | req[4] << 16 | static_cast<size_t>(req[5]) << 24;
        for (size_t i = 0; i < 32 && block * 32 + i < compressed.size(); ++i)
            r[i] = compressed[block * 32 + i];
        return r;
    }
    case CMD_NOLT_QMK_SETTINGS_QUERY:
        r.assign(32, 0xFF); // no settings
        return r;
    default:
        return r;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::quiet_program();
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const uint8_t layers = in.byte();
    const std::string rest = in.rest();
    Bytes compressed;
    if (mode & 1) {
        compressed =
            sim::lzma_compress(rest, (mode & 2) ? sim::LzmaContainer::LzmaAlone : sim::LzmaContainer::Xz, 0);
    } else {
        compressed.assign(rest.begin(), rest.end());
    }
    reset_keycodes();
    fuzz::FakeHandle handle([&](const Bytes &req) { return answer(req, compressed, layers); });
    try {
        Keyboard kb(&handle);
        kb.reload();
    } catch (const std::exception &) {
    }
    return 0;
}
