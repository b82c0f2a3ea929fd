// Firmware packages: the checks made before anything is sent, then, for a
// package that passes them, the flashing routine against a simulated
// bootloader, whose own checks (signature, digest, UID) come first.
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/protocol/firmware_flash.h"
#include "core/sim/sim_backend.h"
#include "fuzz_support.h"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    nolt::fuzz::quiet_program();
    const nolt::Bytes package(data, data + size);
    if (!nolt::check_firmware_file(package).empty())
        return 0;
    (void)nolt::firmware_uid(package);
    try {
        static const nolt::Json scenario = nolt::Json::parse(R"({"devices": [
            {"type": "bootloader", "uid": "0x1122334455667788", "version": 1}]})");
        auto sim = nolt::sim::SimBackend::from_json(scenario, ".");
        nolt::hidproxy::set_backend(sim);
        nolt::NoltBootloader boot(sim->desc(0));
        boot.open();
        nolt::FlashCallbacks cb;
        cb.log = [](const std::string &) {};
        cb.progress = [](double) {};
        cb.complete = [](const std::string &) {};
        cb.error = [](const std::string &) {};
        nolt::cmd_flash(boot, package, size % 2 == 0, cb);
        boot.close();
    } catch (const std::exception &) {
    }
    nolt::hidproxy::set_backend(nullptr);
    return 0;
}
