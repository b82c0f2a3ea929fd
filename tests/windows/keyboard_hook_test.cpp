// The recorder's keyboard hook on the real system: injected key events reach
// it by their plain names, a held Shift does not change a key's name, and
// stopping removes the hook.
#include "gui/macro/windows_keyboard_hook.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace nolt;

namespace
{

struct Recorded {
    std::mutex mutex;
    std::vector<std::string> events;
    KeyboardHook::Callback callback()
    {
        return [this](bool down, const std::string &name) {
            std::lock_guard<std::mutex> lock(mutex);
            events.push_back((down ? "down:" : "up:") + name);
        };
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events.size();
    }
    std::vector<std::string> copy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
};

void press(WORD vk, bool up, bool extended = false)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
    SendInput(1, &in, sizeof in);
}

// Spins until `n` events arrived; false when they never do (a bound for a
// broken hook, not a wait the test relies on).
bool arrive(Recorded &r, size_t n)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (r.size() < n) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(KeyboardHook, ReportsKeysByTheirPlainNamesAndStops)
{
    Recorded first;
    KeyboardHook hook;
    hook.start(first.callback());
    EXPECT_TRUE(hook.running());
    EXPECT_THROW(hook.start(first.callback()), std::runtime_error);

    press(VK_LSHIFT, false);
    press('H', false);
    press('H', true);
    press(VK_LSHIFT, true);
    press(VK_OEM_1, false); // ";" on the US layout, ":" with Shift
    press(VK_OEM_1, true);
    press(VK_F13, false); // no alias: not reported
    press(VK_HOME, false, true);
    ASSERT_TRUE(arrive(first, 7)) << first.size();
    EXPECT_EQ(first.copy(), (std::vector<std::string>{"down:left shift", "down:h", "up:h", "up:left shift",
                                                      "down:;", "up:;", "down:home"}));

    hook.stop();
    hook.stop();
    EXPECT_FALSE(hook.running());

    // A second hook gets the next keys; the removed one gets nothing.
    Recorded second;
    KeyboardHook again;
    again.start(second.callback());
    press('A', false);
    press('A', true);
    ASSERT_TRUE(arrive(second, 2));
    EXPECT_EQ(second.copy(), (std::vector<std::string>{"down:a", "up:a"}));
    EXPECT_EQ(first.size(), 7u);
}

} // namespace
