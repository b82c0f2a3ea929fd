// nolt-cli restore run in-process with the program's clock replaced: a locked
// keyboard is unlocked before the first write it protects and locked again,
// an unlock that does not happen writes nothing, and the report counts what
// the keyboard holds afterwards.
#include "cli/command.h"
#include "cli/layout_commands.h"
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/firmware/firmware_fixture.h"
#include "core/keycodes/keycode.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace nolt;
using namespace nolt::test;

namespace
{

const std::string SCENARIOS = std::string(NOLT_FIXTURES) + "/scenarios";

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Json scenario_file(const std::string &name)
{
    return Json::parse(read_file(SCENARIOS + "/" + name));
}

class CliRestore : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        install_protocol();
        char tmpl[] = "/tmp/nolt-cli-restore-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        options.file = dir + "/saved.nlt";
        // The configuration history every load keeps goes here, never to the user's data folder.
        setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    }
    void TearDown() override
    {
        hidproxy::set_backend(nullptr);
        set_keyboard_loader(nullptr);
        reset_keycodes();
        std::filesystem::remove_all(dir);
    }

    void start(const Json &scenario)
    {
        sim = sim::SimBackend::from_json(scenario, SCENARIOS);
        hidproxy::set_backend(sim);
    }
    void start_devices(const std::vector<Json> &devices) { start(Json{{"devices", Json(devices)}}); }

    std::shared_ptr<NoltKeyboard> open_first()
    {
        auto kb = std::static_pointer_cast<NoltKeyboard>(find_nolt_devices(Json::object())[0]);
        kb->open();
        return kb;
    }

    // Saves the first keyboard of the running scenario, after `change`, into the options' file.
    void save(const std::function<void(Keyboard &)> &change = nullptr)
    {
        auto kb = open_first();
        if (change)
            change(*kb->keyboard);
        std::ofstream(options.file, std::ios::binary) << kb->keyboard->save_layout();
        kb->close();
    }

    // A command that changes the keyboard ("SETTINGS" names every settings command).
    static bool is_write(const std::string &name)
    {
        return name.find("SETTINGS") != std::string::npos ? name.find("SETTINGS_SET") != std::string::npos
                                                          : name.find("SET") != std::string::npos;
    }
    std::vector<std::string> sent() const
    {
        std::vector<std::string> out;
        for (const sim::Exchange &ex : sim->exchanges())
            out.push_back(sim::command_name(ex.request));
        return out;
    }

    std::string dir;
    std::shared_ptr<sim::SimBackend> sim;
    cli::RestoreOptions options;
    std::ostringstream progress;
    clock::ScopedSleeper sleeper{[](int) {}};
};

TEST_F(CliRestore, ALockedKeyboardIsUnlockedFirstAndLockedAgainHoldingWhatTheReportSays)
{
    start_devices({flash_keyboard({{"locked", false}})});
    save([](Keyboard &kb) {
        kb.set_key(0, 0, 0, "QK_BOOT");
        kb.set_key(1, 1, 1, "KC_Z");
        kb.restore_macros(Json::parse(R"([[["text", "lumo"]], [["tap", "KC_A"]]])"));
    });

    start_devices({flash_keyboard()}); // the same keyboard, factory-fresh and locked
    const Json out = cli::run_restore(options, progress);
    EXPECT_EQ(out["same_keyboard"], true);
    EXPECT_EQ(out["keys"], 2);
    EXPECT_EQ(out["macros"], true);
    EXPECT_EQ(out["not_written"], Json::array());
    EXPECT_NE(progress.str().find("The keyboard is locked. Hold these keys until it unlocks:\n"),
              std::string::npos)
        << progress.str();
    EXPECT_NE(progress.str().find("Unlocked\n"), std::string::npos);

    // Unlocked before the first write, locked again after the last one.
    const std::vector<std::string> names = sent();
    const auto first_write =
        std::find_if(names.begin(), names.end(), [](const std::string &n) { return is_write(n); });
    ASSERT_NE(first_write, names.end());
    EXPECT_NE(std::find(names.begin(), first_write, "CMD_NOLT_UNLOCK_POLL"), first_write);
    EXPECT_EQ(names.back(), "CMD_NOLT_LOCK");
    EXPECT_TRUE(keyboard_locked(*sim, 0));

    // The keyboard holds it all: the same file has nothing left to write.
    auto kb = open_first();
    EXPECT_EQ(kb->keyboard->image().layout.at({0, 0, 0}), "QK_BOOT");
    const RestoreReport left = kb->keyboard->restore_layout(read_file(options.file), true);
    EXPECT_EQ(left.keys, 0u);
    EXPECT_FALSE(left.macros);
}

