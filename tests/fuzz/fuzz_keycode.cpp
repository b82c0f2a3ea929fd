// Keycode expressions as the user types them, evaluated for the keyboard in use.
#include "core/keycodes/any_keycode.h"
#include "core/keycodes/keycode.h"
#include "fuzz_support.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nolt::fuzz::quiet_program();
    static const nolt::AnyKeycode evaluator;
    const std::string text = nolt::fuzz::text_of(data, size);
    try {
        const nolt::ExpressionValue v = evaluator.decode(text);
        if (v.whole && v.integer >= 0 && v.integer <= 0xFFFF)
            (void)nolt::Keycode::serialize(static_cast<nolt::KeycodeValue>(v.integer));
    } catch (const std::exception &) {
    }
    try {
        (void)nolt::Keycode::deserialize(text);
    } catch (const std::exception &) {
    }
    return 0;
}
