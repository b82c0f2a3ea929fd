// Firmware packages and their writing through the Nolt bootloader: the package
// checks, the bootloader's 64-byte exchange, the flashing routine that runs on
// its own thread, and the steps around it (backup, reboot into the bootloader,
// search for the rebooted device, restore) that the updater tab and nolt-cli share.
#pragma once

#include "core/device/nolt_device.h"
#include "core/error.h"
#include "core/types.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nolt
{

class Keyboard;

constexpr size_t CHUNK = 64;                        // one firmware piece
constexpr size_t FIRMWARE_MAX_FILE_SIZE = 10485760; // 10 MiB
constexpr size_t FIRMWARE_HEADER_SIZE = 64;         // signature, UID, build time, reserved, digest
constexpr size_t FIRMWARE_MAX_PIECES = 65535;       // the piece count is a 16-bit field
constexpr int FIRMWARE_SEND_RETRIES = 200;          // writes of one piece before giving up
constexpr int FIRMWARE_SEARCH_TRIES = 30;           // one second apart: 30 s for a rebooted device
constexpr int BOOTLOADER_REPLY_TIMEOUT_MS = 5000;   // for each bootloader reply
constexpr int BOOTLOADER_REPLY_POLL_MS = 50;        // one read slice while waiting for a reply

// The message refusing a package before anything else is done, or "" when it
// may go on: too large a file, a missing header or image, more pieces than the
// bootloader can be told.
std::string check_firmware_file(const Bytes &package);

// Package bytes 8-15: the UID of the device the firmware is built for.
Bytes firmware_uid(const Bytes &package);

// The build time as "2024-05-01 08:30:00", or none when it is no date with a
// four-digit year.
std::optional<std::string> format_build_time(uint64_t seconds);

// Lower-case hexadecimal text of the bytes.
std::string hex_text(const Bytes &data);

// Writes one 64-byte message (a command or a piece) up to `retries` times, 10
// ms apart after a failed write; true once a whole 65-byte report was written.
bool send_retries(NoltDevice &dev, const Bytes &data, int retries = FIRMWARE_SEND_RETRIES);

// What the flashing thread reports; the updater turns each into a queued signal.
struct FlashCallbacks {
    std::function<void(const std::string &)> log;
    std::function<void(double)> progress; // fraction of the image written
    std::function<void(const std::string &)> complete;
    std::function<void(const std::string &)> error;
    // Told the failure itself (before `error` gets its text), for a window
    // that says it in the user's language.
    std::function<void(const Error &)> failed;
};

// Checks the package against the bootloader and writes it; ends through
// `complete` or `error`, never by an exception. No piece is written before the
// signature, the digest, the bootloader version and the UID have passed.
void cmd_flash(NoltDevice &device, const Bytes &firmware, bool enable_insecure, const FlashCallbacks &cb);

// The first present device of `kind` whose UID (read on a short opening) is `uid`.
std::shared_ptr<NoltDevice> find_device_with_uid(NoltDevice::Kind kind, const Bytes &uid);

// The hooks of the steps around the flashing thread: where log lines go, and
// what runs between the one-second tries of a search (the window keeps
// handling its events there).
struct FlashHooks {
    std::function<void(const std::string &)> log;
    std::function<void()> idle;
    // Told the path of the layout backup once it is on disk (before the reboot).
    std::function<void(const std::string &)> backup_written;
    // Told each failure as it is logged, for a window that says it in the
    // user's language.
    std::function<void(const Error &)> failed;
};

// Looks for the device up to FIRMWARE_SEARCH_TRIES times, one second apart
// (through the program's clock); none when it did not appear.
std::shared_ptr<NoltDevice> search_device_with_uid(NoltDevice::Kind kind, const Bytes &uid,
                                                   const FlashHooks &hooks);

// How the layout is kept across a flash: the saved layout file's bytes taken
// from the keyboard before, and written back to the rebooted keyboard after.
struct LayoutKeeper {
    std::function<Bytes(Keyboard &)> backup;
    std::function<void(Keyboard &, const Bytes &)> restore;
};
// The keeper of the saved layout file (Keyboard::save_layout / restore_layout);
// a restore the keyboard did not take whole fails, saying what it lacks.
LayoutKeeper default_layout_keeper();

// What a run keeps between its steps.
struct FlashState {
    std::optional<Bytes> layout_restore; // the backup, until it is written back
    Bytes uid_restore;                   // the keyboard's UID, to find it again
    bool rebooted = false;               // the keyboard left for its bootloader
    std::string backup_path;             // the backup on disk, once written
};

// The keyboard's side before flashing: backup (when `backup`), UID check,
// the backup written to disk (layout_backup.h), unlock, reboot into the
// bootloader and the search for it. Returns the opened bootloader, or none
// after logging why not; a keyboard that unlocked but did not reboot is locked
// again.
std::shared_ptr<NoltDevice> prepare_keyboard_flash(NoltKeyboard &device, const Bytes &package, bool backup,
                                                   const LayoutKeeper &keeper,
                                                   const std::function<void(Keyboard &)> &unlock,
                                                   const FlashHooks &hooks, FlashState &state);

// After a successful flash with a backup: finds the rebooted keyboard, opens it,
// restores the layout, locks it (whether the restore succeeded or not) and
// closes it. True when done or nothing was to be
// restored; false after logging why not, the backup then being kept in `state`.
// `found` receives the keyboard once it is found.
bool restore_after_flash(FlashState &state, const LayoutKeeper &keeper, const FlashHooks &hooks,
                         std::shared_ptr<NoltDevice> *found = nullptr);

} // namespace nolt
