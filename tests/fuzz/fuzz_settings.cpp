// The settings schema file: parsed and checked, then every qsid it names put
// through its value encoding.
#include "core/protocol/settings.h"
#include "fuzz_support.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nolt::fuzz::quiet_program();
    try {
        const nolt::SettingsSchema s = nolt::SettingsSchema::parse(nolt::fuzz::text_of(data, size), "fuzz");
        for (const auto &entry : s.qsid_fields) {
            const uint16_t qsid = entry.first;
            const nolt::Bytes b = s.qsid_serialize(qsid, 0xA5A5A5A5u);
            (void)s.qsid_deserialize(qsid, b);
            (void)s.width_of(qsid);
            (void)s.is_qsid_supported(qsid);
        }
    } catch (const std::exception &) {
    }
    return 0;
}
