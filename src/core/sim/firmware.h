// What answers the messages of a simulated device. The backend hands every
// written report (without its report ID) to the device's firmware and queues
// the reply for the next read.
#pragma once

#include "core/types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nolt::sim
{

class Firmware
{
  public:
    virtual ~Firmware() = default;
    // The reply to one request, or nothing when the device does not answer.
    virtual std::optional<Bytes> handle(const Bytes &request) = 0;
    // The device lost power and came back (replugged): volatile state resets.
    virtual void power_cycle() {}
    // True once after a request made the device leave the bus (a reboot into
    // its bootloader); the backend then takes it off the device list.
    virtual bool take_disconnect() { return false; }
};

// Builds the firmware of one scenario device from its scenario object.
// `base_dir` is the scenario file's folder, for relative paths.
using FirmwareFactory =
    std::function<std::unique_ptr<Firmware>(const Json &device, const std::string &base_dir)>;

// The factory for "keyboard" or "bootloader" devices; replaces the built-in one.
void set_firmware_factory(const std::string &type, FirmwareFactory factory);
std::unique_ptr<Firmware> make_firmware(const std::string &type, const Json &device,
                                        const std::string &base_dir);

// A scenario value that may be a number or a text such as "0x1122334455667788".
uint64_t parse_uint(const Json &v, const char *member);

} // namespace nolt::sim
