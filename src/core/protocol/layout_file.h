// The saved layout file (".nlt"): everything the configurator can change on a
// keyboard, as one line of ASCII JSON. Saving turns the keyboard's image into
// the file; restoring checks the whole file against the keyboard first and
// then writes it through the keyboard's own set operations, so only what
// differs is sent.
#pragma once

#include "core/error.h"
#include "core/types.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nolt
{

class Keyboard;

constexpr int LAYOUT_FILE_VERSION = 1;
// Far above the file of any real keyboard; larger files are refused unread.
constexpr size_t LAYOUT_FILE_MAX_BYTES = 16u << 20;

// Something a restore left out, and why: {"keys", 12, "positions this keyboard lacks"}.
// `what` and `why` are templates whose "{}" take `what_args` and `why_args`, so
// that they can be translated before they are filled in.
struct RestoreSkip {
    std::string what;
    size_t count = 0;
    std::string why;
    std::vector<std::string> what_args = {};
    std::vector<std::string> why_args = {};

    // The English texts, filled in.
    std::string what_text() const;
    std::string why_text() const;
};

// What a restore wrote (or, for a dry run, would write).
struct RestoreReport {
    bool dry_run = false;
    size_t keys = 0;             // keymap positions written
    size_t encoders = 0;         // encoder directions written
    bool layout_options = false; // the layout-options word written
    bool macros = false;         // the macro buffer written
    size_t tap_dance = 0;        // dynamic entries written, per table
    size_t combo = 0;
    size_t key_override = 0;
    size_t alt_repeat_key = 0;
    size_t settings = 0;         // firmware settings written (each one is always sent)
    size_t unknown_settings = 0; // saved setting ids this program does not know: skipped
    std::vector<RestoreSkip> skipped;
    // Keycodes of the file this keyboard cannot hold (a macro, tap dance entry
    // or layer beyond its counts, a name it does not know), written as KC_NO.
    std::vector<RestoreSkip> as_kc_no;
    // What was sent but read back different: the keyboard did not take it.
    // The counts above hold only what the keyboard was read back holding.
    std::vector<RestoreSkip> not_written;
    // Whether the restore writes something a locked keyboard refuses (the
    // bootloader key, the macro buffer); not part of the JSON form.
    bool needs_unlock = false;
    // The step a failed restore stopped in ("keymap", "encoders", "layout options",
    // "macros", "tap dance", "combos", "key overrides", "alt repeat keys",
    // "settings"); empty when the restore finished.
    std::string stopped_at;

    bool wrote_anything() const;
    // Everything that was sent is held by the keyboard.
    bool complete() const { return not_written.empty(); }
    Json to_json() const;
};

// A file refused before anything was sent. The text names the member and,
// inside it, the index of the value at fault.
class LayoutFileError : public Error
{
  public:
    using Error::Error;
};

// A command failed part way through a restore; `report` holds what had been
// written until then, and where it stopped. Nothing is rolled back.
class LayoutRestoreError : public Error
{
  public:
    LayoutRestoreError(const std::exception &cause, RestoreReport report);
    std::string cause_text; // the English text of what stopped it
    RestoreReport report;
};

// The file's bytes for the keyboard's image.
std::string save_layout(const Keyboard &kb);

// Checks the whole file against the keyboard, then writes what differs, in
// the order keymap, encoders, layout options, macros, tap dance, combos, key
// overrides, alt repeat keys, settings (every known setting the keyboard
// reports is sent), and reads back what it wrote: the report counts what the
// keyboard holds and lists what it did not take. Keyboards without firmware
// settings (the offline one, VIA-only and older firmware) have them reported
// as skipped. A dry run checks and reports without sending anything.
RestoreReport restore_layout(Keyboard &kb, const std::string &data, bool dry_run = false);

// The file's text read as the JSON of a layout file, not yet checked against
// a keyboard: a large file is read once for the calls that take the
// document. Fails with LayoutFileError.
Json parse_layout_file(const std::string &data);
RestoreReport restore_layout_document(Keyboard &kb, const Json &doc, bool dry_run = false);
bool layout_document_is_for(const Keyboard &kb, const Json &doc);

// Whether a layout file was saved from this keyboard: its "uid" equals the
// keyboard's UID (-1 standing for none). A file without "uid" belongs to
// another keyboard. Fails with LayoutFileError when the text is not a JSON object.
bool layout_file_is_for(const Keyboard &kb, const std::string &data);

// Writes `bytes` to `path` so that the file holds either its old content or
// the whole new content, never a part: a temporary file in the same folder,
// written, flushed to disk, then renamed over the target. On failure the
// temporary file is removed and the error says why.
void write_file_atomically(const std::string &path, const std::string &bytes);

} // namespace nolt
