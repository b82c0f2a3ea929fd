// nolt-cli restore, callable in-process: a layout file written onto a
// keyboard, with the unlock it needs asked on the console.
#pragma once

#include "cli/keyboard_choice.h"
#include "core/types.h"

#include <iosfwd>
#include <string>

namespace nolt::cli
{

struct RestoreOptions {
    std::string file;
    KeyboardChoice choice;
    bool yes = false;     // restore a file saved from another keyboard
    bool dry_run = false; // report only, sending nothing
    int unlock_timeout_ms = 120000;
};

// Restores the file and returns the report printed on standard output; the
// unlock prompt and its progress go to `progress`. A refused file, an unlock
// that did not happen, a command that failed or a write the keyboard did not
// take is a Failure saying what was and was not written.
Json run_restore(RestoreOptions &options, std::ostream &progress);

} // namespace nolt::cli
