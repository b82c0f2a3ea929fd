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
    // Whether the device fails this write (the backend then reports a failed
    // write, as hidapi does, and the firmware never sees it).
    virtual bool refuse_write(const Bytes &) { return false; }
    // Started again by its bootloader: with a newly written image when
    // `new_image`, and without the lock when `insecure_start`.
    virtual void boot_from_bootloader(bool new_image, bool insecure_start)
    {
        (void)new_image;
        (void)insecure_start;
        power_cycle();
    }
};

class ScenarioObject;

// Builds the firmware of one scenario device from its scenario object, reading
// the members of its type through `device` (which then refuses the members
// nothing read). `base_dir` is the scenario file's folder, for relative paths.
using FirmwareFactory =
    std::function<std::unique_ptr<Firmware>(ScenarioObject &device, const std::string &base_dir)>;

// The factory for "keyboard" or "bootloader" devices; replaces the built-in one.
void set_firmware_factory(const std::string &type, FirmwareFactory factory);
// Whether a factory builds devices of this type.
bool has_firmware_factory(const std::string &type);
std::unique_ptr<Firmware> make_firmware(const std::string &type, ScenarioObject &device,
                                        const std::string &base_dir);

} // namespace nolt::sim
