// The names the Windows recorder gives keys: the recorder aliases, taken from
// the key itself and never from what a held modifier makes of it.
#include "core/keycodes/keycode.h"
#include "gui/macro/windows_keyboard_hook.h"
#include "gui/macro/windows_recorder.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace nolt;

namespace
{

TEST(WindowsKeyNames, VirtualKeysBecomeRecorderAliases)
{
    struct Case {
        uint32_t vk;
        bool extended;
        uint32_t unshifted; // the layout's character with no modifier held
        const char *name;
    };
    const Case cases[] = {
        {'A', false, 'A', "a"},
        {'Z', false, 'Z', "z"},
        {'0', false, '0', "0"},
        {0x70, false, 0, "f1"},
        {0x7B, false, 0, "f12"},
        {0x0D, false, '\r', "enter"},
        {0x0D, true, '\r', ""}, // the keypad's Enter
        {0xA0, false, 0, "left shift"},
        {0xA1, true, 0, "right shift"},
        {0xA2, false, 0, "left ctrl"},
        {0xA3, true, 0, "right ctrl"},
        {0xA4, false, 0, "alt"},
        {0xA5, true, 0, ""}, // right Alt has no alias
        {0x5B, true, 0, "left windows"},
        {0x5D, true, 0, "menu"},
        {0x24, true, 0, "home"},
        {0x24, false, 0, ""}, // keypad 7 without Num Lock
        {0x2E, true, 0, "delete"},
        {0x26, true, 0, "up"},
        {0xBA, false, ';', ";"}, // US layout
        {0xDE, false, '\'', "'"},
        {0xC0, false, '`', "`"},
        {0xBA, false, 0xDC, ""}, // German layout: the key types "ü", which has no alias
        {0xDB, false, 0, ""},    // a dead key, its character unknown
        {0x60, false, '0', ""},  // keypad 0
        {0xFF, false, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vk);
        EXPECT_EQ(windows_key_name(c.vk, c.extended, c.unshifted), c.name);
    }
}

TEST(WindowsKeyNames, EveryNameIsARecorderAlias)
{
    for (uint32_t vk = 0; vk < 0x100; ++vk)
        for (bool extended : {false, true})
            for (uint32_t ch : {0u, 0x3Bu, 0x2Fu, 0x5Cu}) {
                const std::string name = windows_key_name(vk, extended, ch);
                if (!name.empty()) {
                    SCOPED_TRACE(name);
                    EXPECT_NE(Keycode::find_by_recorder_alias(name), nullptr);
                }
            }
}

#ifndef _WIN32
TEST(WindowsKeyNames, TheHookIsWindowsOnly)
{
    KeyboardHook hook;
    EXPECT_THROW(hook.start([](bool, const std::string &) {}), std::runtime_error);
    EXPECT_FALSE(hook.running());
    hook.stop();
}

// Where the hook cannot start, the recording ends at once with the reason:
// nothing is left showing "Stop recording" with no keys coming.
TEST(WindowsKeyNames, ARecorderWhoseHookFailsEndsAtOnce)
{
    WindowsRecorder recorder;
    QSignalSpy failed(&recorder, &Recorder::failed);
    QSignalSpy stopped(&recorder, &Recorder::stopped);
    recorder.start();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toString(), "the keyboard hook is only available on Windows");
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(recorder.is_recording());
    EXPECT_FALSE(recorder.isVisible());
    recorder.stop();
    EXPECT_EQ(stopped.count(), 1);
}
#endif

} // namespace
