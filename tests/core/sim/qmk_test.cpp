// Where QMK's VIA protocol 9 firmware has its own way of answering, the
// simulated keyboard answers the same: the missing bootloader jump, backlight
// levels, the layout-options word it keeps, and the commands only other tools send.
#include "sim_harness.h"

#include "core/clock.h"
#include "core/protocol/wire.h"

namespace nolt::sim::testing
{
namespace
{

Bytes echo(Bytes request, uint8_t first)
{
    request.resize(32, 0);
    request[0] = first;
    return request;
}

// A VIA-only keyboard has no jump: it says so and carries on; with the Nolt
// extension the keyboard leaves for its bootloader.
TEST(BootloaderJump, OnlyTheNoltExtensionJumps)
{
    SimKeyboard via_only(Json{{"nolt_protocol", -1}});
    EXPECT_EQ(via_only.send({0x0B}), echo({0x0B}, 0xFF));
    EXPECT_EQ(via_only.firmware().bootloader_jumps(), 0);
    EXPECT_EQ(via_only.backend->enumerate().size(), 1u);
    EXPECT_EQ(via_only.send({0x11})[1], 3) << "still on the bus and answering";

    SimKeyboard nolt;
    EXPECT_EQ(nolt.send({0x0B}), echo({0x0B}, 0x0B));
    EXPECT_EQ(nolt.firmware().bootloader_jumps(), 1);
    EXPECT_TRUE(nolt.backend->enumerate().empty());
}

struct BacklightCase {
    int levels;
    uint8_t written;
    uint8_t read_back;
};

void PrintTo(const BacklightCase &c, std::ostream *os)
{
    *os << int(c.written) << " with " << c.levels << " levels";
}

class BacklightLevels : public ::testing::TestWithParam<BacklightCase>
{
};

TEST_P(BacklightLevels, BrightnessReadsBackAsItsLevel)
{
    const BacklightCase &c = GetParam();
    SimKeyboard kb(Json{{"backlight_levels", c.levels}});
    EXPECT_EQ(kb.send({0x07, 0x09, c.written}), echo({0x07, 0x09, c.written}, 0x07));
    EXPECT_EQ(kb.send({0x08, 0x09})[2], c.read_back);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, BacklightLevels,
    ::testing::Values(BacklightCase{3, 128, 85}, BacklightCase{3, 200, 170}, BacklightCase{3, 84, 0},
                      BacklightCase{3, 85, 85}, BacklightCase{3, 255, 255}, BacklightCase{3, 0, 0},
                      // Four levels do not divide 255: what is read back and written again drops a level.
                      BacklightCase{4, 128, 127}, BacklightCase{4, 127, 63}, BacklightCase{1, 254, 0},
                      BacklightCase{1, 255, 255}, BacklightCase{31, 100, 98}),
    [](const ::testing::TestParamInfo<BacklightCase> &i) { return "case" + std::to_string(i.index); });

TEST(Backlight, AnyEffectButZeroIsBreathing)
{
    SimKeyboard kb;
    for (uint8_t effect : {1, 2, 7, 255}) {
        kb.send({0x07, 0x0A, effect});
        EXPECT_EQ(kb.send({0x08, 0x0A})[2], 1) << int(effect);
    }
    kb.send({0x07, 0x0A, 0});
    EXPECT_EQ(kb.send({0x08, 0x0A})[2], 0);
}

// The scenario gives a brightness as the host would have written it.
TEST(Backlight, ScenarioBrightnessIsKeptAsALevelThroughASave)
{
    SimKeyboard given(
        Json::parse(R"({"lighting_state": {"backlight_brightness": 200, "backlight_effect": 5}})"));
    EXPECT_EQ(slice(given.send({0x08, 0x09}), 2, 1), Bytes{170});
    EXPECT_EQ(given.send({0x08, 0x0A})[2], 1);
    EXPECT_EQ(SimKeyboard().send({0x08, 0x09})[2], 85) << "the default 128 at three levels";

    SimKeyboard kb(Json{{"backlight_levels", 5}});
    kb.send({0x07, 0x09, 160});
    kb.send({0x09});
    kb.backend->unplug(0);
    kb.backend->plug(0);
    kb.dev->open_path(kb.backend->desc(0).path);
    EXPECT_EQ(kb.send({0x08, 0x09})[2], 153);
}

// A write keeps only the bytes the keyboard stores; a read gives them back
// in the low bytes of the word.
TEST(LayoutOptions, WordKeepsOnlyItsStoredBytes)
{
    const std::pair<int, Bytes> cases[] = {{1, {0, 0, 0, 0xEF}},
                                           {2, {0, 0, 0xBE, 0xEF}},
                                           {3, {0, 0xAD, 0xBE, 0xEF}},
                                           {4, {0xDE, 0xAD, 0xBE, 0xEF}}};
    for (const auto &[size, expected] : cases) {
        SimKeyboard kb(Json{{"layout_options_size", size}});
        kb.send({0x03, 0x02, 0xDE, 0xAD, 0xBE, 0xEF});
        EXPECT_EQ(slice(kb.send({0x02, 0x02}), 2, 4), expected) << size << " bytes";
        EXPECT_EQ(kb.firmware().memory().layout_options, get_be(expected, 0, 4));
    }
}

TEST(KeymapReset, BringsBackTheFirmwareKeymapAndEncoders)
{
    SimKeyboard kb(Json::parse(R"({"keymap": [[[41, 42]], [], [[], [0, 0, 0, 0, 0, 0, 0, 0, 0, 7]]]})"));
    const PersistentState factory = kb.firmware().memory();
    kb.send({0x05, 0, 0, 0, 0x00, 0x04});
    kb.send({0x05, 2, 1, 9, 0x12, 0x34});
    kb.send({0xFE, 0x04, 1, 1, 0, 0x00, 0x2C});
    kb.send({0x0F, 0x00, 0x00, 1, 'm'});
    kb.send({0x03, 0x02, 0, 0, 0, 1});

    EXPECT_EQ(kb.send({0x06}), echo({0x06}, 0x06));
    EXPECT_EQ(keycode_at(kb, 0, 0, 0), (Bytes{0x00, 41}));
    EXPECT_EQ(keycode_at(kb, 2, 1, 9), (Bytes{0x00, 7}));
    EXPECT_EQ(kb.firmware().memory().keymap, factory.keymap);
    EXPECT_EQ(kb.firmware().memory().encoders, factory.encoders);
    // Only the keymap goes back.
    EXPECT_EQ(kb.send({0x0E, 0x00, 0x00, 1})[4], 'm');
    EXPECT_EQ(kb.send({0x02, 0x02})[5], 1);
}

TEST(MacroReset, FillsTheWholeBufferWithZeros)
{
    SimKeyboard kb(Json{{"macro_buffer", "abc"}, {"macro_buffer_size", 40}});
    kb.send({0x0F, 0x00, 38, 2, 'y', 'z'});
    EXPECT_EQ(kb.send({0x10}), echo({0x10}, 0x10));
    EXPECT_EQ(kb.firmware().memory().macro_buffer, Bytes(40, 0));
    EXPECT_EQ(kb.send({0x0D})[2], 40) << "the buffer keeps its size";
}

// A macro reset rewrites the macros, which a locked keyboard refuses.
TEST(MacroReset, LockedKeyboardKeepsItsMacros)
{
    SimKeyboard kb(Json{{"macro_buffer", "abc"}, {"locked", true}});
    kb.send({0x10});
    EXPECT_EQ(slice(kb.send({0x0E, 0x00, 0x00, 3}), 4, 3), to_bytes("abc"));
}

// The mirror of the keymap buffer read: big-endian keycodes, layer then row then column.
TEST(KeymapSetBuffer, WritesAtAnOffsetUpTo28BytesAndNotPastTheEnd)
{
    SimKeyboard kb;
    // Odd offset 3: the low byte of key 1, then keys 2 and 3, then the high byte of key 4.
    kb.send({0x13, 0x00, 3, 6, 0xA1, 0x12, 0x34, 0x56, 0x78, 0x9A});
    EXPECT_EQ(slice(kb.send({0x12, 0x00, 2, 8}), 4, 8),
              (Bytes{0x00, 0xA1, 0x12, 0x34, 0x56, 0x78, 0x9A, 0x08}));
    EXPECT_EQ(keycode_at(kb, 0, 0, 4), (Bytes{0x9A, 0x08}));

    // A length above 28 writes the 28 bytes the request carries.
    Bytes big{0x13, 0x00, 40, 200};
    for (uint8_t i = 0; i < 28; ++i)
        big.push_back(0x40 + i);
    kb.send(big);
    EXPECT_EQ(slice(kb.send({0x12, 0x00, 40, 28}), 4, 28), slice(big, 4, 28));
    EXPECT_EQ(keycode_at(kb, 1, 1, 4), (Bytes{0x00, 0x01})) << "byte 68 is past the 28 written";

    // 3 x 2 x 10 keycodes end at byte 120: the write stops there.
    kb.send({0x13, 0x00, 118, 4, 0xBE, 0xEF, 0xCA, 0xFE});
    EXPECT_EQ(keycode_at(kb, 2, 1, 9), (Bytes{0xBE, 0xEF}));
    const PersistentState before = kb.firmware().memory();
    kb.send({0x13, 0xFF, 0xFF, 28, 1, 2, 3});
    EXPECT_TRUE(kb.firmware().memory() == before);
}

// A locked keyboard keeps the bootloader key out of the buffer write, also
// when it is put together one byte at a time.
TEST(KeymapSetBuffer, LockedKeyboardRefusesTheBootloaderKey)
{
    SimKeyboard kb(Json{{"locked", true}});
    kb.send({0x13, 0x00, 2, 4, 0x7C, 0x00, 0x00, 0x29});
    EXPECT_EQ(keycode_at(kb, 0, 0, 1), (Bytes{0x00, 0x05}));
    EXPECT_EQ(keycode_at(kb, 0, 0, 2), (Bytes{0x00, 0x29})) << "the other key of the write goes through";
    kb.send({0x13, 0x00, 2, 1, 0x7C});
    kb.send({0x13, 0x00, 3, 1, 0x00});
    EXPECT_EQ(keycode_at(kb, 0, 0, 1), (Bytes{0x7C, 0x05}));

    SimKeyboard open;
    open.send({0x13, 0x00, 2, 2, 0x7C, 0x00});
    EXPECT_EQ(keycode_at(open, 0, 0, 1), (Bytes{0x7C, 0x00}));
}

// Milliseconds since power-up on the program clock, 32-bit big-endian, wrapping around.
TEST(Uptime, CountsFromPowerUpInMilliseconds)
{
    int64_t now = 5000;
    clock::ScopedNow scoped_now([&] { return now; });
    SimKeyboard kb;
    EXPECT_EQ(slice(kb.send({0x02, 0x01}), 0, 6), (Bytes{0x02, 0x01, 0, 0, 0, 0}));
    now += 0x01020304;
    EXPECT_EQ(slice(kb.send({0x02, 0x01}), 2, 4), (Bytes{0x01, 0x02, 0x03, 0x04}));
    now = 5000 + (int64_t(1) << 32) + 7;
    EXPECT_EQ(slice(kb.send({0x02, 0x01}), 2, 4), (Bytes{0, 0, 0, 7}));

    kb.backend->unplug(0);
    now += 1000;
    kb.backend->plug(0);
    kb.dev->open_path(kb.backend->desc(0).path);
    now += 250;
    EXPECT_EQ(slice(kb.send({0x02, 0x01}), 2, 4), (Bytes{0, 0, 0, 250}));
}

} // namespace
} // namespace nolt::sim::testing
