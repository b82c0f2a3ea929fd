// The macro editor's text: a JSON list of actions typed or pasted by the user.
// The first byte picks the keyboard's protocol generation; the rest is the text.
#include "core/protocol/macro.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nolt::fuzz::quiet_program();
    nolt::fuzz::Input in(data, size);
    static const int64_t protocols[] = {1, 6, -1, 3}; // with and without delays and the Nolt extension
    const int64_t protocol = protocols[in.byte() % 4];
    const nolt::ParsedMacroText parsed = nolt::parse_macro_text(in.rest(), protocol);
    // What was taken must encode, and save to a text that is taken again.
    if (!parsed.refusal) {
        const nolt::Json saved = nolt::save_macro_actions(parsed.actions);
        const nolt::ParsedMacroText again = nolt::parse_macro_text(saved.dump(), protocol);
        if (again.refusal || !nolt::macro_actions_equal(again.actions, parsed.actions))
            __builtin_trap();
    }
    return 0;
}
