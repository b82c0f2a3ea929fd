// nolt-cli save and restore: the saved layout file of a keyboard, written and
// read back, with the restore's report as JSON.
#include "cli/command.h"
#include "cli/keyboard_choice.h"
#include "core/format.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_file.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace nolt::cli
{
namespace
{

std::string uid_text(const Keyboard &kb)
{
    return kb.keyboard_id ? std::to_string(*kb.keyboard_id) : "none";
}

// "3 keys, 0 encoder directions, the layout options, the macros, 2 tap dance entries"
std::string written_summary(const RestoreReport &r)
{
    std::string out = format("{} keys, {} encoder directions", r.keys, r.encoders);
    if (r.layout_options)
        out += ", the layout options";
    if (r.macros)
        out += ", the macros";
    const std::pair<size_t, const char *> counts[] = {{r.tap_dance, "tap dance entries"},
                                                      {r.combo, "combos"},
                                                      {r.key_override, "key overrides"},
                                                      {r.alt_repeat_key, "alt repeat keys"},
                                                      {r.settings, "settings"}};
    for (const auto &[count, what] : counts)
        if (count > 0)
            out += format(", {} {}", count, what);
    return out;
}

class SaveCommand : public Command
{
  public:
    std::string name() const override { return "save"; }
    std::string summary() const override { return "saves a keyboard's whole configuration to a layout file"; }
    std::string details() const override
    {
        return "Loads the first keyboard found (or device N) and writes its layout file\n"
               "(\".nlt\"): keymap, encoders, layout options, macros, tap dance, combos, key\n"
               "overrides, alt repeat keys and firmware settings. The file is replaced\n"
               "whole or not at all. Prints {\"file\": FILE, \"bytes\": size, \"uid\": the\n"
               "keyboard's UID or -1, \"inexact_macros\": the indexes of the macros whose\n"
               "bytes the file cannot keep exactly (saved as close as their actions allow)}.";
    }
    void add_options(CLI::App &app) override
    {
        choice.add_options(app);
        app.add_option("FILE", file, "the layout file to write")->required();
    }

    int run() override
    {
        NoltKeyboard &device = choice.open();
        const Keyboard &kb = *device.keyboard;
        const std::string data = kb.save_layout();
        write_file_atomically(file, data);
        const Json out = {{"file", file},
                          {"bytes", data.size()},
                          {"uid", kb.keyboard_id ? Json(*kb.keyboard_id) : Json(-1)},
                          {"inexact_macros", kb.inexact_macros()}};
        device.close();
        std::cout << out.dump(2) << "\n";
        return 0;
    }

  private:
    KeyboardChoice choice;
    std::string file;
};

class RestoreCommand : public Command
{
  public:
    std::string name() const override { return "restore"; }
    std::string summary() const override { return "restores a layout file onto a keyboard"; }
    std::string details() const override
    {
        return "Checks the whole file against the keyboard, then writes what differs and\n"
               "prints the report: {\"same_keyboard\", \"dry_run\", \"keys\", \"encoders\" (keys and\n"
               "encoder directions written), \"layout_options\", \"macros\" (whether written),\n"
               "\"tap_dance\", \"combo\", \"key_override\", \"alt_repeat_key\" (entries written),\n"
               "\"settings\" (firmware settings written: every setting this program knows is\n"
               "sent), \"unknown_settings\" (setting ids skipped as unknown),\n"
               "\"skipped\": [{\"what\", \"count\", \"why\"}], \"stopped_at\": null}. The offline\n"
               "keyboard skips the settings and lists them under \"skipped\". A file saved\n"
               "from another keyboard is refused unless --yes is given. A file that does not\n"
               "fit is refused before anything is sent; a command that fails part way ends\n"
               "with exit code 1 and a message saying what had been written.";
    }
    void add_options(CLI::App &app) override
    {
        choice.add_options(app);
        app.add_flag("--yes", yes, "restore a file saved from another keyboard");
        app.add_flag("--dry-run", dry_run, "print what would be written, sending nothing");
        app.add_option("FILE", file, "the layout file to restore")->required();
    }

    int run() override
    {
        const std::string data = read_text_file(file);
        NoltKeyboard &device = choice.open();
        Keyboard &kb = *device.keyboard;
        bool same = false;
        try {
            same = layout_file_is_for(kb, data);
        } catch (const LayoutFileError &e) {
            throw Failure{file + ": " + e.what(), 1};
        }
        if (!same && !yes && !dry_run)
            throw Failure{file + ": the layout file was saved from another keyboard (this one's UID: " +
                              uid_text(kb) + "); give --yes to restore it anyway",
                          1};
        Json out = {{"same_keyboard", same}};
        try {
            out.update(kb.restore_layout(data, dry_run).to_json());
        } catch (const LayoutFileError &e) {
            throw Failure{file + ": " + e.what(), 1};
        } catch (const LayoutRestoreError &e) {
            throw Failure{format("the restore stopped at the {}: {}; written until then: {}",
                                 e.report.stopped_at, e.cause, written_summary(e.report)),
                          1};
        }
        device.close();
        std::cout << out.dump(2) << "\n";
        return 0;
    }

  private:
    KeyboardChoice choice;
    std::string file;
    bool yes = false, dry_run = false;
};

} // namespace

std::unique_ptr<Command> make_save_command()
{
    return std::make_unique<SaveCommand>();
}

std::unique_ptr<Command> make_restore_command()
{
    return std::make_unique<RestoreCommand>();
}

} // namespace nolt::cli
