#include "core/sim/firmware.h"

#include "core/sim/keyboard_firmware.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace nolt::sim
{
namespace
{

// The bootloader's UID request: "QZ" 0x01 answered by the 8 UID bytes.
class MinimalBootloader : public Firmware
{
  public:
    explicit MinimalBootloader(uint64_t uid) : uid_(uid) {}
    std::optional<Bytes> handle(const Bytes &req) override
    {
        if (req.size() >= 3 && req[0] == 'Q' && req[1] == 'Z' && req[2] == 0x01) {
            Bytes reply(8);
            for (int i = 0; i < 8; ++i)
                reply[i] = static_cast<uint8_t>(uid_ >> (8 * i));
            return reply;
        }
        return Bytes(8, 0);
    }

  private:
    uint64_t uid_;
};

std::mutex g_mutex;
std::map<std::string, FirmwareFactory> &factories()
{
    static std::map<std::string, FirmwareFactory> f = {
        {"keyboard",
         [](const Json &d, const std::string &base_dir) -> std::unique_ptr<Firmware> {
             return std::make_unique<KeyboardFirmware>(parse_keyboard_config(d, base_dir));
         }},
        {"bootloader",
         [](const Json &d, const std::string &) -> std::unique_ptr<Firmware> {
             return std::make_unique<MinimalBootloader>(d.contains("uid") ? parse_uint(d["uid"], "uid") : 0);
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

std::unique_ptr<Firmware> make_firmware(const std::string &type, const Json &device,
                                        const std::string &base_dir)
{
    FirmwareFactory f;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = factories().find(type);
        if (it == factories().end())
            throw std::runtime_error("unknown device type \"" + type + "\"");
        f = it->second;
    }
    return f(device, base_dir);
}

uint64_t parse_uint(const Json &v, const char *member)
{
    if (v.is_number_unsigned())
        return v.get<uint64_t>();
    if (v.is_number_integer())
        return static_cast<uint64_t>(v.get<int64_t>());
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        try {
            size_t used = 0;
            uint64_t r = std::stoull(s, &used, 0);
            if (used == s.size())
                return r;
        } catch (const std::exception &) {
        }
    }
    throw std::runtime_error(std::string("member \"") + member +
                             "\" must be a whole number or a number in text");
}

} // namespace nolt::sim
