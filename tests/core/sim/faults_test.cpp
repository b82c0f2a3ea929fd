// Faults a scenario asks for, and requests a real firmware would not understand.
#include "sim_harness.h"

#include "core/clock.h"
#include "core/device/util.h"

namespace nolt::sim::testing
{
namespace
{

TEST(Faults, DroppedRepliesThenNormalService)
{
    SimKeyboard kb(Json{{"faults", {{"drop_replies", 2}}}});
    EXPECT_TRUE(kb.send({0x11}).empty());
    EXPECT_TRUE(kb.send({0x11}).empty());
    EXPECT_EQ(kb.send({0x11})[1], 3);
}

TEST(Faults, ShortWriteIsReportedAndLost)
{
    SimKeyboard kb(Json{{"faults", {{"short_writes", 1}}}});
    Bytes msg(33, 0);
    msg[1] = 0x05;
    msg[5] = 0x7C; // would set layer 0 row 0 col 0
    EXPECT_EQ(kb.dev->write(msg), 32);
    EXPECT_TRUE(kb.dev->read(32, 0).empty());
    EXPECT_EQ(slice(kb.send({0x04, 0, 0, 0}), 4, 2), (Bytes{0x00, 0x04}));
}

TEST(Faults, DeviceVanishesAfterItsExchanges)
{
    SimKeyboard kb(Json{{"faults", {{"vanish_after", 2}}}});
    EXPECT_EQ(kb.send({0x11})[1], 3);
    EXPECT_THROW(kb.send({0x11}), IOError); // its second request went out, the reply never comes
    EXPECT_TRUE(kb.backend->enumerate().empty());
}

// A closed handle is not a transport failure: it fails at once with its own
// error, so the exchange does not spend ten seconds retrying it. A device that
// left the bus is a transport failure (above) that no retry can mend (below).
TEST(Handles, ClosedHandleFailsAtOnceWithItsOwnError)
{
    std::vector<int> sleeps;
    clock::ScopedSleeper sleeper([&](int ms) { sleeps.push_back(ms); });
    SimKeyboard kb;
    kb.dev->close();
    auto never_opened = kb.backend->device();
    auto empty_bus = SimBackend::from_json(Json{{"devices", Json::array()}}, ".")->device();
    for (HidDevice *h : {kb.dev.get(), never_opened.get(), empty_bus.get()}) {
        EXPECT_THROW(h->write(Bytes(33, 0)), DeviceClosedError);
        EXPECT_THROW(h->read(32, 500), DeviceClosedError);
        EXPECT_THROW(hid_send(*h, {0x11}, 20), DeviceClosedError);
    }
    EXPECT_TRUE(sleeps.empty());
    EXPECT_TRUE(kb.backend->exchanges().empty());
}

// The handle tells whether its device is on the bus, so the exchange gives up
// on an unplugged keyboard at once and keeps its retries for a silent one.
TEST(Handles, AnUnpluggedDeviceIsNotRetriedASilentOneIs)
{
    std::vector<int> sleeps;
    clock::ScopedSleeper sleeper([&](int ms) { sleeps.push_back(ms); });
    SimKeyboard kb(Json{{"faults", {{"drop_replies", 3}}}});
    EXPECT_TRUE(kb.dev->still_present());
    EXPECT_EQ(hid_send(*kb.dev, {0x11}, 20)[1], 3); // three silent attempts, then the answer
    EXPECT_EQ(sleeps, std::vector<int>(3, 500));

    sleeps.clear();
    kb.backend->unplug(0);
    EXPECT_FALSE(kb.dev->still_present());
    EXPECT_THROW(hid_send(*kb.dev, {0x11}, 20), std::runtime_error);
    EXPECT_TRUE(sleeps.empty());

    kb.backend->plug(0); // powered up again: the same handle answers
    EXPECT_TRUE(kb.dev->still_present());
    EXPECT_EQ(hid_send(*kb.dev, {0x11}, 20)[1], 3);
}

TEST(Faults, NonZeroStatusForOneDynamicEntryOnly)
{
    SimKeyboard kb(
        Json::parse(R"({"faults": {"entry_status": [{"table": "combo", "index": 2, "status": 7}]}})"));
    EXPECT_EQ(kb.send({0xFE, 0x0D, 0x03, 1})[0], 0);
    EXPECT_EQ(kb.send({0xFE, 0x0D, 0x03, 2})[0], 7);
    EXPECT_EQ(kb.send({0xFE, 0x0D, 0x01, 2})[0], 0); // same index, another table
}

TEST(Faults, CorruptDefinitionDoesNotDecompress)
{
    for (const char *container : {"xz", "lzma_alone"}) {
        SimKeyboard kb(Json{{"definition_container", container}, {"faults", {{"corrupt_definition", true}}}});
        Bytes data = download_definition([&](Bytes m) { return kb.send(std::move(m)); });
        EXPECT_THROW(lzma_decompress(data), std::runtime_error) << container;
    }
}

TEST(Faults, ReportedSizeDiffersFromTheBlocks)
{
    SimKeyboard plain;
    SimKeyboard longer(Json{{"faults", {{"definition_size_delta", 40}}}});
    SimKeyboard shorter(Json{{"faults", {{"definition_size_delta", -10}}}});
    auto size = [](SimKeyboard &kb) {
        Bytes r = kb.send({0xFE, 0x01});
        return r[0] | r[1] << 8 | r[2] << 16;
    };
    const int actual = static_cast<int>(plain.firmware().compressed_definition().size());
    EXPECT_EQ(size(plain), actual);
    EXPECT_EQ(size(longer), actual + 40);
    EXPECT_EQ(size(shorter), actual - 10);
    // Blocks past the real end read as zeros.
    const uint8_t past = static_cast<uint8_t>(actual / 32 + 1);
    EXPECT_EQ(longer.send({0xFE, 0x02, past, 0, 0, 0}), Bytes(32, 0));
    Bytes cut = download_definition([&](Bytes m) { return shorter.send(std::move(m)); });
    EXPECT_THROW(lzma_decompress(cut), std::runtime_error);
}

TEST(Faults, ScenarioFaultMembersAreChecked)
{
    for (const char *faults : {R"({"entry_status": [{"table": "macros", "index": 0}]})",
                               R"({"definition_size_delta": "a lot"})", R"({"corrupt_definition": 1})"}) {
        Json scenario = {{"devices", {keyboard_device(Json{{"faults", Json::parse(faults)}})}}};
        EXPECT_THROW(SimBackend::from_json(scenario, "."), ScenarioError) << faults;
    }
}

// What QMK answers to a command it does not handle: the request back, byte 0 set to 0xFF.
struct Unhandled {
    const char *name;
    Json overlay;
    Bytes request;
};

void PrintTo(const Unhandled &c, std::ostream *os)
{
    *os << c.name;
}

class UnhandledRequests : public ::testing::TestWithParam<Unhandled>
{
};

TEST_P(UnhandledRequests, AreEchoedWithByteZeroSetAndChangeNothing)
{
    const Unhandled &c = GetParam();
    SimKeyboard kb(c.overlay);
    const PersistentState before = kb.firmware().memory();
    Bytes expected = c.request;
    expected.resize(32, 0);
    expected[0] = 0xFF;
    EXPECT_EQ(kb.send(c.request), expected);
    EXPECT_TRUE(kb.firmware().memory() == before);
}

// The overlay is a merge patch: null removes the member.
Json no_lighting()
{
    return Json{{"lighting", nullptr}};
}

INSTANTIATE_TEST_SUITE_P(
    Requests, UnhandledRequests,
    ::testing::Values(
        Unhandled{"unknown VIA command", Json::object(), {0x42, 1, 2, 3}},
        Unhandled{"unknown keyboard value", Json::object(), {0x02, 0x7F}},
        Unhandled{"set of a read-only keyboard value", Json::object(), {0x03, 0x03, 1}},
        Unhandled{"unknown Nolt sub-command", Json::object(), {0xFE, 0x42, 9}},
        Unhandled{"unknown dynamic operation", Json::object(), {0xFE, 0x0D, 0x09, 0}},
        Unhandled{"Nolt command to a VIA-only keyboard", Json{{"nolt_protocol", -1}}, {0xFE, 0x00}},
        Unhandled{"settings before protocol 4", Json{{"nolt_protocol", 3}}, {0xFE, 0x0B, 7, 0, 1}},
        Unhandled{
            "dynamic entries before protocol 4", Json{{"nolt_protocol", 3}}, {0xFE, 0x0D, 0x02, 0, 1, 2}},
        Unhandled{
            "lighting the definition does not declare", Json{{"definition", no_lighting()}}, {0x07, 0x80, 5}},
        Unhandled{"NoltRGB on a keyboard with QMK lighting", Json::object(), {0x08, 0x40}},
        Unhandled{
            "lighting save on a keyboard without lighting", Json{{"definition", no_lighting()}}, {0x09}},
        Unhandled{"EEPROM reset", Json::object(), {0x0A}},
        Unhandled{"jump to the bootloader on a VIA-only keyboard", Json{{"nolt_protocol", -1}}, {0x0B}}),
    [](const ::testing::TestParamInfo<Unhandled> &i) { return "case" + std::to_string(i.index); });

// Positions and lengths outside the keyboard never reach its memory.
TEST(BadRequests, OutOfRangeWritesLeaveStateUntouched)
{
    SimKeyboard kb;
    const PersistentState before = kb.firmware().memory();
    const std::vector<Bytes> writes = {
        {0x05, 3, 0, 0, 0x12, 0x34},            // layer past the last
        {0x05, 0, 2, 0, 0x12, 0x34},            // row past the last
        {0x05, 0, 0, 10, 0x12, 0x34},           // column past the last
        {0xFE, 0x04, 0, 2, 0, 0x12, 0x34},      // encoder past the last
        {0xFE, 0x04, 0, 0, 2, 0x12, 0x34},      // direction other than 0 and 1
        {0x0F, 0x04, 0x00, 28, 1, 2, 3},        // macro offset at the buffer's end
        {0xFE, 0x0D, 0x02, 8, 1, 2, 3},         // tap dance index past the count
        {0xFE, 0x0D, 0x08, 255, 1, 2, 3},       // alt-repeat index far past the count
        {0xFE, 0x0B, 0xEE, 0x00, 1},            // setting the keyboard does not have
        {0x0F, 0xFF, 0xFF, 255, 9, 9, 9, 9, 9}, // huge length at the last offset
    };
    for (const Bytes &w : writes)
        kb.send(w);
    EXPECT_TRUE(kb.firmware().memory() == before);
}

TEST(BadRequests, MacroWriteStopsAtTheBufferEnd)
{
    SimKeyboard kb(Json{{"macro_buffer_size", 30}});
    kb.send({0x0F, 0x00, 28, 4, 'a', 'b', 'c', 'd'});
    EXPECT_EQ(kb.firmware().memory().macro_buffer.size(), 30u);
    EXPECT_EQ(slice(kb.send({0x0E, 0x00, 26, 6}), 4, 6), (Bytes{0, 0, 'a', 'b', 0, 0}));
}

TEST(BadRequests, ReadsOutsideABufferGiveZerosAndAtMost28Bytes)
{
    SimKeyboard kb(Json{{"macro_buffer", "0123456789012345678901234567890123456789"}});
    Bytes over = kb.send({0x0E, 0x00, 0x00, 200});
    EXPECT_EQ(slice(over, 4, 28), to_bytes("0123456789012345678901234567"));
    // Keymap: 3 x 2 x 10 keycodes end at byte 120.
    Bytes tail = kb.send({0x12, 0x00, 118, 6});
    EXPECT_EQ(slice(tail, 4, 6), (Bytes{0x00, 0x01, 0, 0, 0, 0}));
    EXPECT_EQ(slice(kb.send({0x12, 0xFF, 0xFF, 28}), 4, 28), Bytes(28, 0));
}

TEST(BadRequests, ReadsOfMissingEntriesAndSettingsFailWithAStatus)
{
    SimKeyboard kb(Json{{"tap_dance_count", 2}});
    EXPECT_EQ(kb.send({0xFE, 0x0D, 0x01, 1})[0], 0);
    EXPECT_NE(kb.send({0xFE, 0x0D, 0x01, 2})[0], 0);
    EXPECT_NE(kb.send({0xFE, 0x0A, 0xEE, 0x00})[0], 0);
    EXPECT_NE(kb.send({0xFE, 0x0B, 0xEE, 0x00, 1})[0], 0);
    EXPECT_EQ(slice(kb.send({0xFE, 0x03, 9, 9}), 0, 4), Bytes(4, 0));
}

TEST(ExchangeLog, RecordsEveryRequestAndCountsThemByCommand)
{
    SimKeyboard kb(Json{{"faults", {{"drop_replies", 1}}}});
    kb.send({0x11});
    kb.send({0x11});
    kb.send({0xFE, 0x02, 0, 0, 0, 0});
    kb.send({0xFE, 0x0D, 0x03, 0});
    kb.send({0x0B});
    auto log = kb.backend->exchanges();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_FALSE(log[0].reply.has_value());
    EXPECT_EQ(log[1].reply->at(1), 3);
    EXPECT_EQ(log[2].request[1], 0x02);
    auto counts = kb.backend->command_counts(0);
    EXPECT_EQ(counts, (std::map<std::string, size_t>{{"CMD_VIA_GET_LAYER_COUNT", 2},
                                                     {"CMD_NOLT_GET_DEFINITION", 1},
                                                     {"DYNAMIC_NOLT_COMBO_GET", 1},
                                                     {"0x0B", 1}}));
}

TEST(ExchangeLog, LongSessionKeepsTheRecentHalf)
{
    SimKeyboard kb;
    for (size_t i = 0; i < SimBackend::LOG_LIMIT; ++i)
        kb.send({0x11});
    kb.send({0x01});
    auto log = kb.backend->exchanges();
    EXPECT_EQ(log.size(), SimBackend::LOG_LIMIT / 2 + 1);
    EXPECT_EQ(log.back().request[0], 0x01);
}

} // namespace
} // namespace nolt::sim::testing
