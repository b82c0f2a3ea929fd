// nolt-cli save and restore: the saved layout file of a keyboard, written and
// read back, with the restore's report as JSON.
#include "cli/layout_commands.h"

#include "cli/command.h"
#include "cli/flash_command.h"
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

// "2 keys, 1 macros (the keyboard holds something else)"
std::string list_summary(const std::vector<RestoreSkip> &list)
{
    std::string out;
    for (const RestoreSkip &s : list)
        out += format("{}{} {} ({})", out.empty() ? "" : ", ", s.count, s.what, s.why);
    return out;
}

// Closes the keyboard when it leaves scope, locking it first if this run
// unlocked it.
struct CloseAfter {
    NoltKeyboard &device;
    bool unlocked = false;
    ~CloseAfter()
    {
        try {
            if (unlocked && device.keyboard)
                device.keyboard->lock();
        } catch (const std::exception &) {
            // The keyboard went away: it comes back locked after power-up.
        }
        device.close();
    }
};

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
               "\"skipped\": [{\"what\", \"count\", \"why\"}], \"as_kc_no\": [{\"what\", \"count\",\n"
               "\"why\"}] (keycodes this keyboard cannot hold, written as KC_NO),\n"
               "\"not_written\": [], \"stopped_at\": null}. Keyboards without firmware settings\n"
               "skip them and list them under \"skipped\". A file saved from another keyboard\n"
               "is refused unless --yes is given. A locked keyboard is unlocked first when\n"
               "the file holds what it protects (the keys to hold are shown) and locked\n"
               "again afterwards. What was written is read back: the counts are what the\n"
               "keyboard holds. A file that does not fit is refused before anything is\n"
               "sent; a command that fails part way, or a write the keyboard did not take,\n"
               "ends with exit code 1 and a message saying what was and was not written.";
    }
    void add_options(CLI::App &app) override
    {
        opt.choice.add_options(app);
        app.add_flag("--yes", opt.yes, "restore a file saved from another keyboard");
        app.add_flag("--dry-run", opt.dry_run, "print what would be written, sending nothing");
        app.add_option("FILE", opt.file, "the layout file to restore")->required();
    }

    int run() override
    {
        const Json out = run_restore(opt, std::cerr);
        std::cout << out.dump(2) << "\n";
        return 0;
    }

  private:
    RestoreOptions opt;
};

} // namespace

Json run_restore(RestoreOptions &opt, std::ostream &progress)
{
    const std::string data = opt.text ? *opt.text : read_text_file(opt.file);
    NoltKeyboard &device = opt.choice.open();
    Keyboard &kb = *device.keyboard;
    bool same = false;
    RestoreReport plan;
    Json doc;
    try {
        doc = parse_layout_file(data);
        same = opt.same_keyboard ? opt.same_keyboard(kb) : layout_document_is_for(kb, doc);
        if (same || opt.yes || opt.dry_run)
            plan = restore_layout_document(kb, doc, true);
    } catch (const LayoutFileError &e) {
        throw Failure{opt.file + ": " + e.what(), 1};
    }
    if (!same && !opt.yes && !opt.dry_run)
        throw Failure{opt.file + ": the layout file was saved from another keyboard (this one's UID: " +
                          uid_text(kb) + "); give --yes to restore it anyway",
                      1};
    Json out = {{"same_keyboard", same}};
    if (opt.dry_run) {
        out.update(plan.to_json());
        if (opt.after)
            opt.after(kb, out, true);
        device.close();
        return out;
    }

    // What a locked keyboard would drop is unlocked for first, before anything
    // is sent; the keyboard is locked again afterwards, whatever happens.
    CloseAfter closer{device};
    auto console_unlock = [&](Keyboard &k) {
        if (k.get_unlock_status() == 1)
            return;
        closer.unlocked = true;
        unlock_from_console(k, progress, opt.unlock_timeout_ms);
    };
    if (plan.needs_unlock) {
        try {
            console_unlock(kb);
        } catch (const std::exception &e) {
            throw Failure{format("{}; nothing was written", e.what()), 1};
        }
    }
    RestoreReport report;
    try {
        report = restore_layout_document(kb, doc);
    } catch (const LayoutFileError &e) {
        throw Failure{opt.file + ": " + e.what(), 1};
    } catch (const LayoutRestoreError &e) {
        throw Failure{format("the restore stopped at the {}: {}; written until then: {}", e.report.stopped_at,
                             e.cause_text, written_summary(e.report)),
                      1};
    }
    if (!report.complete())
        throw Failure{format("the keyboard did not take everything: written: {}; not written: {}",
                             written_summary(report), list_summary(report.not_written)),
                      1};
    out.update(report.to_json());
    if (opt.after)
        opt.after(kb, out, false);
    return out;
}

std::unique_ptr<Command> make_save_command()
{
    return std::make_unique<SaveCommand>();
}

std::unique_ptr<Command> make_restore_command()
{
    return std::make_unique<RestoreCommand>();
}

} // namespace nolt::cli
