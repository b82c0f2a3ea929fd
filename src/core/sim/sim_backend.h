// A HID backend that serves the simulated devices of a scenario file: their
// descriptions, open/close, reports handed to each device's firmware, an
// exchange log, and the transport faults a scenario or a test asks for.
#pragma once

#include "core/device/hid.h"
#include "core/sim/firmware.h"
#include "core/sim/scenario_reader.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nolt::sim
{

// One request and its reply (none when the device did not answer).
struct Exchange {
    size_t device = 0;
    Bytes request; // without the report ID
    std::optional<Bytes> reply;
};

// Transport faults, counted down as they happen.
struct Faults {
    int open_failures = 0; // the next N openings fail
    int drop_replies = 0;  // the next N requests get no reply
    int short_writes = 0;  // the next N writes return fewer bytes than given, and are lost
    int vanish_after = -1; // the device disappears after N more exchanges (-1: never)
};

class SimBackend : public HidBackend, public std::enable_shared_from_this<SimBackend>
{
  public:
    // Reads a scenario file; ScenarioError names the file and what is wrong.
    static std::shared_ptr<SimBackend> from_file(const std::string &path);
    static std::shared_ptr<SimBackend> from_json(const Json &scenario, const std::string &base_dir,
                                                 const std::string &name = "<scenario>");

    std::vector<DeviceDesc> enumerate() override;
    std::unique_ptr<HidDevice> device() override;

    size_t device_count() const;
    DeviceDesc desc(size_t device) const;
    Json config(size_t device) const;
    // Runs f on the device's firmware under the backend's lock.
    void with_firmware(size_t device, const std::function<void(Firmware &)> &f);

    // The exchanges in order; past LOG_LIMIT the oldest half is forgotten.
    static constexpr size_t LOG_LIMIT = 200000;
    std::vector<Exchange> exchanges() const;
    void clear_exchanges();
    // Requests to `device` whose first bytes equal `prefix`.
    size_t count_requests(size_t device, const Bytes &prefix) const;
    // How many requests of each command went to `device`, by command name
    // (see command_name).
    std::map<std::string, size_t> command_counts(size_t device) const;

    void set_faults(size_t device, const Faults &faults);
    void unplug(size_t device); // gone from enumeration; open handles fail
    void plug(size_t device);   // back on the bus after a power cycle

    // One step of the scenario's timeline: `device` leaves the bus (or comes
    // back, powered up afresh) once `after_ms` have passed on the program's
    // clock since the backend was created.
    struct TimelineEvent {
        int64_t after_ms = 0;
        bool plug = false;
        size_t device = 0;
    };
    std::vector<TimelineEvent> timeline() const;

    struct Device;

  private:
    SimBackend() = default;
    friend class SimHandle;
    void read_scenario(const Json &scenario, const std::string &base_dir);
    void read_timeline(ScenarioObject &top);
    void reboot_to_bootloader(size_t keyboard); // under mutex_
    void reboot_from_bootloader(size_t index);  // under mutex_
    void record(Exchange ex);                   // under mutex_
    // Applies every timeline event whose time has come; called, under mutex_,
    // whenever the backend is consulted (enumerate, open, write, read).
    void advance_timeline();
    void unplug_locked(size_t device);
    void plug_locked(size_t device);
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<Exchange> log_;
    std::vector<TimelineEvent> timeline_; // in time order
    size_t next_event_ = 0;
    int64_t created_ms_ = 0;
};

// The name of a request's command: the constant's name for the VIA and Nolt
// commands ("CMD_VIA_GET_LAYER_COUNT", "CMD_NOLT_GET_DEFINITION"), the
// operation's name for dynamic entries ("DYNAMIC_NOLT_COMBO_GET"), otherwise
// the command bytes in hexadecimal ("0x0B", "0xFE 0x42").
std::string command_name(const Bytes &request);

// Installs the simulator as the HID backend when NOLT_SIMULATOR names a
// scenario file; returns it, or nullptr when the variable is unset or empty.
std::shared_ptr<SimBackend> install_from_environment();

} // namespace nolt::sim
