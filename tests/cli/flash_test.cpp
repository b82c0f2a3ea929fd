// nolt-cli flash run in-process with the program's clock replaced: a whole
// update of a locked keyboard from the command line, and the runs that fail.
#include "cli/command.h"
#include "cli/flash_command.h"
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/firmware/firmware_fixture.h"
#include "core/keycodes/keycode.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace nolt;
using namespace nolt::test;

namespace
{

class CliFlash : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        install_protocol();
        char tmpl[] = "/tmp/nolt-cli-flash-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        options.file = dir + "/fw.npk";
        std::ofstream out(options.file, std::ios::binary);
        const Bytes pkg = make_package({payload_of(1000)});
        out.write(reinterpret_cast<const char *>(pkg.data()), static_cast<std::streamsize>(pkg.size()));
        options.keeper = stand_in_keeper(&backups, &restores);
    }
    void TearDown() override
    {
        hidproxy::set_backend(nullptr);
        set_keyboard_loader(nullptr);
        reset_keycodes();
        std::filesystem::remove_all(dir);
    }

    void start(const std::vector<Json> &devices)
    {
        sim = sim::SimBackend::from_json({{"devices", Json(devices)}},
                                         std::string(NOLT_FIXTURES) + "/scenarios");
        hidproxy::set_backend(sim);
    }

    // Customises the keymap and the macros through the keyboard's own operations.
    void customise()
    {
        auto kb = std::static_pointer_cast<NoltKeyboard>(find_nolt_devices(Json::object())[0]);
        kb->open();
        Keyboard &k = *kb->keyboard;
        k.unlock_start();
        while (k.unlock_poll()[0] != 1) {
        }
        k.set_key(0, 1, 1, "KC_Z");
        k.set_key(1, 0, 0, "TG(3)");
        k.restore_macros(Json::parse(R"([[["text", "cli"]], [["delay", 250], ["tap", "KC_ENTER"]]])"));
        k.lock();
        kb->close();
    }

    std::string dir;
    std::shared_ptr<sim::SimBackend> sim;
    cli::FlashOptions options;
    int backups = 0, restores = 0;
    std::ostringstream progress;
    ScopedDataHome data_home;
    clock::ScopedSleeper sleeper{[](int) {}};
};

