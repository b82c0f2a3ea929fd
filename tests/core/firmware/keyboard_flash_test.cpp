// A whole update of a running keyboard without the window: backup, UID check,
// unlock, reboot, search for the bootloader, flash, search for the keyboard,
// restore and lock; and the searches that run out.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/firmware/firmware_fixture.h"
#include "core/keycodes/keycode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace nolt;
using namespace nolt::test;

namespace
{

class KeyboardFlash : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        install_protocol();
    }
    void TearDown() override
    {
        hidproxy::set_backend(nullptr);
        set_keyboard_loader(nullptr);
        reset_keycodes();
    }

    void start(const Json &boot_overlay = Json::object(), const Json &kb_overlay = Json::object())
    {
        sim = sim::SimBackend::from_json(
            {{"devices", Json::array({flash_keyboard(kb_overlay), flash_bootloader(boot_overlay)})}},
            std::string(NOLT_FIXTURES) + "/scenarios");
        hidproxy::set_backend(sim);
        auto found = find_nolt_devices(Json::object());
        ASSERT_EQ(found.size(), 1u);
        keyboard = std::static_pointer_cast<NoltKeyboard>(found[0]);
        keyboard->open();
    }

    // Unlocks as a person at the keyboard would: start, then poll until done.
    std::function<void(Keyboard &)> unlock = [this](Keyboard &kb) {
        ++unlocks;
        if (kb.get_unlock_status() == 1)
            return;
        kb.unlock_start();
        for (int i = 0; i < 50 && kb.unlock_poll()[0] != 1; ++i) {
        }
    };

    FlashHooks hooks()
    {
        FlashHooks h;
        h.log = [this](const std::string &line) {
            log.push_back(line);
            if (on_log)
                on_log(line);
        };
        h.idle = [this] { ++idles; };
        return h;
    }

    void customise()
    {
        Keyboard &kb = *keyboard->keyboard;
        unlock(kb); // macros are written only on an unlocked keyboard
        kb.set_key(0, 0, 0, "KC_Q");
        kb.set_key(1, 2, 3, "LCTL(KC_C)");
        kb.set_key(3, 3, 11, "MO(2)");
        kb.restore_macros(Json::parse(R"([[["text", "Hello"]], [["tap", "KC_A", "KC_B"], ["delay", 100]]])"));
        kb.lock();
        unlocks = 0;
    }

    bool run(const Bytes &package, bool backup = true)
    {
        auto boot = prepare_keyboard_flash(*keyboard, package, backup, keeper, unlock, hooks(), state);
        if (!boot)
            return false;
        FlashCallbacks cb;
        bool done = false;
        cb.log = hooks().log;
        cb.progress = [](double) {};
        cb.complete = [&](const std::string &) { done = true; };
        cb.error = [&](const std::string &e) { log.push_back(e); };
        cmd_flash(*boot, package, state.layout_restore.has_value(), cb);
        boot->close();
        return done && restore_after_flash(state, keeper, hooks(), &found);
    }

    size_t count(const std::string &line) const { return std::count(log.begin(), log.end(), line); }

    std::shared_ptr<sim::SimBackend> sim;
    std::shared_ptr<NoltKeyboard> keyboard;
    std::shared_ptr<NoltDevice> found;
    int backups = 0, restores = 0, unlocks = 0, idles = 0;
    LayoutKeeper keeper = stand_in_keeper(&backups, &restores);
    FlashState state;
    std::vector<std::string> log;
    std::function<void(const std::string &)> on_log;
    std::vector<int> sleeps;
    ScopedDataHome data_home;
    clock::ScopedSleeper sleeper{[this](int ms) { sleeps.push_back(ms); }};
};

