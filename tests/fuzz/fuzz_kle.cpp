// KLE files: the JSON text of a layout, parsed and read into keys.
#include "core/json_parse.h"
#include "core/kle/kle_serial.h"
#include "fuzz_support.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nolt::fuzz::quiet_program();
    try {
        const nolt::Json rows = nolt::parse_json(nolt::fuzz::text_of(data, size));
        const nolt::kle::Keyboard kb = nolt::kle::Serial::deserialize(rows);
        for (const nolt::kle::Key &k : kb.keys)
            (void)k.label(0);
    } catch (const std::exception &) {
        // A refused file is a result; only crashes and hangs are findings.
    }
    return 0;
}