TEST_F(CliRestore, AnUnlockThatDoesNotHappenWritesNothing)
{
    start_devices({flash_keyboard({{"locked", false}})});
    save([](Keyboard &kb) {
        kb.set_key(1, 1, 1, "KC_Z");
        kb.restore_macros(Json::parse(R"([[["text", "lumo"]]])"));
    });
    start_devices({flash_keyboard({{"unlock_holding", false}})});
    const sim::PersistentState before = keyboard_memory(*sim, 0);
    try {
        cli::run_restore(options, progress);
        ADD_FAILURE() << "succeeded";
    } catch (const cli::Failure &f) {
        EXPECT_EQ(f.code, 1);
        EXPECT_EQ(f.message,
                  "the keyboard was not unlocked within 120 s: hold the keys shown, then try again; "
                  "nothing was written");
    }
    for (const std::string &name : sent())
        EXPECT_FALSE(is_write(name)) << name;
    EXPECT_TRUE(keyboard_memory(*sim, 0) == before);
    EXPECT_TRUE(keyboard_locked(*sim, 0));
}

TEST_F(CliRestore, AFileFromAnotherKeyboardReachesALockedKeyboardWhole)
{
    start(scenario_file("sixty_knob.json"));
    save();
    const std::string file = read_file(options.file);
    ASSERT_NE(Json::parse(file)["macro"], Json::array());

    Json target = scenario_file("keyboard_and_bootloader.json");
    ASSERT_TRUE(target["devices"][0].value("locked", true));
    start(target);
    options.yes = true;
    options.choice.index = 0;
    const Json out = cli::run_restore(options, progress);
    EXPECT_EQ(out["same_keyboard"], false);
    EXPECT_EQ(out["macros"], true);
    EXPECT_GT(out["keys"].get<int>(), 0);
    EXPECT_EQ(out["not_written"], Json::array());
    EXPECT_TRUE(keyboard_locked(*sim, 0));

    // What the report counts is there: nothing of the file is left to write.
    auto kb = open_first();
    const RestoreReport left = kb->keyboard->restore_layout(file, true);
    EXPECT_EQ(left.keys, 0u);
    EXPECT_FALSE(left.macros);
    EXPECT_EQ(kb->keyboard->save_macro()[0], Json::parse(file)["macro"][0]);
}

TEST_F(CliRestore, ADryRunOnALockedKeyboardAsksNothingAndSendsNothing)
{
    start_devices({flash_keyboard({{"locked", false}})});
    save([](Keyboard &kb) { kb.restore_macros(Json::parse(R"([[["text", "lumo"]]])")); });
    start_devices({flash_keyboard()});
    options.dry_run = true;
    const Json out = cli::run_restore(options, progress);
    EXPECT_EQ(out["dry_run"], true);
    EXPECT_EQ(out["macros"], true);
    EXPECT_EQ(progress.str(), "");
    for (const std::string &name : sent())
        EXPECT_FALSE(is_write(name)) << name;
    const std::vector<std::string> names = sent();
    EXPECT_EQ(std::count(names.begin(), names.end(), "CMD_NOLT_UNLOCK_START"), 0);
}

} // namespace