TEST_F(KeyboardFlash, KeymapAndMacrosComeBackAndTheKeyboardIsLockedAgain)
{
    start();
    customise();
    const sim::PersistentState before = keyboard_memory(*sim, 0);
    ASSERT_NE(before.keymap, sim::PersistentState().keymap);

    ASSERT_TRUE(run(make_package({payload_of(1000)}))) << ::testing::PrintToString(log);
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(bootloader_image(*sim, 1).size(), 1024u);
    const sim::PersistentState after = keyboard_memory(*sim, 0);
    EXPECT_EQ(after.keymap, before.keymap);
    EXPECT_EQ(after.macro_buffer, before.macro_buffer);
    EXPECT_TRUE(keyboard_locked(*sim, 0));
    EXPECT_FALSE(state.layout_restore) << "written back, so no longer kept";
    EXPECT_EQ(log.back(), "Done!");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->desc.path, sim->desc(0).path);
    // Read back through a fresh load, as the window does after its forced pass.
    auto again = std::static_pointer_cast<NoltKeyboard>(find_nolt_devices(Json::object())[0]);
    again->open();
    EXPECT_EQ(again->keyboard->image().layout.at({0, 0, 0}), "KC_Q");
    EXPECT_EQ(again->keyboard->image().layout.at({1, 2, 3}), "LCTL(KC_C)");
    EXPECT_EQ(again->keyboard->save_macro()[0], Json::parse(R"([["text", "Hello"]])"));
}

TEST_F(KeyboardFlash, WithoutABackupThereIsNoInsecureStartAndNoSearchForTheKeyboard)
{
    start();
    customise();
    ASSERT_TRUE(run(make_package(), false));
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(kasu_commands(*sim, 1, 0x04), 0u);
    EXPECT_EQ(count("Looking for devices..."), 1u) << "only for the bootloader";
    EXPECT_EQ(count("Found Nolt keyboard at " + sim->desc(0).path), 0u);
    EXPECT_TRUE(keyboard_locked(*sim, 0)) << "a normal start keeps the lock";
}

TEST_F(KeyboardFlash, AForeignPackageStopsBeforeTheUnlockAndTheReboot)
{
    start();
    PackageRecipe recipe;
    recipe.uid = uid_bytes(0x0102030405060708ULL);
    EXPECT_FALSE(run(make_package(recipe)));
    EXPECT_EQ(log.back(),
              "Error: Firmware UID does not match keyboard UID. Check that you have the correct file");
    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(sim->count_requests(0, {0x0B}), 0u);
    EXPECT_TRUE(data_home.files().empty()) << "a backup only for a flash that went on";
}

TEST_F(KeyboardFlash, SearchesGiveUpAfterThirtySecondsAndSayWhatToDo)
{
    struct Case {
        const char *what;
        Json boot;
        bool bootloader_scenario;
        std::string error;
        bool layout_kept;
    };
    const Case cases[] = {
        {"the bootloader never appears", Json::object(), false,
         "Error: No Nolt Bootloader appeared within 30 s after the restart. Nothing was written; replug the "
         "keyboard and try again.",
         true},
        {"the keyboard never comes back",
         {{"faults", {{"keyboard_stays_away", true}}}},
         true,
         "Error: The keyboard did not come back within 30 s after flashing. The firmware is written and the "
         "saved layout is kept: replug the keyboard, then restore the layout.",
         true},
    };
    for (const Case &c : cases) {
        log.clear();
        sleeps.clear();
        state = FlashState();
        if (c.bootloader_scenario) {
            start(c.boot);
        } else {
            sim = sim::SimBackend::from_json({{"devices", Json::array({flash_keyboard()})}},
                                             std::string(NOLT_FIXTURES) + "/scenarios");
            hidproxy::set_backend(sim);
            keyboard = std::static_pointer_cast<NoltKeyboard>(find_nolt_devices(Json::object())[0]);
            keyboard->open();
        }
        EXPECT_FALSE(run(make_package())) << c.what;
        EXPECT_EQ(log.back(), c.error) << c.what;
        EXPECT_EQ(state.layout_restore.has_value(), c.layout_kept) << c.what;
        EXPECT_EQ(count("Looking for devices..."), c.bootloader_scenario ? 31u : 30u) << c.what;
        EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1000), c.bootloader_scenario ? 31 : 30) << c.what;
    }
}

