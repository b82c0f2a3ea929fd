#include "core/sim/firmware.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace nolt::sim {
namespace {

// The least a keyboard must answer before its full firmware is attached: the
// Nolt keyboard-ID request (protocol version and UID, little-endian).
class MinimalKeyboard : public Firmware {
public:
    MinimalKeyboard(uint32_t nolt_protocol, uint64_t uid) : proto_(nolt_protocol), uid_(uid) {}
    std::optional<Bytes> handle(const Bytes &req) override
    {
        Bytes reply = req;
        reply.resize(32, 0);
        if (req.size() >= 2 && req[0] == 0xFE && req[1] == 0x00) {
            std::fill(reply.begin(), reply.end(), 0);
            for (int i = 0; i < 4; ++i)
                reply[i] = static_cast<uint8_t>(proto_ >> (8 * i));
            for (int i = 0; i < 8; ++i)
                reply[4 + i] = static_cast<uint8_t>(uid_ >> (8 * i));
            return reply;
        }
        reply[0] = 0xFF; // what QMK answers to a command it does not handle
        return reply;
    }

private:
    uint32_t proto_;
    uint64_t uid_;
};

// The bootloader's UID request: "QZ" 0x01 answered by the 8 UID bytes.
class MinimalBootloader : public Firmware {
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
         [](const Json &d, const std::string &) -> std::unique_ptr<Firmware> {
             int64_t proto = d.value("nolt_protocol", 6);
             return std::make_unique<MinimalKeyboard>(static_cast<uint32_t>(proto),
                                                      d.contains("uid") ? parse_uint(d["uid"], "uid") : 0);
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

std::unique_ptr<Firmware> make_firmware(const std::string &type, const Json &device, const std::string &base_dir)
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
    throw std::runtime_error(std::string("member \"") + member + "\" must be a whole number or a number in text");
}

} // namespace nolt::sim
