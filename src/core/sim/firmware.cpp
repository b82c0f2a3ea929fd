#include "core/sim/firmware.h"

#include "core/sim/bootloader_firmware.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/scenario_reader.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace nolt::sim
{
namespace
{

std::mutex g_mutex;
std::map<std::string, FirmwareFactory> &factories()
{
    static std::map<std::string, FirmwareFactory> f = {
        {"keyboard",
         [](ScenarioObject &d, const std::string &base_dir) -> std::unique_ptr<Firmware> {
             return std::make_unique<KeyboardFirmware>(parse_keyboard_config(d, base_dir));
         }},
        {"bootloader",
         [](ScenarioObject &d, const std::string &base_dir) -> std::unique_ptr<Firmware> {
             return std::make_unique<BootloaderFirmware>(parse_bootloader_config(d, base_dir));
         }},
    };
    return f;
}

} // namespace

void set_firmware_factory(const std::string &type, FirmwareFactory factory)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    factories()[type] = std::move(factory);
}

bool has_firmware_factory(const std::string &type)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return factories().count(type) > 0;
}

std::unique_ptr<Firmware> make_firmware(const std::string &type, ScenarioObject &device,
                                        const std::string &base_dir)
{
    FirmwareFactory f;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = factories().find(type);
        if (it == factories().end())
            throw ScenarioError(device.path_of("type") + " is \"" + type + "\", not a known device type");
        f = it->second;
    }
    return f(device, base_dir);
}

} // namespace nolt::sim
