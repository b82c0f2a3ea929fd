// The configuration history: a snapshot of everything a user set on a
// keyboard, kept on disk at every completed load and before every change that
// replaces a whole configuration (a layout-file restore, a settings reset), so
// that nothing a user set is ever lost. A snapshot is the saved layout file
// with the lighting values in one extra member, under
// Nolt/history/<keyboard>/ in the user's data folder, owner-only.
#pragma once

#include "core/device/hid.h"
#include "core/protocol/layout_file.h"
#include "core/types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nolt
{

class Keyboard;

// Who a keyboard is, for the history: its UID unless it is missing or one of
// the example UIDs keyboards ship with; else its USB ids, serial number and a
// hash of its definition. `key` is the folder name: a hash, never text the
// keyboard sent.
struct KeyboardIdentity {
    std::string key; // 16 hex digits
    std::string name;
    std::optional<uint64_t> uid;
    uint16_t vendor_id = 0, product_id = 0;
    std::string serial_number;
};
KeyboardIdentity keyboard_identity(const Keyboard &kb, const DeviceDesc &desc);

// The snapshot's text: the layout file of the keyboard's image with its
// lighting values as the member "lighting". Made from what was read; sends nothing.
std::string snapshot_text(const Keyboard &kb);

// One stored snapshot or flash backup.
struct HistoryEntry {
    std::string id;       // stable: "<keyboard key>-<milliseconds since 1970>", "backup-<name>" for backups
    int64_t time_ms = 0;  // when it was taken
    std::string keyboard; // the keyboard's key ("" for a backup)
    std::string name;     // the keyboard's name
    std::optional<uint64_t> uid;
    std::string file;
    uint64_t bytes = 0;
    bool backup = false; // a flash backup: listed, never pruned or cleared here

    Json to_json() const;
};

// What a restore from the history wrote: the layout file's report and the
// lighting values written.
struct HistoryRestoreReport {
    RestoreReport layout;
    size_t lighting = 0;
    Json to_json() const;
};

class HistoryError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

struct HistoryRetention {
    size_t newest = 50;                    // per keyboard, always kept
    int days = 30;                         // plus the last of each day this far back
    uint64_t max_total_bytes = 100u << 20; // beyond it the oldest of the rest go first
};

class ConfigHistory
{
  public:
    using Now = std::function<int64_t()>; // milliseconds since 1970
    explicit ConfigHistory(std::string folder = default_folder(), std::string backup_folder = {},
                           Now now = {}, HistoryRetention retention = {});

    // Nolt/history in the user's data folder.
    static std::string default_folder();

    // Keeps a snapshot of the keyboard's image unless it equals the newest one
    // of that keyboard, then prunes. Returns the new entry, or none for an
    // unchanged configuration. Fails with HistoryError (unwritable folder,
    // full disk); nothing half-written is left behind.
    std::optional<HistoryEntry> record(const Keyboard &kb, const DeviceDesc &desc);
    std::optional<HistoryEntry> record(const KeyboardIdentity &id, const std::string &text);

    // Newest first. `keyboard` limits the list to one keyboard's key; its
    // flash backups (same UID) are listed with it.
    std::vector<HistoryEntry> list(const std::optional<std::string> &keyboard = std::nullopt) const;
    // The keys of the stored keyboards whose USB ids and serial number are these.
    std::vector<std::string> keyboards_matching(const DeviceDesc &desc) const;
    std::optional<HistoryEntry> find(const std::string &id) const;
    // The snapshot's text; fails with HistoryError for an unknown id.
    std::string read(const std::string &id) const;
    // Writes the snapshot to `file` as a layout file (without the lighting member).
    void export_to(const std::string &id, const std::string &file) const;
    // Restores the snapshot, lighting included; a configuration it replaces is
    // kept first (not for a dry run).
    HistoryRestoreReport restore(Keyboard &kb, const DeviceDesc &desc, const std::string &id, bool dry_run);
    // Removes every snapshot of one keyboard, or of all; returns how many.
    // Flash backups stay.
    size_t clear(const std::optional<std::string> &keyboard);

    // Applies the retention rules to every keyboard.
    void prune();

    const std::string &folder() const { return folder_; }

  private:
    std::vector<HistoryEntry> snapshots(const std::string &keyboard) const;
    std::vector<HistoryEntry> backups() const;

    std::string folder_, backup_folder_;
    Now now_;
    HistoryRetention retention_;
};

// Writes the "lighting" member of a snapshot to the keyboard (only values
// that differ, only systems the keyboard declares); returns how many values
// were, or for a dry run would be, written.
size_t restore_lighting(Keyboard &kb, const Json &lighting, bool dry_run);

} // namespace nolt
