// The simulated bootloader: answers its version and UID, takes a firmware
// image as the announced number of 64-byte pieces, and on reboot starts the
// keyboard again (or stays, when the image is incomplete), as a real one does.
#pragma once

#include "core/sim/firmware.h"

#include <string>
#include <vector>

namespace nolt::sim
{

struct BootloaderConfig {
    uint64_t uid = 0;
    uint8_t version = 1;
    std::string state_file; // "" keeps the written image in this process only

    // Faults.
    struct PieceFailure {
        int piece = 0; // index of the piece whose writes fail
        int times = 1; // how many writes of it fail
    };
    std::vector<PieceFailure> piece_failures;
    int hang_after = -1;              // stops answering after N more messages (-1: never)
    bool keyboard_stays_away = false; // after a reboot no keyboard comes back
};

// Reads a "bootloader" device of a scenario (its own members and faults).
BootloaderConfig parse_bootloader_config(ScenarioObject &device, const std::string &base_dir);

class BootloaderFirmware : public Firmware
{
  public:
    static constexpr size_t PIECE = 64;

    // Loads the written image from the state file when it exists; throws
    // std::runtime_error when that file is unreadable or malformed.
    explicit BootloaderFirmware(BootloaderConfig config);

    std::optional<Bytes> handle(const Bytes &request) override;
    bool refuse_write(const Bytes &request) override;
    void power_cycle() override;
    bool take_disconnect() override;

    // What the reboot starts: the keyboard unless flashing was started and not
    // finished (then the bootloader comes back), or a fault keeps it away.
    bool stays_in_bootloader() const { return flashing(); }
    bool keyboard_returns() const { return !config_.keyboard_stays_away; }
    // Whether a complete image was written since power-up (the keyboard then
    // starts a new firmware, whose first start clears its persistent memory).
    bool new_image() const { return new_image_; }
    bool insecure_start() const { return insecure_; }

    // For tests.
    const BootloaderConfig &config() const { return config_; }
    const Bytes &image() const { return image_; }
    int announced_pieces() const { return announced_; }
    int received_pieces() const { return received_; }
    bool hung() const { return hung_; }

  private:
    bool flashing() const { return received_ < announced_; }
    void persist();

    BootloaderConfig config_;
    Bytes image_;
    Bytes incoming_;
    int announced_ = 0;
    int received_ = 0;
    bool insecure_ = false;
    bool new_image_ = false;
    bool disconnect_ = false;
    bool hung_ = false;
    int hang_countdown_ = -1;
    std::vector<BootloaderConfig::PieceFailure> failures_left_;
};

} // namespace nolt::sim
