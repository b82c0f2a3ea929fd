// A scenario's timeline: devices leave the bus and come back as the program's
// clock moves, and only when the backend is consulted.
#include "sim_harness.h"

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/device/util.h"

namespace nolt::sim::testing
{
namespace
{

// The program's clock under the test's control; sleeping moves it on.
struct FakeClock {
    int64_t now = 1000000; // any start: the timeline counts from the backend's creation
    clock::ScopedNow now_guard{[this] { return now; }};
    clock::ScopedSleeper sleep_guard{[this](int ms) { now += ms; }};
};

bool locked(SimBackend &sim)
{
    bool l = false;
    sim.with_firmware(0, [&](Firmware &f) { l = dynamic_cast<KeyboardFirmware &>(f).locked(); });
    return l;
}

TEST(Timeline, ReplugScenarioLeavesAtTwoSecondsAndComesBackAtFour)
{
    FakeClock clock;
    auto sim = SimBackend::from_file(std::string(NOLT_FIXTURES) + "/scenarios/replug.json");
    const std::string path = sim->desc(0).path;
    auto handle = sim->device();
    handle->open_path(path);
    EXPECT_EQ(hid_send(*handle, {0x11}, 1)[1], 4);
    // Unlocked now, so that the power cycle of the replug shows.
    hid_send(*handle, {0xFE, 0x06}, 1);
    for (int i = 0; i < 10; ++i)
        hid_send(*handle, {0xFE, 0x07}, 1);
    ASSERT_FALSE(locked(*sim));

    clock.now += 1999;
    EXPECT_EQ(sim->enumerate().size(), 1u);
    EXPECT_EQ(hid_send(*handle, {0x11}, 1)[1], 4);

    clock.now += 1; // 2 s: unplugged
    EXPECT_THROW(handle->write(Bytes(33, 0)), IOError);
    EXPECT_TRUE(sim->enumerate().empty());
    auto again = sim->device();
    EXPECT_THROW(again->open_path(path), IOError);

    clock.now += 2000; // 4 s: plugged back in, powered up afresh
    ASSERT_EQ(sim->enumerate().size(), 1u);
    again->open_path(path);
    EXPECT_EQ(hid_send(*again, {0x11}, 1)[1], 4);
    EXPECT_TRUE(locked(*sim));
}

// What the program sees: discovery lists the keyboard, loses it, finds it again.
TEST(Timeline, DiscoveryFollowsTheTimeline)
{
    FakeClock clock;
    auto sim = SimBackend::from_file(std::string(NOLT_FIXTURES) + "/scenarios/replug.json");
    hidproxy::set_backend(sim);
    struct Restore {
        ~Restore() { hidproxy::set_backend(nullptr); }
    } restore;
    std::vector<size_t> found;
    for (int64_t at : {0, 1000, 2000, 3999, 4000, 60000}) {
        clock.now = 1000000 + at;
        found.push_back(find_nolt_devices(Json::object(), -1, -1, true).size());
    }
    EXPECT_EQ(found, (std::vector<size_t>{1, 1, 0, 0, 1, 1}));
}

// Every event that is due applies at the next consultation, in time order,
// whatever the order in the file; events of the same time keep the file's order.
TEST(Timeline, DueEventsApplyInTimeOrder)
{
    FakeClock clock;
    Json scenario = {{"devices", {keyboard_device(), keyboard_device()}},
                     {"timeline", Json::parse(R"([{"after_ms": 30, "unplug": 0},
                                                  {"after_ms": 10, "unplug": 1},
                                                  {"after_ms": 10, "plug": 1},
                                                  {"after_ms": 20, "unplug": 1},
                                                  {"after_ms": 0, "unplug": 1}])")}};
    auto sim = SimBackend::from_json(scenario, NOLT_FIXTURES);
    EXPECT_EQ(sim->timeline().size(), 5u);
    auto present = [&] {
        std::string s;
        for (const DeviceDesc &d : sim->enumerate())
            s += d.path.substr(4, 1);
        return s;
    };
    EXPECT_EQ(present(), "0"); // time 0: device 1 already gone
    clock.now += 15;
    EXPECT_EQ(present(), "01"); // 10: out and back in
    clock.now += 100;
    EXPECT_EQ(present(), ""); // 20 and 30 at once
}

TEST(Timeline, EventsAreCheckedStrictly)
{
    struct Case {
        const char *timeline;
        const char *message; // after "scenario test.json: "
    };
    const Case cases[] = {
        {R"({})", "timeline must be an array, not {}"},
        {R"([3])", "timeline[0] must be an object, not 3"},
        {R"([{"plug": 0}])", "timeline[0].after_ms is missing"},
        {R"([{"after_ms": -1, "plug": 0}])",
         "timeline[0].after_ms is -1, out of range (0 to 9223372036854775807)"},
        {R"([{"after_ms": "soon", "plug": 0}])",
         "timeline[0].after_ms must be a whole number from 0 to 9223372036854775807, not \"soon\""},
        {R"([{"after_ms": 5}])", "timeline[0] must have exactly one of \"plug\" and \"unplug\""},
        {R"([{"after_ms": 5, "plug": 0, "unplug": 0}])",
         "timeline[0] must have exactly one of \"plug\" and \"unplug\""},
        {R"([{"after_ms": 5, "plug": 1}])", "timeline[0].plug is 1, out of range (0 to 0)"},
        {R"([{"after_ms": 5, "unplug": -1}])", "timeline[0].unplug is -1, out of range (0 to 0)"},
        {R"([{"after_ms": 5, "unplug": "first"}])",
         "timeline[0].unplug must be a whole number from 0 to 0, not \"first\""},
        {R"([{"after_ms": 5, "unplug": 0, "device": 0}])", "unknown member timeline[0].device"},
        {R"([{"after_ms": 5, "unplg": 0}])", "unknown member timeline[0].unplg"},
        {R"([{"after_ms": 5, "unplug": 0}, {"after_ms": 9, "plug": 0, "at": 1}])",
         "unknown member timeline[1].at"},
    };
    for (const Case &c : cases) {
        Json scenario = {{"devices", {keyboard_device()}}, {"timeline", Json::parse(c.timeline)}};
        try {
            SimBackend::from_json(scenario, NOLT_FIXTURES, "test.json");
            ADD_FAILURE() << c.timeline << " was accepted";
        } catch (const ScenarioError &e) {
            EXPECT_EQ(std::string(e.what()), std::string("scenario test.json: ") + c.message) << c.timeline;
        }
    }
    try {
        SimBackend::from_json(Json::parse(R"({"devices": [], "timeline": [{"after_ms": 1, "plug": 0}]})"),
                              ".", "test.json");
        ADD_FAILURE() << "a timeline without devices was accepted";
    } catch (const ScenarioError &e) {
        EXPECT_STREQ(e.what(), "scenario test.json: timeline[0].plug is 0, but the scenario has no devices");
    }
}

} // namespace
} // namespace nolt::sim::testing