TEST_F(KeyboardFlash, TheDefaultKeeperCarriesTheSavedLayoutFileAcrossTheFlash)
{
    start(Json::object(), {{"tap_dance_count", 4}, {"macro_count", 4}});
    const sim::PersistentState factory = keyboard_memory(*sim, 0);
    customise();
    Keyboard &kb = *keyboard->keyboard;
    kb.tap_dance_set(1, TapDanceEntry{"KC_A", "KC_LSFT", "KC_B", "KC_NO", 180});
    const sim::PersistentState before = keyboard_memory(*sim, 0);
    ASSERT_NE(before.keymap, factory.keymap);
    ASSERT_NE(before.macro_buffer, factory.macro_buffer);
    ASSERT_NE(before.entries, factory.entries);

    keeper = default_layout_keeper();
    ASSERT_TRUE(run(make_package({payload_of(1000)}))) << ::testing::PrintToString(log);
    EXPECT_EQ(log.back(), "Done!");
    EXPECT_FALSE(state.layout_restore.has_value());
    const sim::PersistentState after = keyboard_memory(*sim, 0);
    EXPECT_EQ(after.keymap, before.keymap);
    EXPECT_EQ(after.macro_buffer, before.macro_buffer);
    EXPECT_EQ(after.entries, before.entries);
    EXPECT_TRUE(keyboard_locked(*sim, 0));
}

std::string file_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(KeyboardFlash, TheBackupIsOnDiskBeforeTheRebootAndStaysThere)
{
    // No bootloader ever appears: the run stops after the reboot, the keyboard's
    // memory about to be cleared by new firmware.
    sim = sim::SimBackend::from_json({{"devices", Json::array({flash_keyboard()})}},
                                     std::string(NOLT_FIXTURES) + "/scenarios");
    hidproxy::set_backend(sim);
    keyboard = std::static_pointer_cast<NoltKeyboard>(find_nolt_devices(Json::object())[0]);
    keyboard->open();
    customise();
    bool on_disk_at_reboot = false;
    on_log = [&](const std::string &line) {
        if (line == "Restarting in bootloader mode...")
            on_disk_at_reboot = !state.backup_path.empty() && state.layout_restore &&
                                file_text(state.backup_path) ==
                                    std::string(state.layout_restore->begin(), state.layout_restore->end());
    };
    EXPECT_FALSE(run(make_package()));
    EXPECT_TRUE(on_disk_at_reboot);
    ASSERT_EQ(data_home.files().size(), 1u);
    const std::string first = state.backup_path;
    EXPECT_EQ(first, data_home.backups() + "/" + data_home.files()[0]);
    EXPECT_THAT(data_home.files()[0],
                ::testing::MatchesRegex("Demo_40-1122334455667788-[0-9]{8}-[0-9]{6}\\.nlt"));
    EXPECT_EQ(count("Layout backup written to " + first), 1u);
    struct stat st {
    };
    ASSERT_EQ(::stat(data_home.backups().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    const std::string kept = file_text(first);

    // A second run in the same second gets a name of its own; the first stays as it was.
    start();
    state = FlashState();
    EXPECT_TRUE(run(make_package())) << ::testing::PrintToString(log);
    EXPECT_EQ(data_home.files().size(), 2u);
    EXPECT_NE(state.backup_path, first);
    EXPECT_EQ(file_text(first), kept);
    EXPECT_TRUE(std::filesystem::exists(state.backup_path)) << "never deleted by the program";
}

TEST_F(KeyboardFlash, AFailedRestoreAfterTheFlashLocksTheKeyboardAgain)
{
    start();
    customise();
    keeper.restore = [](Keyboard &kb, const Bytes &) {
        kb.set_key(0, 0, 1, "KC_X");
        throw std::runtime_error("the cable was pulled");
    };
    EXPECT_FALSE(run(make_package()));
    EXPECT_EQ(log.back(),
              "Error: The saved layout could not be restored (the cable was pulled). The firmware "
              "is written and the saved layout is kept in " +
                  state.backup_path + ".");
    EXPECT_TRUE(keyboard_locked(*sim, 0)) << "started unlocked for the restore";
    EXPECT_TRUE(state.layout_restore.has_value());
}

} // namespace
