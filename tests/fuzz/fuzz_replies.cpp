// Keyboard replies: a whole load (definition, layers, keymap, encoders,
// layout options, macros, lighting, dynamic entries, settings) against a
// keyboard whose every reply is the next 32 bytes of the input (zeros once it
// is used up). With bit 0 of byte 0 set, a small definition is handed in, so
// that the fuzzer reaches everything after the definition at once.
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
    const bool sideload = in.byte() & 1;
    reset_keycodes();
    fuzz::FakeHandle handle([&](const Bytes &) { return in.bytes(32); });
    try {
        Keyboard kb(&handle);
        kb.reload(sideload ? &definition : nullptr);
        (void)kb.save_layout();
    } catch (const std::exception &) {
    }
    return 0;
}
