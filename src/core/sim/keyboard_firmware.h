// The simulated keyboard firmware: answers every VIA and Nolt request from its
// own state, as the firmware of a real keyboard does, and keeps that state in a
// persistent memory (optionally a state file, so it outlives the process).
#pragma once

#include "core/sim/firmware.h"
#include "core/sim/keyboard_config.h"

namespace nolt::sim
{

class KeyboardFirmware : public Firmware
{
  public:
    // Loads the persistent memory from the config's state file when it exists;
    // throws std::runtime_error when that file is unreadable or malformed.
    explicit KeyboardFirmware(KeyboardConfig config);

    std::optional<Bytes> handle(const Bytes &request) override;
    void power_cycle() override;
    bool take_disconnect() override;
    // A new image starts with the factory memory (its first start clears the
    // persistent memory); an insecure start leaves the keyboard unlocked.
    void boot_from_bootloader(bool new_image, bool insecure_start) override;

    // For tests and tools that look inside the keyboard.
    const KeyboardConfig &config() const { return config_; }
    const PersistentState &memory() const { return mem_; }
    const Lighting &lighting() const { return live_lighting_; }
    const Bytes &compressed_definition() const { return compressed_; }
    bool locked() const { return locked_; }
    bool unlock_in_progress() const { return unlock_in_progress_; }
    int bootloader_jumps() const { return bootloader_jumps_; }
    // Whether the simulated person holds the unlock keys.
    void set_unlock_holding(bool holding) { holding_ = holding; }
    // Replaces the scripted switch matrix, starting at its first frame.
    void set_matrix_script(std::vector<MatrixFrame> script);

  private:
    Bytes handle_via(const Bytes &req);
    Bytes handle_nolt(const Bytes &req);
    Bytes handle_lighting_get(const Bytes &req);
    Bytes handle_lighting_set(const Bytes &req);
    Bytes handle_dynamic(const Bytes &req);
    // Writes keymap buffer bytes from byte 4 of the request, as the mirror of the buffer read.
    void set_keymap_bytes(size_t offset, size_t len, const Bytes &req);
    void fill_matrix(Bytes &reply);
    bool refuses_entry(size_t table, const Bytes &record) const;
    // The settings query reply for qsids above `after`, with the scenario's fault.
    Bytes settings_query_page(Bytes &reply, uint16_t after);
    // A list that never ends: `ids` repeated from byte `from` to the end of the reply.
    static Bytes endless_page(Bytes &reply, size_t from, const std::vector<uint16_t> &ids);
    bool declares(const char *system) const;
    void persist();

    KeyboardConfig config_;
    PersistentState mem_;
    Lighting live_lighting_;
    Bytes compressed_;

    bool locked_ = false;
    bool unlock_in_progress_ = false;
    int unlock_counter_ = 0;
    bool holding_ = true;
    size_t script_frame_ = 0;
    int script_polls_ = 0;
    int bootloader_jumps_ = 0;
    bool disconnect_ = false;
    int64_t powered_at_ms_ = 0; // program clock at power-up, for the uptime value
};

} // namespace nolt::sim
