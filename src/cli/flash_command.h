// nolt-cli flash: the firmware updater without the window.
#pragma once

#include "core/protocol/firmware_flash.h"
#include "core/types.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace nolt::cli
{

struct FlashOptions {
    std::string file;    // the .npk package
    long device = -1;    // index in the device list; -1: the first keyboard or bootloader
    bool restore = true; // keep the layout across the flash
    LayoutKeeper keeper = default_layout_keeper();
    int unlock_timeout_ms = 120000; // how long to wait for the person at the keyboard
    // Told the path of the layout backup as soon as it is on disk.
    std::function<void(const std::string &)> on_backup;
};

// From now on, INT or TERM print where the layout backup is before the
// process ends by the signal.
void say_backup_on_stop(const std::string &path);

// Runs the whole update; progress lines go to `progress`. Returns the summary
// printed on standard output; a failure is a Failure carrying the log's message.
Json run_flash(const FlashOptions &options, std::ostream &progress);

// Waits, printing which keys to hold, until the keyboard unlocks; throws when
// it does not within `timeout_ms`.
void unlock_from_console(Keyboard &keyboard, std::ostream &out, int timeout_ms);

} // namespace nolt::cli
