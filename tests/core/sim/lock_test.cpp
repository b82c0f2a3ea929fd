// The lock: what a locked keyboard refuses, and the unlock procedure.
#include "sim_harness.h"

namespace nolt::sim::testing
{
namespace
{

// A protected write, and how to tell whether the keyboard took it.
struct Guarded {
    const char *name;
    Bytes request;
    std::function<bool(SimKeyboard &)> taken;
};

void PrintTo(const Guarded &c, std::ostream *os)
{
    *os << c.name;
}

const std::vector<Guarded> &guarded_writes()
{
    static const std::vector<Guarded> cases = {
        {"bootloader key into the keymap",
         {0x05, 0, 0, 1, 0x7C, 0x00},
         [](SimKeyboard &kb) {
             return keycode_at(kb, 0, 0, 1) == Bytes{0x7C, 0x00};
         }},
        {"bootloader key onto an encoder",
         {0xFE, 0x04, 0, 1, 0, 0x7C, 0x00},
         [](SimKeyboard &kb) {
             return slice(kb.send({0xFE, 0x03, 0, 1}), 0, 2) == Bytes{0x7C, 0x00};
         }},
        {"bootloader key as a tap-dance hold action",
         {0xFE, 0x0D, 0x02, 0, 4, 0, 0x00, 0x7C},
         [](SimKeyboard &kb) {
             return kb.send({0xFE, 0x0D, 0x01, 0})[4] == 0x7C;
         }},
        {"bootloader key as a combo output",
         {0xFE, 0x0D, 0x04, 0, 4, 0, 5, 0, 0, 0, 0, 0, 0x00, 0x7C},
         [](SimKeyboard &kb) {
             return kb.send({0xFE, 0x0D, 0x03, 0})[10] == 0x7C;
         }},
        {"bootloader key as a key-override replacement",
         {0xFE, 0x0D, 0x06, 0, 4, 0, 0x00, 0x7C},
         [](SimKeyboard &kb) {
             return kb.send({0xFE, 0x0D, 0x05, 0})[4] == 0x7C;
         }},
        {"bootloader key as an alt-repeat alternative",
         {0xFE, 0x0D, 0x08, 0, 4, 0, 0x00, 0x7C},
         [](SimKeyboard &kb) {
             return kb.send({0xFE, 0x0D, 0x07, 0})[4] == 0x7C;
         }},
        {"macro buffer",
         {0x0F, 0x00, 0x00, 1, 'q'},
         [](SimKeyboard &kb) {
             return kb.send({0x0E, 0x00, 0x00, 1})[4] == 'q';
         }},
        {"bootloader key through the keymap buffer",
         {0x13, 0x00, 2, 2, 0x7C, 0x00},
         [](SimKeyboard &kb) {
             return keycode_at(kb, 0, 0, 1) == Bytes{0x7C, 0x00};
         }},
        {"jump to the bootloader",
         {0x0B},
         [](SimKeyboard &kb) { return kb.firmware().bootloader_jumps() == 1; }},
    };
    return cases;
}

class LockedKeyboard : public ::testing::TestWithParam<Guarded>
{
};

TEST_P(LockedKeyboard, RefusesWhileLockedAndTakesItOnceUnlocked)
{
    const Guarded &c = GetParam();
    SimKeyboard locked(Json{{"locked", true}});
    locked.send(c.request);
    EXPECT_FALSE(c.taken(locked));

    SimKeyboard open(Json{{"locked", false}});
    open.send(c.request);
    EXPECT_TRUE(c.taken(open));
}

INSTANTIATE_TEST_SUITE_P(Writes, LockedKeyboard, ::testing::ValuesIn(guarded_writes()),
                         [](const ::testing::TestParamInfo<Guarded> &i) {
                             return "case" + std::to_string(i.index);
                         });

TEST(Lock, OrdinaryWritesGoThroughALockedKeyboard)
{
    SimKeyboard kb(Json{{"locked", true}});
    kb.send({0x05, 0, 0, 1, 0x00, 0x29});
    // The bootloader key as a combo trigger (not its output) cannot fire the bootloader on its own.
    kb.send({0xFE, 0x0D, 0x04, 0, 0x00, 0x7C, 5, 0, 0, 0, 0, 0, 0x29, 0});
    EXPECT_EQ(keycode_at(kb, 0, 0, 1), (Bytes{0x00, 0x29}));
    EXPECT_EQ(slice(kb.send({0xFE, 0x0D, 0x03, 0}), 0, 3), (Bytes{0, 0x00, 0x7C}));
}

// The bootloader key has another number before protocol 6.
TEST(Lock, BootloaderKeyFollowsTheKeycodeNumbering)
{
    SimKeyboard old(Json{{"locked", true}, {"nolt_protocol", 5}});
    old.send({0x05, 0, 0, 1, 0x5C, 0x00});
    old.send({0x05, 0, 0, 2, 0x7C, 0x00});
    EXPECT_NE(keycode_at(old, 0, 0, 1), (Bytes{0x5C, 0x00}));
    EXPECT_EQ(keycode_at(old, 0, 0, 2), (Bytes{0x7C, 0x00}));
}

TEST(Lock, SwitchMatrixReadsAsZerosWhileLocked)
{
    SimKeyboard kb(Json::parse(R"({"locked": true, "matrix_script": [{"pressed": [[0, 0], [1, 1]]}]})"));
    EXPECT_EQ(slice(kb.send({0x02, 0x03}), 2, 30), Bytes(30, 0));
}

TEST(Lock, ViaOnlyKeyboardHasNoLock)
{
    SimKeyboard kb(Json{{"nolt_protocol", -1}, {"locked", true}});
    kb.send({0x05, 0, 0, 1, 0x7C, 0x00});
    EXPECT_EQ(keycode_at(kb, 0, 0, 1), (Bytes{0x7C, 0x00}));
}

class Unlock : public ::testing::Test
{
  protected:
    SimKeyboard kb{Json::parse(R"({"locked": true, "unlock_counter": 3, "unlock_keys": [[0, 0], [1, 2]]})")};
    Bytes status() { return slice(kb.send({0xFE, 0x05}), 0, 2); }
    // (unlocked, counter) of one poll
    std::pair<int, int> poll()
    {
        Bytes r = kb.send({0xFE, 0x07});
        return {r[0], r[2]};
    }
};

TEST_F(Unlock, HeldKeysCountTheCounterDownToUnlocked)
{
    EXPECT_EQ(status(), (Bytes{0, 0}));
    kb.send({0xFE, 0x06});
    EXPECT_EQ(status(), (Bytes{0, 1}));
    EXPECT_EQ(poll(), std::make_pair(0, 2));
    EXPECT_EQ(poll(), std::make_pair(0, 1));
    EXPECT_EQ(poll(), std::make_pair(1, 0));
    EXPECT_EQ(status(), (Bytes{1, 0}));
    kb.send({0x0B});
    EXPECT_EQ(kb.firmware().bootloader_jumps(), 1);
}

TEST_F(Unlock, PollsWithoutAStartOrWithoutTheKeysHeldUnlockNothing)
{
    EXPECT_EQ(poll(), std::make_pair(0, 3));
    EXPECT_EQ(poll(), std::make_pair(0, 3));
    kb.firmware().set_unlock_holding(false);
    kb.send({0xFE, 0x06});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(poll(), std::make_pair(0, 3));
    // Held again, the count starts from the top.
    kb.firmware().set_unlock_holding(true);
    EXPECT_EQ(poll(), std::make_pair(0, 2));
}

TEST_F(Unlock, LockAndReplugBothEndTheUnlockedState)
{
    kb.send({0xFE, 0x06});
    for (int i = 0; i < 3; ++i)
        poll();
    ASSERT_EQ(status(), (Bytes{1, 0}));
    kb.send({0xFE, 0x08});
    EXPECT_EQ(status(), (Bytes{0, 0}));

    kb.send({0xFE, 0x06});
    for (int i = 0; i < 3; ++i)
        poll();
    ASSERT_EQ(status(), (Bytes{1, 0}));
    kb.backend->unplug(0);
    kb.backend->plug(0);
    kb.dev->open_path(kb.backend->desc(0).path);
    EXPECT_EQ(status(), (Bytes{0, 0}));
}

// Unlocked, the jump reboots the keyboard: it leaves the bus and the bootloader
// with its UID takes its place.
TEST(Reboot, JumpHandsOverToTheBootloaderWithTheSameUid)
{
    Json scenario = {{"devices",
                      {keyboard_device(),
                       {{"type", "bootloader"}, {"uid", "0x1122334455667788"}, {"present", false}},
                       {{"type", "bootloader"}, {"uid", "0x99"}, {"present", false}}}}};
    SimKeyboard kb(scenario, 0);
    ASSERT_EQ(kb.backend->enumerate().size(), 1u);
    kb.send({0x0B});
    auto present = kb.backend->enumerate();
    ASSERT_EQ(present.size(), 1u);
    EXPECT_EQ(present[0].path, kb.backend->desc(1).path);
    EXPECT_THROW(kb.send({0x01}), IOError);
}

} // namespace
} // namespace nolt::sim::testing
