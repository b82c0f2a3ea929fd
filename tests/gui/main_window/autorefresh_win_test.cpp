// The Windows refresh thread over a scripted source of device notifications:
// it enumerates only after a change, and it stops cleanly at program exit.
#include "core/clock.h"
#include "core/device/fake_hid.h"
#include "gui/autorefresh.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

using namespace nolt;
using namespace nolt::test;

namespace
{

struct CountingBackend : FakeBackend {
    std::atomic<int> enumerations{0};
    std::vector<DeviceDesc> enumerate() override
    {
        ++enumerations;
        return {};
    }
};

// Reports one arrival at its first dispatch, nothing afterwards.
struct OneArrival : DeviceChangeSource {
    std::atomic<int> &dispatches;
    std::atomic<bool> &alive;
    std::thread::id &made_on;
    OneArrival(std::atomic<int> &d, std::atomic<bool> &a, std::thread::id &t)
        : dispatches(d), alive(a), made_on(t)
    {
        alive = true;
        made_on = std::this_thread::get_id();
    }
    ~OneArrival() override { alive = false; }
    int dispatch() override { return ++dispatches == 1 ? 1 : 0; }
};

// Spins until `done` holds; false if it never does within a generous bound
// (a hung thread), so that a fault fails the test instead of hanging it.
bool eventually(const std::function<bool()> &done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct AutorefreshWin : ::testing::Test {
    std::shared_ptr<CountingBackend> backend = std::make_shared<CountingBackend>();
    AutorefreshWin() { hidproxy::set_backend(backend); }
    ~AutorefreshWin() override { hidproxy::set_backend(nullptr); }
    // The loop's 10 ms sleeps take no time.
    clock::ScopedSleeper no_sleep{[](int) {}};
};

TEST_F(AutorefreshWin, EnumeratesOnlyAfterANotificationAndStopsCleanly)
{
    std::atomic<int> dispatches{0};
    std::atomic<bool> alive{false};
    std::thread::id made_on;
    AutorefreshThreadWin thread(nullptr,
                                [&] { return std::make_unique<OneArrival>(dispatches, alive, made_on); });
    thread.start();

    // Ten rounds: one pass, after the round of the arrival.
    ASSERT_TRUE(eventually([&] { return dispatches >= 10 * DEVICE_CHANGE_ROUND; }));
    EXPECT_EQ(backend->enumerations, 1);
    EXPECT_NE(made_on, std::this_thread::get_id()); // the window belongs to the refresh thread

    thread.stop();
    EXPECT_TRUE(thread.isFinished());
    EXPECT_FALSE(alive); // the window was destroyed on the way out
    const int after_stop = dispatches;
    std::this_thread::yield();
    EXPECT_EQ(dispatches, after_stop);
}

TEST_F(AutorefreshWin, WithoutNotificationsItRefreshesPeriodically)
{
    AutorefreshThreadWin thread(nullptr, []() -> std::unique_ptr<DeviceChangeSource> {
        throw std::runtime_error("RegisterDeviceNotification failed (err=5)");
    });
    thread.start();
    ASSERT_TRUE(eventually([&] { return backend->enumerations >= 1; }));
    thread.stop(); // wakes the periodic wait at once
    EXPECT_TRUE(thread.isFinished());
}

} // namespace
