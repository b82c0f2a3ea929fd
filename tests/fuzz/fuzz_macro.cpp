// The macro buffer as a keyboard returns it, in both encodings: the first byte
// picks the encoding generation and the next the macro count; the rest is the
// buffer. Each macro is decoded, saved, restored from its saved form and
// encoded again.
#include "core/protocol/macro.h"
#include "fuzz_support.h"

#include <exception>

namespace
{
struct Macros : nolt::ProtocolMacro {
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nolt::fuzz::quiet_program();
    nolt::fuzz::Input in(data, size);
    Macros m;
    static const int64_t protocols[] = {1, 6, -1, 3}; // with and without the Nolt extension
    m.nolt_protocol = protocols[in.byte() % 4];
    m.macro_count = in.byte();
    const std::string rest = in.rest();
    const nolt::Bytes buffer(rest.begin(), rest.end());
    try {
        std::vector<nolt::MacroActions> macros = m.macros_deserialize(buffer);
        nolt::Json saved = nolt::Json::array();
        for (const nolt::MacroActions &actions : macros)
            saved.push_back(nolt::save_macro_actions(actions));
        if (auto again = m.plan_macro_restore(saved))
            (void)m.macros_deserialize(again->data);
        (void)m.macros_serialize(macros);
    } catch (const std::exception &) {
    }
    return 0;
}
