// Scenario files of the simulator: parsed, read member by member, and their
// devices enumerated. Paths inside resolve against the gallery folder.
#include "core/json_parse.h"
#include "core/sim/sim_backend.h"
#include "fuzz_support.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nolt::fuzz::quiet_program();
    try {
        const nolt::Json scenario = nolt::parse_json(nolt::fuzz::text_of(data, size));
        auto sim = nolt::sim::SimBackend::from_json(scenario, NOLT_FUZZ_FIXTURES "/scenarios");
        for (size_t i = 0; i < sim->device_count(); ++i)
            (void)sim->config(i);
        (void)sim->enumerate();
    } catch (const std::exception &) {
    }
    return 0;
}