TEST_F(CliFlash, ALockedKeyboardIsUnlockedFlashedRestoredAndLockedAgain)
{
    start({flash_keyboard(), flash_bootloader()});
    customise();
    const sim::PersistentState before = keyboard_memory(*sim, 0);

    const Json summary = cli::run_flash(options, progress);

    EXPECT_EQ(summary["device"], "Lumo Demo 40");
    EXPECT_EQ(summary["pieces_written"], 16);
    ASSERT_EQ(data_home.files().size(), 1u);
    const std::string backup = data_home.backups() + "/" + data_home.files()[0];
    EXPECT_EQ(summary["restore"], (Json{{"requested", true},
                                        {"restored", true},
                                        {"locked", true},
                                        {"keyboard", sim->desc(0).path},
                                        {"backup", backup}}));
    EXPECT_NE(progress.str().find("Layout backup written to " + backup + "\n"), std::string::npos);
    const std::string lines = progress.str();
    EXPECT_NE(lines.find("The keyboard is locked. Hold these keys until it unlocks:\n  row 0, column 0 "
                         "(KC_A)\n  row 0, column 1 "
                         "(KC_B)\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("Unlocked\n"), std::string::npos);
    EXPECT_NE(lines.find("Progress: 6%\n"), std::string::npos);
    EXPECT_NE(lines.find("Progress: 100%\nRebooting...\nDone!\n"), std::string::npos);
    EXPECT_NE(lines.find("Restoring saved layout...\nDone!\n"), std::string::npos);
    const sim::PersistentState after = keyboard_memory(*sim, 0);
    EXPECT_EQ(after.keymap, before.keymap);
    EXPECT_EQ(after.macro_buffer, before.macro_buffer);
    EXPECT_TRUE(keyboard_locked(*sim, 0));
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(restores, 1);
}

TEST_F(CliFlash, FailuresCarryTheLogsMessageAndKeepTheLayoutInAFile)
{
    struct Case {
        const char *what;
        std::vector<Json> devices;
        std::string message; // before the note about the kept layout
        bool layout_file;
    };
    const Case cases[] = {
        {"nobody holds the unlock keys",
         {flash_keyboard({{"unlock_holding", false}}), flash_bootloader()},
         "Error: the keyboard was not unlocked within 120 s: hold the keys shown, then try again",
         false},
        {"the bootloader never appears",
         {flash_keyboard({{"locked", false}})},
         "Error: No Nolt Bootloader appeared within 30 s after the restart. Nothing was written; replug the "
         "keyboard and try again.",
         true},
        {"a piece fails 200 times",
         {flash_keyboard({{"locked", false}}),
          flash_bootloader({{"faults", {{"piece_failures", {{{"piece", 0}, {"times", 200}}}}}}})},
         "Error while sending data, firmware is corrupted",
         true},
    };
    for (const Case &c : cases) {
        start(c.devices);
        const size_t before = data_home.files().size();
        try {
            cli::run_flash(options, progress);
            ADD_FAILURE() << c.what << ": succeeded";
        } catch (const cli::Failure &f) {
            EXPECT_EQ(f.code, 1) << c.what;
            if (!c.layout_file) {
                // Stopped before the flash went on: no backup was needed.
                EXPECT_EQ(f.message, c.message) << c.what;
                EXPECT_EQ(data_home.files().size(), before) << c.what;
                continue;
            }
            const std::vector<std::string> files = data_home.files();
            ASSERT_EQ(files.size(), before + 1) << c.what << ": a new backup, none replaced";
            const std::string prefix = c.message + "; the layout backup is in " + data_home.backups() + "/";
            EXPECT_EQ(f.message.rfind(prefix, 0), 0u) << c.what << ": " << f.message;
            const std::string path = f.message.substr(prefix.size() - data_home.backups().size() - 1);
            EXPECT_TRUE(std::filesystem::exists(path)) << c.what << ": " << path;
            EXPECT_NE(progress.str().find("Layout backup written to " + path + "\n"), std::string::npos)
                << c.what;
        }
        EXPECT_FALSE(std::filesystem::exists(options.file + ".layout.nlt")) << c.what;
    }
    // Without a backup nothing is written anywhere.
    start({flash_keyboard({{"locked", false}})});
    const size_t before = data_home.files().size();
    options.restore = false;
    try {
        cli::run_flash(options, progress);
        ADD_FAILURE() << "succeeded";
    } catch (const cli::Failure &f) {
        EXPECT_EQ(f.message, "Error: No Nolt Bootloader appeared within 30 s after the restart. Nothing was "
                             "written; replug the keyboard and try again.");
    }
    EXPECT_EQ(data_home.files().size(), before);
}

TEST_F(CliFlash, AForeignPackageWritesNoBackup)
{
    start({flash_keyboard(), flash_bootloader()});
    PackageRecipe recipe;
    recipe.uid = uid_bytes(0x0102030405060708ULL);
    const Bytes pkg = make_package(recipe);
    std::ofstream(options.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(pkg.data()), static_cast<std::streamsize>(pkg.size()));
    try {
        cli::run_flash(options, progress);
        ADD_FAILURE() << "succeeded";
    } catch (const cli::Failure &f) {
        EXPECT_EQ(f.message,
                  "Error: Firmware UID does not match keyboard UID. Check that you have the correct file");
    }
    EXPECT_TRUE(data_home.files().empty());
    EXPECT_FALSE(std::filesystem::exists(options.file + ".layout.nlt"));
}

TEST_F(CliFlash, StoppedByASignalItSaysWhereTheBackupIs)
{
    for (int sig : {SIGINT, SIGTERM}) {
        int pipe_fds[2];
        ASSERT_EQ(::pipe(pipe_fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(pipe_fds[1], STDERR_FILENO);
            cli::say_backup_on_stop("/data/Nolt/backups/Demo_40-20240501-083000.nlt");
            ::raise(sig);
            ::_exit(0);
        }
        ::close(pipe_fds[1]);
        std::string said;
        char buf[256];
        for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
            said.append(buf, static_cast<size_t>(n));
        ::close(pipe_fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "ends by the signal";
        EXPECT_EQ(said, "\nnolt-cli flash: stopped; the layout backup is in "
                        "/data/Nolt/backups/Demo_40-20240501-083000.nlt\n");
    }
}

TEST_F(CliFlash, AnIntegrityFailureIsOneLine)
{
    Json boot = flash_bootloader();
    boot["present"] = true;
    start({flash_keyboard({{"present", false}}), boot});
    PackageRecipe recipe;
    recipe.bad_digest = true;
    const Bytes pkg = make_package(recipe);
    std::ofstream(options.file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(pkg.data()), static_cast<std::streamsize>(pkg.size()));
    try {
        cli::run_flash(options, progress);
        ADD_FAILURE() << "succeeded";
    } catch (const cli::Failure &f) {
        EXPECT_EQ(f.message.find('\n'), std::string::npos);
        EXPECT_EQ(f.message.rfind("Error: Firmware failed integrity check expected=", 0), 0u) << f.message;
        EXPECT_NE(f.message.find(" got=" + hex_text(sha256_of(recipe.payload))), std::string::npos)
            << f.message;
    }
    EXPECT_EQ(sim->exchanges().size(), 0u);
}

} // namespace
