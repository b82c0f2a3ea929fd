// nolt-cli flash: checks a firmware package and writes it through the
// bootloader, with the same steps and messages as the Firmware updater tab.
#include "cli/flash_command.h"

#include "cli/command.h"
#include "cli/keyboard_choice.h"
#include "core/clock.h"
#include "core/file_read.h"
#include "core/format.h"
#include "core/protocol/keyboard_comm.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <unistd.h>

namespace nolt::cli
{
namespace
{

constexpr int UNLOCK_POLL_MS = 200;

// A log message on one line, for the failure line of standard error.
std::string one_line(std::string s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += out.empty() || out.back() == ' ' ? "" : " ";
        else if (c != '\t')
            out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

Bytes read_package(const std::string &path)
{
    std::string data;
    try {
        data = read_regular_file(path, FIRMWARE_MAX_FILE_SIZE);
    } catch (const FileReadError &e) {
        if (e.reason == FileReadError::Reason::TooLarge)
            throw Failure{"Error: Firmware is too large. Check you've selected the correct file", 1};
        if (e.reason == FileReadError::Reason::Unreadable)
            throw Failure{"cannot read " + path, 2};
        throw Failure{path + " " + e.what(), 2};
    }
    return Bytes(data.begin(), data.end());
}

std::string key_name(Keyboard &kb, int row, int col)
{
    auto it = kb.image().layout.find({0, row, col});
    std::string text = format("row {}, column {}", row, col);
    if (it != kb.image().layout.end())
        text += " (" + it->second + ")";
    return text;
}

// The line INT and TERM print, kept ready: a signal handler may not allocate.
char g_stop_note[4096];
volatile sig_atomic_t g_stop_note_size = 0;

extern "C" void on_stop_signal(int sig)
{
    if (g_stop_note_size > 0) {
        const ssize_t n = ::write(STDERR_FILENO, g_stop_note, static_cast<size_t>(g_stop_note_size));
        (void)n;
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

} // namespace

void say_backup_on_stop(const std::string &path)
{
    const std::string note = "\nnolt-cli flash: stopped; the layout backup is in " + path + "\n";
    g_stop_note_size = 0;
    const size_t n = std::min(note.size(), sizeof g_stop_note);
    std::memcpy(g_stop_note, note.data(), n);
    g_stop_note_size = static_cast<sig_atomic_t>(n);
    struct sigaction sa {
    };
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void unlock_from_console(Keyboard &kb, std::ostream &out, int timeout_ms)
{
    if (kb.get_unlock_status() == 1)
        return;
    out << "The keyboard is locked. Hold these keys until it unlocks:\n";
    for (const auto &[row, col] : kb.get_unlock_keys())
        out << "  " << key_name(kb, row, col) << "\n";
    out.flush();
    kb.unlock_start();
    int last = -1;
    for (int waited = 0; waited < timeout_ms; waited += UNLOCK_POLL_MS) {
        clock::sleep_ms(UNLOCK_POLL_MS);
        const Bytes r = kb.unlock_poll();
        if (!r.empty() && r[0] == 1) {
            out << "Unlocked\n";
            return;
        }
        const int left = r.size() > 2 ? r[2] : -1;
        if (left != last && left >= 0) {
            out << "Unlocking: " << left << " to go\n";
            out.flush();
            last = left;
        }
    }
    throw std::runtime_error(
        format("the keyboard was not unlocked within {} s: hold the keys shown, then try "
               "again",
               timeout_ms / 1000));
}

Json run_flash(const FlashOptions &opt, std::ostream &progress)
{
    const Bytes package = read_package(opt.file);
    const std::string refused = check_firmware_file(package);
    if (!refused.empty())
        throw Failure{one_line(refused), 1};

    const DeviceList devices = find_nolt_devices(Json::object(), -1, -1, true);
    std::shared_ptr<NoltDevice> chosen;
    if (opt.device >= 0) {
        if (static_cast<size_t>(opt.device) >= devices.size())
            throw Failure{format("no device {} ({} found)", opt.device, devices.size()), 1};
        chosen = devices[static_cast<size_t>(opt.device)];
    } else {
        for (const auto &d : devices)
            if (d->kind() == NoltDevice::Kind::Keyboard || d->kind() == NoltDevice::Kind::Bootloader) {
                chosen = d;
                break;
            }
        if (!chosen)
            throw Failure{"no keyboard or bootloader found", 1};
    }
    if (chosen->kind() == NoltDevice::Kind::Dummy)
        throw Failure{"the virtual keyboard has no firmware to update", 1};

    std::string last_error;
    FlashHooks hooks;
    hooks.log = [&](const std::string &line) {
        if (line.rfind("Error", 0) == 0)
            last_error = line;
        progress << line << "\n";
        progress.flush();
    };
    FlashState state;
    Json summary = {{"device", chosen->title()}};

    // The backup went to disk before the keyboard rebooted; a failure says where.
    auto fail = [&](std::string message) -> Failure {
        message = one_line(message);
        if (!state.backup_path.empty() && state.layout_restore &&
            message.find(state.backup_path) == std::string::npos)
            message += "; the layout backup is in " + state.backup_path;
        return Failure{message, 1};
    };
    hooks.backup_written = opt.on_backup;

    bool restore = false;
    if (chosen->kind() == NoltDevice::Kind::Keyboard) {
        auto keyboard = std::static_pointer_cast<NoltKeyboard>(chosen);
        keyboard->open();
        if (!keyboard->keyboard || !keyboard->keyboard->kasu)
            throw Failure{"the keyboard's definition declares no Nolt bootloader", 1};
        hooks.log("Preparing to flash...");
        auto boot = prepare_keyboard_flash(
            *keyboard, package, opt.restore, opt.keeper,
            [&](Keyboard &kb) { unlock_from_console(kb, progress, opt.unlock_timeout_ms); }, hooks, state);
        if (!boot)
            throw fail(last_error);
        chosen = boot;
        restore = state.layout_restore.has_value();
    } else {
        hooks.log("Preparing to flash...");
        chosen->open();
    }

    std::optional<std::string> failure;
    int last_percent = -1;
    size_t pieces = 0;
    FlashCallbacks cb;
    cb.log = hooks.log;
    cb.progress = [&](double fraction) {
        ++pieces;
        const int percent = static_cast<int>(fraction * 100);
        if (percent != last_percent) {
            progress << "Progress: " << percent << "%\n";
            last_percent = percent;
        }
    };
    cb.complete = [&](const std::string &msg) { hooks.log(msg); };
    cb.error = [&](const std::string &msg) {
        hooks.log(msg);
        failure = msg;
    };
    cmd_flash(*chosen, package, restore, cb);
    chosen->close();
    if (failure)
        throw fail(*failure);
    summary["pieces_written"] = pieces;

    Json report = {{"requested", restore}};
    if (restore) {
        std::shared_ptr<NoltDevice> found;
        const bool ok = restore_after_flash(state, opt.keeper, hooks, &found);
        if (!ok)
            throw fail(last_error);
        report["restored"] = true;
        report["locked"] = true;
        report["keyboard"] = found ? found->desc.path : "";
        report["backup"] = state.backup_path;
    }
    summary["restore"] = report;
    return summary;
}

namespace
{

class FlashCommand : public Command
{
  public:
    std::string name() const override { return "flash"; }
    std::string summary() const override
    {
        return "checks a firmware package and writes it through the bootloader";
    }
    std::string details() const override
    {
        return "Writes the package to the first keyboard or bootloader found (or device N of\n"
               "`list`). A keyboard's layout is backed up and written back afterwards unless\n"
               "--no-restore: the backup is written to a new file in the data folder\n"
               "(Nolt/backups under $XDG_DATA_HOME or ~/.local/share) before the keyboard\n"
               "reboots, and its path is printed. A locked keyboard asks for its unlock keys. Progress goes "
               "to\n"
               "standard error; on success prints {\"device\", \"pieces_written\", \"restore\":\n"
               "{\"requested\", \"restored\", \"locked\", \"keyboard\", \"backup\"}}.";
    }
    void add_options(CLI::App &app) override
    {
        add_device_option(app, opt.device);
        app.add_flag_callback(
            "--no-restore", [this] { opt.restore = false; },
            "flash without backing up and restoring the layout");
        app.add_option("FILE", opt.file, "the firmware package (.npk)")->required();
    }

    int run() override
    {
        opt.on_backup = say_backup_on_stop;
        const Json summary = run_flash(opt, std::cerr);
        std::cout << summary.dump(2) << "\n";
        return 0;
    }

  private:
    FlashOptions opt;
};

} // namespace

std::unique_ptr<Command> make_flash_command()
{
    return std::make_unique<FlashCommand>();
}

} // namespace nolt::cli
