// Keyboard replies: a whole load (definition, layers, keymap, encoders,
// layout options, macros, lighting, dynamic entries, settings) against a
// keyboard whose every reply is the next 32 bytes of the input (zeros once it
// is used up). With bit 0 of byte 0 set, a small definition is handed in, so
// that the fuzzer reaches everything after the definition at once. With bit 1
// set, each reply is preceded by its length (0 to 32; 0 is no reply at all),
// as a device may hand back a short report.
#include "core/json_parse.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/scenario_reader.h"
#include "fake_keyboard.h"
#include "fuzz_support.h"

#include <exception>

using namespace nolt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::quiet_program();
    static const Json definition =
        parse_json(sim::read_text_file(NOLT_FUZZ_FIXTURES "/defs/tiny_sparse.json"));
    fuzz::Input in(data, size);
    const uint8_t mode = in.byte();
    const bool sideload = mode & 1;
    const bool short_replies = mode & 2;
    reset_keycodes();
    fuzz::FakeHandle handle([&](const Bytes &) {
        if (short_replies && in.left() > 0)
            return in.bytes(in.byte() % 33);
        return in.bytes(32);
    });
    try {
        Keyboard kb(&handle);
        kb.reload(sideload ? &definition : nullptr);
        (void)kb.save_layout();
    } catch (const std::exception &) {
    }
    return 0;
}
