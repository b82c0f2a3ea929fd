// The simulated firmware's own command handling: fuzzed requests sent through
// the simulator's HID handles to a keyboard (32-byte reports) or to its
// bootloader (64-byte messages). Byte 0 picks the device; the rest is cut into
// requests.
#include "core/device/hidproxy.h"
#include "core/sim/sim_backend.h"
#include "fuzz_support.h"
#include "tiny_scenario.h"

#include <exception>

using namespace nolt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::quiet_program();
    static const Json scenario = [] {
        Json s = fuzz::tiny_keyboard_scenario();
        s["devices"].push_back({{"type", "bootloader"},
                                {"uid", "0xF1E2D3C4B5A69788"},
                                {"vendor_id", 22081},
                                {"product_id", 114}});
        return s;
    }();
    fuzz::Input in(data, size);
    const size_t device = in.byte() & 1;
    const size_t length = device == 0 ? 32 : 64;
    auto sim = sim::SimBackend::from_json(scenario, NOLT_FUZZ_FIXTURES "/scenarios");
    std::unique_ptr<HidDevice> handle = sim->device();
    try {
        handle->open_path(sim->desc(device).path);
        while (in.left() > 0) {
            Bytes report = in.bytes(length);
            report.insert(report.begin(), 0);
            if (handle->write(report) > 0)
                (void)handle->read(length, 10);
        }
    } catch (const std::exception &) {
        // The device left (a reboot) or refused the handle.
    }
    handle->close();
    return 0;
}
