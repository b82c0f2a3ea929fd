// The refresh loop driven by device notifications: passes only after a change,
// at most one a round, and an end as soon as it is asked for.
#include "core/device/device_change.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace nolt;

namespace
{

// Reports the scripted number of changes at given dispatches (counted from 1).
class ScriptedChanges : public DeviceChangeSource
{
  public:
    std::map<int, int> at;
    int dispatches = 0;
    int dispatch() override
    {
        ++dispatches;
        auto it = at.find(dispatches);
        return it == at.end() ? 0 : it->second;
    }
};

struct LoopRun {
    std::vector<int> passes_after; // dispatches made when each pass ran
    std::vector<int> sleeps;
};

LoopRun run_loop(ScriptedChanges &source, int stop_after_sleeps)
{
    LoopRun r;
    run_device_change_loop(
        source,
        [&](int ms) {
            r.sleeps.push_back(ms);
            return static_cast<int>(r.sleeps.size()) >= stop_after_sleeps;
        },
        [&] { r.passes_after.push_back(source.dispatches); });
    return r;
}

TEST(DeviceChangeLoop, PassesFollowChangesOncePerRound)
{
    struct Case {
        const char *name;
        std::map<int, int> changes;
        int stop_after_sleeps;
        std::vector<int> passes_after;
    };
    const Case cases[] = {
        {"nothing comes or goes: no pass at all", {}, 1000, {}},
        {"an arrival: one pass when its round ends", {{1, 1}}, 1000, {100}},
        {"several in one round: still one pass", {{3, 1}, {50, 2}, {100, 1}}, 1000, {100}},
        {"changes in two rounds: a pass after each", {{10, 1}, {250, 1}}, 1000, {100, 300}},
        {"a change during the pass's round is not lost", {{99, 1}, {101, 1}}, 1000, {100, 200}},
        {"asked to end mid-round: no pass", {{1, 1}}, 50, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChanges source;
        source.at = c.changes;
        const LoopRun r = run_loop(source, c.stop_after_sleeps);
        EXPECT_EQ(r.passes_after, c.passes_after);
        // Ends at once when asked: one dispatch per sleep, each 10 ms.
        EXPECT_EQ(static_cast<int>(r.sleeps.size()), c.stop_after_sleeps);
        EXPECT_EQ(source.dispatches, c.stop_after_sleeps);
        for (int ms : r.sleeps)
            EXPECT_EQ(ms, DEVICE_CHANGE_SLEEP_MS);
    }
}

TEST(DeviceChangeLoop, OnlyArrivalsAndRemovalsCount)
{
    EXPECT_TRUE(is_device_change(0x8000));  // DBT_DEVICEARRIVAL
    EXPECT_TRUE(is_device_change(0x8004));  // DBT_DEVICEREMOVECOMPLETE
    EXPECT_FALSE(is_device_change(0x0007)); // DBT_DEVNODES_CHANGED
    EXPECT_FALSE(is_device_change(0x8001)); // DBT_DEVICEQUERYREMOVE
    EXPECT_FALSE(is_device_change(0));
}

#ifndef _WIN32
TEST(DeviceChangeLoop, TheWindowIsWindowsOnly)
{
    EXPECT_THROW(create_device_change_window(), std::runtime_error);
}
#endif

} // namespace
