#include "core/sim/firmware.h"

#include "core/protocol/wire.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/scenario_reader.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace nolt::sim
{
namespace
{

// The bootloader's two questions: "QZ" 0x00 is answered by its version in
// byte 0, "QZ" 0x01 by the 8 UID bytes.
class MinimalBootloader : public Firmware
{
  public:
    MinimalBootloader(uint64_t uid, uint8_t version) : uid_(uid), version_(version) {}
    std::optional<Bytes> handle(const Bytes &req) override
    {
        Bytes reply(8, 0);
        if (req.size() >= 3 && req[0] == 'Q' && req[1] == 'Z' && req[2] == 0x00)
            reply[0] = version_;
        else if (req.size() >= 3 && req[0] == 'Q' && req[1] == 'Z' && req[2] == 0x01)
            store_le(reply, 0, uid_, 8);
        return reply;
    }

  private:
    uint64_t uid_;
    uint8_t version_;
};

std::mutex g_mutex;
std::map<std::string, FirmwareFactory> &factories()
{
    static std::map<std::string, FirmwareFactory> f = {
        {"keyboard",
         [](ScenarioObject &d, const std::string &base_dir) -> std::unique_ptr<Firmware> {
             return std::make_unique<KeyboardFirmware>(parse_keyboard_config(d, base_dir));
         }},
        {"bootloader",
         [](ScenarioObject &d, const std::string &) -> std::unique_ptr<Firmware> {
             const uint64_t uid = d.whole_u64("uid", 0);
             return std::make_unique<MinimalBootloader>(uid,
                                                        static_cast<uint8_t>(d.whole("version", 1, 0, 255)));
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
