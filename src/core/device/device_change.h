// Device arrivals and removals, as Windows reports them to a window: the
// refresh thread there enumerates only after such a notification instead of
// every second. The loop is plain C++ over a small source of changes, so a
// fake drives it on any platform; the real source is a message-only window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace nolt
{

// The WM_DEVICECHANGE event codes that count as a change.
inline constexpr uint32_t DBT_DEVICEARRIVAL_CODE = 0x8000;
inline constexpr uint32_t DBT_DEVICEREMOVECOMPLETE_CODE = 0x8004;
inline bool is_device_change(uintptr_t event)
{
    return event == DBT_DEVICEARRIVAL_CODE || event == DBT_DEVICEREMOVECOMPLETE_CODE;
}

// How long the loop waits between dispatches, and how many dispatches make
// one round (about a second) after which a pass may run.
inline constexpr int DEVICE_CHANGE_SLEEP_MS = 10;
inline constexpr int DEVICE_CHANGE_ROUND = 100;

class DeviceChangeSource
{
  public:
    virtual ~DeviceChangeSource() = default;
    // Dispatches the messages waiting for this thread; returns how many device
    // arrivals and removals they carried.
    virtual int dispatch() = 0;
};

// The window class the notifications are delivered to.
inline constexpr char16_t DEVICE_CHANGE_WINDOW_CLASS[] = u"NOLT_DEVICE_DETECTION";

// On Windows: a message-only window of that class registered for the arrivals
// and removals of every device interface class; it belongs to the calling
// thread, which must dispatch it and destroy it. Elsewhere, or when the system
// refuses, throws std::runtime_error.
std::unique_ptr<DeviceChangeSource> create_device_change_window();

// Runs until `sleep` (given DEVICE_CHANGE_SLEEP_MS) returns true, which asks
// the loop to end: DEVICE_CHANGE_ROUND times dispatch and sleep, then one
// `pass` when any change came during the round. So passes run only after a
// device came or went, at most about once a second.
void run_device_change_loop(DeviceChangeSource &source, const std::function<bool(int ms)> &sleep,
                            const std::function<void()> &pass);

} // namespace nolt
