#include "core/clock.h"
#include "core/device/hidapi_backend.h"
#include "core/device/util.h"
#include "fake_hid.h"

#include <gtest/gtest.h>

using namespace nolt;
using namespace nolt::test;

namespace
{

struct SleepLog {
    std::vector<int> sleeps;
    clock::ScopedSleeper guard{[this](int ms) { sleeps.push_back(ms); }};
};

std::string error_of(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::runtime_error &e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(HidSend, FramingPadsToThirtyTwoBytesAfterReportIdZero)
{
    struct Case {
        size_t len;
    } cases[] = {{0}, {1}, {31}, {32}};
    for (auto c : cases) {
        auto script = std::make_shared<FakeScript>();
        script->replies.push_back(Bytes(32, 0xAA));
        FakeHandle h(script);
        Bytes msg(c.len);
        for (size_t i = 0; i < c.len; ++i)
            msg[i] = static_cast<uint8_t>(i + 1);
        Bytes reply = hid_send(h, msg, 1);
        ASSERT_EQ(script->written.size(), 1u);
        const Bytes &w = script->written[0];
        ASSERT_EQ(w.size(), 33u) << c.len;
        EXPECT_EQ(w[0], 0);
        for (size_t i = 0; i < 32; ++i)
            EXPECT_EQ(w[i + 1], i < c.len ? i + 1 : 0) << "len " << c.len << " byte " << i;
        EXPECT_EQ(reply, Bytes(32, 0xAA));
        EXPECT_EQ(script->read_timeouts, std::vector<int>{500});
    }
}

TEST(HidSend, RefusesMessagesOverThirtyTwoBytes)
{
    auto script = std::make_shared<FakeScript>();
    FakeHandle h(script);
    EXPECT_EQ(error_of([&] { hid_send(h, Bytes(33), 20); }), "message must be less than 32 bytes");
    EXPECT_TRUE(script->written.empty());
}

TEST(HidSend, FailedAttemptsAreRetriedFiveHundredMillisecondsApart)
{
    // Each failure kind costs one attempt; the reply on the fourth attempt is returned.
    SleepLog clock;
    auto script = std::make_shared<FakeScript>();
    script->write_results = {32, 33, 33, 33}; // a short write, then full ones
    script->write_throws = {false, true, false, false};
    script->replies = {Bytes{}, Bytes{7}}; // nothing on the third, a reply on the fourth
    FakeHandle h(script);
    // attempt 1: short write; 2: write throws; 3: read times out; 4: reply
    EXPECT_EQ(hid_send(h, {1}, 20), Bytes{7});
    EXPECT_EQ(script->written.size(), 4u);
    EXPECT_EQ(clock.sleeps, (std::vector<int>{500, 500, 500}));
}

TEST(HidSend, GivesUpAfterAllAttempts)
{
    SleepLog clock;
    auto script = std::make_shared<FakeScript>();
    FakeHandle h(script);
    EXPECT_EQ(error_of([&] { hid_send(h, {1}, 20); }), "failed to communicate with the device");
    EXPECT_EQ(script->written.size(), 20u);
    EXPECT_EQ(clock.sleeps, std::vector<int>(19, 500));
}

TEST(HidSend, SingleAttemptNeverSleeps)
{
    SleepLog clock;
    auto script = std::make_shared<FakeScript>();
    FakeHandle h(script);
    EXPECT_THROW(hid_send(h, {1}), std::runtime_error);
    EXPECT_TRUE(clock.sleeps.empty());
}

// A handle that is not open can never answer: the exchange gives up at once
// with the handle's own error instead of twenty tries ten seconds long.
TEST(HidSend, ClosedHandleFailsAtOnceWithItsOwnError)
{
    SleepLog clock;
    HidapiBackend hidapi;
    auto never_opened = hidapi.device();
    auto closed = hidapi.device();
    closed->close();
    for (HidDevice *h : {never_opened.get(), closed.get()}) {
        EXPECT_THROW(h->write(Bytes(33, 0)), DeviceClosedError);
        EXPECT_THROW(h->read(32, 500), DeviceClosedError);
        try {
            hid_send(*h, {1}, 20);
            ADD_FAILURE() << "sent";
        } catch (const DeviceClosedError &e) {
            EXPECT_STREQ(e.what(), "the device is closed");
        }
    }
    EXPECT_TRUE(clock.sleeps.empty());
}

// hidapi tells a removed device from a busy one only by enumerating: a device
// that left the bus ends the exchange after its first failed attempt, one that
// is there but silent keeps every retry, with the busy observer told meanwhile.
TEST(HidSend, RetriesOnlyWhileTheDeviceIsStillEnumerated)
{
    struct Case {
        const char *name;
        std::deque<bool> present; // answers of the presence checks, in turn
        size_t attempts;
        size_t checks;
        std::vector<bool> observed;
    } cases[] = {
        {"gone at once", {false}, 1, 1, {}},
        {"gone after two retries", {true, true, false}, 3, 3, {true, false}},
        {"there but silent", {}, 20, 19, {true, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SleepLog clock;
        std::vector<bool> observed;
        set_retry_observer([&](bool waiting) { observed.push_back(waiting); });
        auto script = std::make_shared<FakeScript>();
        script->write_throws = std::deque<bool>(20, true);
        script->present = c.present;
        FakeHandle h(script);
        EXPECT_EQ(error_of([&] { hid_send(h, {1}, 20); }), "failed to communicate with the device");
        set_retry_observer(nullptr);
        EXPECT_EQ(script->written.size(), c.attempts);
        EXPECT_EQ(script->presence_checks, int(c.checks));
        EXPECT_EQ(clock.sleeps, std::vector<int>(c.attempts - 1, 500));
        EXPECT_EQ(observed, c.observed);
    }
}

TEST(HidSend, AnAnswerOnTheFirstAttemptAsksNothingAndTellsNoWait)
{
    SleepLog clock;
    int observed = 0;
    set_retry_observer([&](bool) { ++observed; });
    auto script = std::make_shared<FakeScript>();
    script->replies.push_back(Bytes{9});
    FakeHandle h(script);
    EXPECT_EQ(hid_send(h, {1}, 20), Bytes{9});
    set_retry_observer(nullptr);
    EXPECT_EQ(script->presence_checks, 0);
    EXPECT_EQ(observed, 0);
}

TEST(Util, ChunksAndKasuPadding)
{
    Bytes data(70);
    auto c = chunks(data, 32);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[2].size(), 6u);
    EXPECT_TRUE(chunks({}, 32).empty());

    EXPECT_EQ(pad_for_kasu({'Q', 'Z', 1}).size(), 64u);
    EXPECT_EQ(pad_for_kasu(Bytes(64, 1)), Bytes(64, 1));
    EXPECT_EQ(error_of([] { pad_for_kasu(Bytes(65)); }), "kasu message too long");
}

TEST(Util, ExampleUids)
{
    struct Case {
        uint64_t uid;
        bool example;
    } cases[] = {
        {0xD4A36200603E3007ULL, true},  {0xBED2D31EC59A0BD8ULL, true},  {0x00A6867BDFD3B00FULL, true},
        {0xFFA6867BDFD3B00FULL, true}, // only the low 56 bits count
        {0xA6867BDFD3B00F00ULL, false}, {0x1122334455667788ULL, false}, {~0ULL, false}, // no UID (-1)
    };
    for (auto c : cases)
        EXPECT_EQ(is_example_uid(c.uid), c.example) << std::hex << c.uid;
}
