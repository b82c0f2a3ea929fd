// nolt-cli restore, callable in-process: a layout file written onto a
// keyboard, with the unlock it needs asked on the console.
#pragma once

#include "cli/keyboard_choice.h"
#include "core/types.h"

namespace nolt
{
class Keyboard;
}

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace nolt::cli
{

struct RestoreOptions {
    std::string file;
    KeyboardChoice choice;
    bool yes = false;     // restore a file saved from another keyboard
    bool dry_run = false; // report only, sending nothing
    int unlock_timeout_ms = 120000;
    // The configuration history's road: the text to restore instead of the
    // file's (`file` then only names it), whether it is this keyboard's, and
    // what is written after the layout file (the lighting), dry run or not.
    std::optional<std::string> text;
    std::function<bool(const Keyboard &)> same_keyboard;
    std::function<void(Keyboard &, Json &out, bool dry_run)> after;
};

// Restores the file and returns the report printed on standard output; the
// unlock prompt and its progress go to `progress`. A refused file, an unlock
// that did not happen, a command that failed or a write the keyboard did not
// take is a Failure saying what was and was not written.
Json run_restore(RestoreOptions &options, std::ostream &progress);

} // namespace nolt::cli
