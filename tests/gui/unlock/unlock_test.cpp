// The unlock dialog against a scripted keyboard and the simulated firmware.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/error.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/fake_device.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "gui/editor/layout_editor.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"
#include "gui/widgets/keyboard_widget.h"

#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace nolt;
using nolt::test::FakeDevice;
using nolt::test::reply;

namespace
{

// Drives the dialog without real time: each wait step of unlock() runs `step`.
class UnlockWait
{
  public:
    explicit UnlockWait(std::function<void(Unlocker &)> step)
        : sleeper([step](int ms) {
              if (ms == 50 && Unlocker::active())
                  step(*Unlocker::active());
          })
    {
        Unlocker::poll_interval_ms = 1000000; // the test polls, not the timer
    }
    ~UnlockWait() { Unlocker::poll_interval_ms = 200; }

  private:
    clock::ScopedSleeper sleeper;
};

TEST(Unlocker, BarFollowsTheHighestCounterSeenAndTheDialogClosesWhenUnlocked)
{
    // Byte 1: the unlock is in progress.
    const std::vector<Bytes> polls = {reply({0, 1, 40}), reply({0, 1, 30}), reply({0, 1, 50}),
                                      reply({1, 0, 0})};
    size_t next_poll = 0;
    FakeDevice device([&](const Bytes &r) -> Bytes {
        if (r[0] == CMD_VIA_NOLT_PREFIX && r[1] == CMD_NOLT_UNLOCK_POLL)
            return polls.at(next_poll++);
        return reply({0, 0, 0xFF, 0xFF});
    });
    Keyboard kb(&device);
    kb.nolt_protocol = 6;

    std::vector<std::pair<int, int>> bars; // (value, maximum) after each poll
    bool escape_sent = false;
    UnlockWait wait([&](Unlocker &dialog) {
        if (!escape_sent) {
            // Neither Escape nor a close request ends the wait.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            dialog.close();
            escape_sent = true;
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_FALSE(Unlocker::dlg_retval.has_value());
        }
        dialog.poller();
        bars.emplace_back(dialog.progress->value(), dialog.progress->maximum());
    });
    EXPECT_TRUE(Unlocker::unlock(kb));
    const std::vector<std::pair<int, int>> want = {{0, 40}, {10, 40}, {0, 50}, {50, 50}};
    EXPECT_EQ(bars, want);
    EXPECT_EQ(Unlocker::active(), nullptr);
    EXPECT_EQ(device.count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_UNLOCK_START}), 1u);
}

// A keyboard that says it is neither unlocked nor unlocking will never fill
// the bar: the unlock is started once more, and a second such reply ends the
// wait with an error, instead of a dialog nobody can close.
TEST(Unlocker, AnUnlockTheKeyboardDropsIsStartedOnceMoreThenGivenUp)
{
    struct Case {
        const char *name;
        std::vector<Bytes> polls;
        bool unlocked;
        size_t starts;
    } cases[] = {
        {"dropped once", {reply({0, 1, 5}), reply({0, 0, 5}), reply({0, 1, 5}), reply({1, 0, 0})}, true, 2},
        {"dropped twice", {reply({0, 1, 5}), reply({0, 0, 5}), reply({0, 1, 4}), reply({0, 0, 5})}, false, 2},
        {"never started", {reply({0, 0, 0}), reply({0, 0, 0})}, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        size_t next_poll = 0;
        FakeDevice device([&](const Bytes &r) -> Bytes {
            if (r[0] == CMD_VIA_NOLT_PREFIX && r[1] == CMD_NOLT_UNLOCK_POLL)
                return c.polls.at(next_poll++);
            return reply({0, 0, 0xFF, 0xFF});
        });
        Keyboard kb(&device);
        kb.nolt_protocol = 6;
        UnlockWait wait([&](Unlocker &dialog) { dialog.poller(); });
        if (c.unlocked) {
            EXPECT_TRUE(Unlocker::unlock(kb));
        } else {
            try {
                Unlocker::unlock(kb);
                ADD_FAILURE() << "the wait did not end in an error";
            } catch (const std::runtime_error &e) {
                EXPECT_STREQ(e.what(), UNLOCK_DROPPED);
            }
        }
        EXPECT_EQ(next_poll, c.polls.size());
        EXPECT_EQ(Unlocker::active(), nullptr);
        EXPECT_EQ(device.count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_UNLOCK_START}), c.starts);
    }
}

TEST(Unlocker, AKeyboardWithoutTheNoltProtocolIsUnlockedWithoutAnExchange)
{
    FakeDevice device;
    Keyboard kb(&device);
    kb.nolt_protocol = -1;
    UnlockWait wait([](Unlocker &) { ADD_FAILURE() << "no dialog expected"; });
    EXPECT_TRUE(Unlocker::unlock(kb));
    EXPECT_TRUE(device.requests.empty());
}

// The 60% keyboard with a knob on the simulated bus, locked, with its memory in a state file.
class SimUnlock : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        install_protocol();
        Unlocker::install(nullptr);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        if (device)
            device->close();
        device.reset();
        nolt::prompts().unlock = nullptr;
        hidproxy::set_backend(nullptr);
        set_keyboard_loader(nullptr);
        reset_keycodes();
    }

    void start(Json overrides = Json::object())
    {
        Json dev = {{"type", "keyboard"},
                    {"definition", "../defs/lumo60_knob.json"},
                    {"layers", 4},
                    {"locked", true},
                    {"unlock_counter", 3},
                    {"uid", "0x60A1B2C3D4E5F601"},
                    {"state_file", (dir.path() + "/state.json").toStdString()}};
        for (auto &[k, v] : overrides.items())
            dev[k] = v;
        sim = sim::SimBackend::from_json({{"devices", Json::array({dev})}},
                                         std::string(NOLT_FIXTURES) + "/scenarios");
        hidproxy::set_backend(sim);
        device = std::make_shared<NoltKeyboard>(sim->desc(0));
        device->open();
        sim->clear_exchanges();
    }

    Keyboard &kb() { return *device->keyboard; }
    size_t sent(const Bytes &prefix) const { return sim->count_requests(0, prefix); }

    QTemporaryDir dir;
    std::shared_ptr<sim::SimBackend> sim;
    std::shared_ptr<NoltKeyboard> device;
};

