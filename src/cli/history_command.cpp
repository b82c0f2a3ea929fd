// nolt-cli history: the configuration history kept at every load, listed
// from the store alone, restored onto a keyboard, exported as a layout file,
// or cleared.
#include "cli/command.h"
#include "cli/keyboard_choice.h"
#include "cli/layout_commands.h"
#include "core/device/nolt_device.h"
#include "core/protocol/config_history.h"
#include "core/protocol/keyboard_comm.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace nolt::cli
{
namespace
{

// The device of that index, found by enumeration only: nothing is opened or read.
DeviceDesc listed_device(long index)
{
    const DeviceList devices = find_nolt_devices(Json::object(), -1, -1, true);
    if (index < 0 || static_cast<size_t>(index) >= devices.size())
        throw Failure{
            "no device " + std::to_string(index) + " (" + std::to_string(devices.size()) + " found)", 1};
    if (!devices[static_cast<size_t>(index)]->is_keyboard())
        throw Failure{"device " + std::to_string(index) + " is not a keyboard", 1};
    return devices[static_cast<size_t>(index)]->desc;
}

class HistoryCommand : public Command
{
  public:
    std::string name() const override { return "history"; }
    std::string summary() const override
    {
        return "lists, restores, exports or clears the configuration history";
    }
    std::string details() const override
    {
        return "Every load of a keyboard (by the window or by nolt-cli) keeps what it read as\n"
               "a snapshot, unless it equals that keyboard's newest one; so does every restore\n"
               "and settings reset, before it writes. Without a subcommand, prints the\n"
               "snapshots and flash backups, newest first, from the store alone:\n"
               "[{\"id\", \"time\" (UTC), \"keyboard\" (its name), \"uid\" (or -1), \"file\",\n"
               "\"bytes\", \"kind\" (\"snapshot\" or \"flash backup\")}]; --device N limits the\n"
               "list to the keyboard of that index (found by its USB ids and serial number,\n"
               "without loading it), --all lists every keyboard's (the default).\n"
               "  history restore ID [--dry-run] [--yes]: restores the snapshot (lighting\n"
               "    included) and prints the restore's report; a snapshot of another keyboard\n"
               "    needs --yes.\n"
               "  history export ID FILE: writes the snapshot as a layout file; prints\n"
               "    {\"file\", \"bytes\"}.\n"
               "  history clear [--device N | --all]: removes snapshots (macros can hold\n"
               "    passwords); flash backups stay. Prints {\"removed\": count}.";
    }
    void add_options(CLI::App &app) override
    {
        add_device_option(app, list_device);
        app.add_flag("--all", list_all, "every keyboard's snapshots");

        restore_ = app.add_subcommand("restore", "restores a snapshot onto a keyboard");
        restore_opt.choice.add_options(*restore_, false);
        restore_->add_flag("--yes", restore_opt.yes, "restore a snapshot of another keyboard");
        restore_->add_flag("--dry-run", restore_opt.dry_run, "print what would be written, sending nothing");
        restore_->add_option("ID", id, "the snapshot's id")->required();

        export_ = app.add_subcommand("export", "writes a snapshot as a layout file");
        export_->add_option("ID", id, "the snapshot's id")->required();
        export_->add_option("FILE", file, "the layout file to write")->required();

        clear_ = app.add_subcommand("clear", "removes snapshots");
        add_device_option(*clear_, clear_device);
        clear_->add_flag("--all", clear_all, "every keyboard's snapshots");
        app.require_subcommand(0, 1);
    }

    int run() override
    {
        ConfigHistory history;
        if (restore_->parsed())
            return restore(history);
        if (export_->parsed()) {
            history.export_to(id, file);
            std::cout << Json{{"file", file}, {"bytes", history.find(id)->bytes}}.dump(2) << "\n";
            return 0;
        }
        if (clear_->parsed()) {
            if (clear_all == (clear_device >= 0))
                throw Failure{"give either --device N or --all", 2};
            size_t removed = 0;
            if (clear_all)
                removed = history.clear(std::nullopt);
            else
                for (const std::string &key : history.keyboards_matching(listed_device(clear_device)))
                    removed += history.clear(key);
            std::cout << Json{{"removed", removed}}.dump(2) << "\n";
            return 0;
        }
        if (list_all && list_device >= 0)
            throw Failure{"give either --device N or --all", 2};
        Json out = Json::array();
        if (list_device >= 0) {
            for (const std::string &key : history.keyboards_matching(listed_device(list_device)))
                for (const HistoryEntry &e : history.list(key))
                    out.push_back(e.to_json());
        } else {
            for (const HistoryEntry &e : history.list())
                out.push_back(e.to_json());
        }
        std::cout << out.dump(2) << "\n";
        return 0;
    }

  private:
    int restore(ConfigHistory &history)
    {
        const auto entry = history.find(id);
        if (!entry)
            throw Failure{"no snapshot \"" + id + "\" in the history", 1};
        restore_opt.file = id;
        restore_opt.text = history.read(id);
        const Json doc = parse_layout_file(*restore_opt.text);
        const Json lighting = doc.contains("lighting") ? doc["lighting"] : Json();
        restore_opt.after = [&](Keyboard &kb, Json &out, bool dry_run) {
            out["lighting"] = restore_lighting(kb, lighting, dry_run);
        };
        // A snapshot is this keyboard's when it was filed under its identity;
        // a flash backup when its UID is this keyboard's.
        restore_opt.same_keyboard = [&](const Keyboard &kb) {
            if (entry->backup)
                return layout_document_is_for(kb, doc);
            return keyboard_identity(kb, restore_opt.choice.opened_desc()).key == entry->keyboard;
        };
        const Json out = run_restore(restore_opt, std::cerr);
        std::cout << out.dump(2) << "\n";
        return 0;
    }

    CLI::App *restore_ = nullptr, *export_ = nullptr, *clear_ = nullptr;
    long list_device = -1, clear_device = -1;
    bool list_all = false, clear_all = false;
    RestoreOptions restore_opt;
    std::string id, file;
};

} // namespace

std::unique_ptr<Command> make_history_command()
{
    return std::make_unique<HistoryCommand>();
}

} // namespace nolt::cli
