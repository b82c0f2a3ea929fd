// The device-notification window on the real system: it exists while its
// source lives, counts arrivals and removals only, and is gone afterwards.
#include "core/device/device_change.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

using namespace nolt;

namespace
{

HWND find_window()
{
    return FindWindowExW(HWND_MESSAGE, nullptr, reinterpret_cast<const wchar_t *>(DEVICE_CHANGE_WINDOW_CLASS),
                         nullptr);
}

TEST(DeviceChangeWindow, CountsArrivalsAndRemovals)
{
    auto source = create_device_change_window();
    HWND hwnd = find_window();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(source->dispatch(), 0);

    // The system sends the notifications from a thread of its own; each is
    // taken while the window's thread dispatches.
    std::atomic<bool> sent{false};
    std::thread system([&] {
        SendMessageW(hwnd, WM_DEVICECHANGE, 0x8000, 0); // DBT_DEVICEARRIVAL
        SendMessageW(hwnd, WM_DEVICECHANGE, 0x0007, 0); // DBT_DEVNODES_CHANGED: not counted
        SendMessageW(hwnd, WM_DEVICECHANGE, 0x8004, 0); // DBT_DEVICEREMOVECOMPLETE
        sent = true;
    });
    int changes = 0;
    while (!sent)
        changes += source->dispatch();
    system.join();
    changes += source->dispatch();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(source->dispatch(), 0);

    source.reset();
    EXPECT_EQ(find_window(), nullptr);

    // A second window (a restarted refresh thread) registers again cleanly.
    auto again = create_device_change_window();
    EXPECT_NE(find_window(), nullptr);
}

} // namespace