TEST_F(SimUnlock, BootKeycodeWaitsForTheHeldKeysThenIsWrittenAndKept)
{
    start();
    const auto [row, col] = kb().rowcol.at(5);
    std::set<std::pair<int, int>> marked;
    int steps = 0;
    UnlockWait wait([&](Unlocker &dialog) {
        if (steps++ == 0)
            for (drawn::KeyWidget *w : dialog.keyboard_reference->widgets)
                if (w->on)
                    marked.insert({*w->desc.row, *w->desc.col});
        EXPECT_EQ(sent({CMD_VIA_SET_KEYCODE}), 0u) << "nothing protected before the unlock";
        dialog.poller();
    });
    Unlocker::apply_edit(kb(), KeyEdit{0, row, col, RESET_KEYCODE});

    const auto hold = kb().get_unlock_keys();
    const std::set<std::pair<int, int>> want(hold.begin(), hold.end());
    EXPECT_EQ(marked, want);
    EXPECT_EQ(hold.size(), 2u);
    EXPECT_GE(steps, 3);
    EXPECT_EQ(kb().get_unlock_status(), 1);
    EXPECT_EQ(sent({CMD_VIA_SET_KEYCODE, 0, static_cast<uint8_t>(row), static_cast<uint8_t>(col)}), 1u);

    // Writing it again sends nothing and asks for nothing.
    sim->clear_exchanges();
    Unlocker::apply_edit(kb(), KeyEdit{0, row, col, RESET_KEYCODE});
    EXPECT_TRUE(sim->exchanges().empty());

    // A restart against the same memory reads the key back.
    device->close();
    start();
    EXPECT_EQ(kb().image().layout.at({0, row, col}), RESET_KEYCODE);
}

TEST_F(SimUnlock, AnUnlockThatDoesNotCompleteSendsNothingAndSaysSo)
{
    start();
    const auto [row, col] = kb().rowcol.at(0);
    const std::string before = kb().image().layout.at({0, row, col});
    prompts().unlock = [](Keyboard &) { return false; };
    try {
        Unlocker::apply_edit(kb(), KeyEdit{0, row, col, RESET_KEYCODE});
        ADD_FAILURE() << "the write went ahead";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::NotUnlocked);
    }
    EXPECT_EQ(sent({CMD_VIA_SET_KEYCODE}), 0u);
    EXPECT_EQ(kb().image().layout.at({0, row, col}), before);
    // What needs no unlock still goes through.
    Unlocker::apply_edit(kb(), KeyEdit{0, row, col, "KC_F13"});
    EXPECT_EQ(sent({CMD_VIA_SET_KEYCODE}), 1u);
}

TEST_F(SimUnlock, AKeyboardThatVanishesMidUnlockEndsTheWaitWithItsErrorAndNothingIsWritten)
{
    start();
    const auto [row, col] = kb().rowcol.at(0);
    // Status, unlock keys and start go through; the first poll finds the keyboard gone.
    sim->set_faults(0, {0, 0, 0, 4});
    int steps = 0;
    UnlockWait wait([&](Unlocker &dialog) {
        ++steps;
        dialog.poller();
    });
    EXPECT_THROW(Unlocker::apply_edit(kb(), KeyEdit{0, row, col, RESET_KEYCODE}), std::runtime_error);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(Unlocker::active(), nullptr);
    EXPECT_EQ(sent({CMD_VIA_SET_KEYCODE}), 0u);
    EXPECT_NE(kb().image().layout.at({0, row, col}), RESET_KEYCODE);
}

// The keyboard is power-cycled while the user holds the keys, and the same
// handle goes on working: the bar starts again and fills.
TEST_F(SimUnlock, AKeyboardPowerCycledMidUnlockIsAskedOnceMoreAndUnlocks)
{
    start();
    const auto [row, col] = kb().rowcol.at(5);
    int steps = 0;
    std::vector<std::pair<int, int>> bar; // (value, maximum) after each poll
    UnlockWait wait([&](Unlocker &dialog) {
        if (++steps == 2) {
            sim->unplug(0);
            sim->plug(0);
        }
        dialog.poller();
        bar.emplace_back(dialog.progress->value(), dialog.progress->maximum());
    });
    Unlocker::apply_edit(kb(), KeyEdit{0, row, col, RESET_KEYCODE});
    EXPECT_EQ(sent({CMD_VIA_NOLT_PREFIX, CMD_NOLT_UNLOCK_START}), 2u);
    EXPECT_EQ(kb().get_unlock_status(), 1);
    EXPECT_EQ(sent({CMD_VIA_SET_KEYCODE, 0, static_cast<uint8_t>(row), static_cast<uint8_t>(col)}), 1u);
    const std::vector<std::pair<int, int>> want = {{0, 2}, {0, 1}, {0, 2}, {1, 2}, {2, 2}};
    EXPECT_EQ(bar, want) << "started again, then filled";
}

} // namespace
