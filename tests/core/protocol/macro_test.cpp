// Macro actions, their encoding in both generations, and the macro buffer
// commands against a scripted keyboard.
#include "core/clock.h"
#include "core/format.h"
#include "core/keycodes/keycode.h"
#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/protocol/fake_device.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/keyboard_test_access.h"
#include "core/protocol/macro.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

using namespace nolt;
using nolt::test::FakeDevice;
using nolt::test::hex_bytes;
using nolt::test::hex_text;
using nolt::test::reply;
using ::testing::HasSubstr;

namespace
{

// A macro from its saved forms, through the same road a layout file takes.
MacroActions actions(const Json &forms)
{
    MacroActions out;
    for (const Json &f : forms) {
        ActionPtr a = tag_to_action(f[0].get<std::string>());
        a->restore(f);
        out.push_back(a);
    }
    return out;
}

// Keycode names as the loaded generation writes them ("KC_LCTRL" may come back as "KC_LCTL").
Json normalized(Json forms)
{
    for (Json &f : forms)
        if (f[0] != "text" && f[0] != "delay")
            for (size_t i = 1; i < f.size(); ++i)
                f[i] = Keycode::serialize(Keycode::deserialize(f[i].get<std::string>()));
    return forms;
}

// A keyboard image of a protocol generation, with the keycodes of that generation.
struct Codec {
    explicit Codec(int protocol, int macros = 4) : kb(nullptr)
    {
        kb.nolt_protocol = protocol;
        kb.macro_count = macros;
        KeycodeKeyboardInfo info;
        info.nolt_protocol = protocol;
        info.layers = 4;
        info.macro_count = macros;
        recreate_keyboard_keycodes(info);
    }
    Keyboard kb;
};

class MacroCodec : public ::testing::Test
{
  protected:
    void SetUp() override { reset_keycodes(); }
    void TearDown() override { reset_keycodes(); }
};

} // namespace

// Every encoding rule, byte strings out, and back to the same actions.
TEST_F(MacroCodec, ActionsEncodeToTheirRecordsAndReadBack)
{
    struct Case {
        int protocol;
        const char *forms;
        const char *bytes;
        const char *back = nullptr; // what reads back, when not the forms themselves
    };
    const Case cases[] = {
        {6, R"j([["tap", "KC_A", "KC_B"]])j", "01 01 04 01 01 05"},
        {1, R"j([["tap", "KC_A", "KC_B"]])j", "01 04 01 05"},
        {0, R"j([["down", "KC_LCTRL"], ["text", "x"], ["up", "KC_LCTRL"]])j", "02 E0 78 03 E0"},
        {6, R"j([["text", "abc"]])j", "61 62 63"},
        {6, R"j([["text", "é中"]])j", "C3 A9 E4 B8 AD"},
        {1, R"j([["text", "Grüße"]])j", "47 72 C3 BC C3 9F 65"},
        {6, R"j([["delay", 300]])j", "01 04 2E 02"},
        {6, R"j([["delay", 0]])j", "01 04 01 01"},
        {6, R"j([["delay", 65024]])j", "01 04 FF FF"},
        {2, R"j([["delay", 254], ["delay", 255]])j", "01 04 FF 01 01 04 01 02"},
        // Two-byte keycodes, little-endian; LCTL(KC_A) is 0x0104 in both generations.
        {6, R"j([["tap", "LCTL(KC_A)"]])j", "01 05 04 01"},
        {5, R"j([["down", "LCTL(KC_A)"], ["up", "LCTL(KC_A)"]])j", "01 06 04 01 01 07 04 01"},
        // Below generation 5 (and without the Nolt extension) a basic key wrapped
        // in modifiers is played as the modifiers' presses around the key.
        {3, R"j([["tap", "LCTL(KC_A)"]])j", "01 02 E0 01 01 04 01 03 E0",
         R"j([["down", "KC_LCTRL"], ["tap", "KC_A"], ["up", "KC_LCTRL"]])j"},
        {1, R"j([["tap", "LCTL(KC_A)"]])j", "02 E0 01 04 03 E0",
         R"j([["down", "KC_LCTRL"], ["tap", "KC_A"], ["up", "KC_LCTRL"]])j"},
        {-1, R"j([["tap", "LCTL(KC_A)"]])j", "02 E0 01 04 03 E0",
         R"j([["down", "KC_LCTRL"], ["tap", "KC_A"], ["up", "KC_LCTRL"]])j"},
        {3, R"j([["down", "LSFT(LALT(KC_B))"], ["up", "LSFT(LALT(KC_B))"]])j",
         "01 02 E1 01 02 E2 01 02 05 01 03 05 01 03 E2 01 03 E1",
         R"j([["down", "KC_LSHIFT", "KC_LALT", "KC_B"], ["up", "KC_B", "KC_LALT", "KC_LSHIFT"]])j"},
        {-1, R"j([["tap", "RCTL(KC_C)"]])j", "02 E4 01 06 03 E4",
         R"j([["down", "KC_RCTRL"], ["tap", "KC_C"], ["up", "KC_RCTRL"]])j"},
        // Text beyond ASCII is written as UTF-8 where the Nolt extension types it.
        {0, R"j([["text", "你好"]])j", "E4 BD A0 E5 A5 BD"},
        {-1, R"j([["text", "plain ASCII ~"]])j", "70 6C 61 69 6E 20 41 53 43 49 49 20 7E"},
        // A low byte of 0 travels as 0xFF | high byte: 0x0100 is 01 FF.
        {6, R"j([["tap", "0x100"]])j", "01 05 01 FF"},
        {6, R"j([["text", "hi"], ["tap", "KC_ENTER"], ["delay", 20], ["text", "!"]])j",
         "68 69 01 01 28 01 04 15 01 21"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(format("generation {}: {}", c.protocol, c.forms));
        Codec codec(c.protocol);
        const MacroActions in = actions(Json::parse(c.forms));
        const Bytes bytes = codec.kb.macro_serialize(in);
        EXPECT_EQ(hex_text(bytes), c.bytes);
        const MacroActions back = codec.kb.macro_deserialize(bytes);
        const Json expected = normalized(Json::parse(c.back ? c.back : c.forms));
        EXPECT_EQ(save_macro_actions(back), expected);
        EXPECT_TRUE(macro_actions_equal(back, actions(expected)));
    }
}

// What decoding makes of bytes that no encoder wrote: merges, cut records,
// unknown codes, characters beyond ASCII, and the two generations' differences.
TEST_F(MacroCodec, BytesDecodeByTheRulesOfTheirGeneration)
{
    struct Case {
        int protocol;
        const char *bytes;
        const char *forms;
    };
    const Case cases[] = {
        // Neighbours of one kind join; delays never do.
        {6, "01 01 04 01 01 05", R"j([["tap", "KC_A", "KC_B"]])j"},
        {6, "61 62 63 64", R"j([["text", "abcd"]])j"},
        {6, "01 02 04 01 06 04 01", R"j([["down", "KC_A", "LCTL(KC_A)"]])j"},
        {6, "01 02 04 01 01 05 01 02 06", R"j([["down", "KC_A"], ["tap", "KC_B"], ["down", "KC_C"]])j"},
        {6, "01 04 2E 02 01 04 2E 02", R"j([["delay", 300], ["delay", 300]])j"},
        // Incomplete records at the end are dropped with the rest.
        {6, "61 01 04 05", R"j([["text", "a"]])j"},
        {6, "01", "[]"},
        {6, "01 01", "[]"},
        {6, "01 05 04", "[]"},
        {6, "01 01 04 01 06 04", R"j([["tap", "KC_A"]])j"},
        {1, "61 01", R"j([["text", "a"]])j"},
        // An unknown record code is skipped as two bytes.
        {6, "01 09 61", R"j([["text", "a"]])j"},
        {6, "01 00 62", R"j([["text", "b"]])j"},
        // Text written as UTF-8 comes back as written; bytes that are not
        // UTF-8 read one character per byte, in any generation.
        {6, "C3 A9", R"j([["text", "é"]])j"},
        {6, "E4 B8 AD 61", R"j([["text", "中a"]])j"},
        {1, "F0 9F 98 80", R"j([["text", "😀"]])j"},
        {6, "E9 61", R"j([["text", "éa"]])j"},
        {6, "C3 A9 C3", R"j([["text", "Ã©Ã"]])j"},
        {6, "C0 AF", R"j([["text", "À¯"]])j"},        // overlong
        {6, "ED A0 80", R"j([["text", "í "]])j"}, // surrogate
        // Each text record on its own: a key record between two halves of a character.
        {6, "C3 01 01 04 A9", R"j([["text", "Ã"], ["tap", "KC_A"], ["text", "©"]])j"},
        // Text bytes 1 to 3 are key records below generation 2; from 2 on only 1 is.
        {1, "02 04 03 04", R"j([["down", "KC_A"], ["up", "KC_A"]])j"},
        {6, "02 04 03 04", R"j([["text", "\u0002\u0004\u0003\u0004"]])j"},
        {1, "04 05 06 07 61", R"j([["text", "\u0004\u0005\u0006\u0007a"]])j"},
        {1, "05 04 01", R"j([["text", "\u0005\u0004"]])j"},
        // Below generation 2 there are no prefixes, delays or two-byte records.
        {1, "01 04 2E 02", R"j([["tap", "KC_A"], ["text", "."]])j"},
        // Two-byte values above 0xFF00 are the zero-low-byte form; 0xFF00 itself stays.
        {6, "01 05 01 FF", R"j([["tap", "0x100"]])j"},
        {6, "01 05 00 FF", R"j([["tap", "0xff00"]])j"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(format("generation {}: {}", c.protocol, c.bytes));
        Codec codec(c.protocol);
        EXPECT_EQ(save_macro_actions(codec.kb.macro_deserialize(hex_bytes(c.bytes))),
                  normalized(Json::parse(c.forms)));
    }
}

TEST_F(MacroCodec, ZeroLowByteKeycodeRoundTrips)
{
    Codec codec(6);
    const std::string name = Keycode::serialize(0x5700);
    const Bytes bytes = codec.kb.macro_serialize(actions(Json::array({{"tap", name}})));
    EXPECT_EQ(hex_text(bytes), "01 05 57 FF");
    const Json back = save_macro_actions(codec.kb.macro_deserialize(bytes));
    EXPECT_EQ(Keycode::deserialize(back[0][1].get<std::string>()), 0x5700u);
}

// What would put a 0x00 inside a macro, or could not come back as written, is
// refused with the macro and the action named; nothing is dropped or clamped.
TEST_F(MacroCodec, ActionsThatCannotBeEncodedAreRefusedNamingMacroAndAction)
{
    struct Case {
        int protocol;
        const char *forms;
        const char *message;
    };
    const Case cases[] = {
        {6, R"j([["text", "ok"], ["tap", "KC_A", "KC_NO"]])j",
         "macro M1, action 2 (tap): KC_NO is not a key a macro can press"},
        {6, R"j([["down", "KC_NOPE"]])j",
         "macro M1, action 1 (down): KC_NOPE is not a key a macro can press"},
        {1, R"j([["up", "KC_NO"]])j", "macro M1, action 1 (up): KC_NO is not a key a macro can press"},
        {6, R"j([["text", "a\u0000b"]])j",
         "macro M1, action 1 (text): the text holds the character with code 0, which would end the macro"},
        {6, R"j([["delay", 65025]])j",
         "macro M1, action 1 (delay): a delay of 65025 ms is longer than the 65024 ms a macro can wait"},
        {6, R"j([["delay", -1]])j", "macro M1, action 1 (delay): a delay of -1 ms is negative"},
        {6, R"j([["tap", "0xff01"]])j",
         "macro M1, action 1 (tap): the keycode 0xff01 (0xFF01) cannot be written"},
        {6, R"j([["tap", "0x10000"]])j", "0x10000 is not a key a macro can press"},
        {5, R"j([["tap", "QK_REPEAT_KEY"]])j", "QK_REPEAT_KEY (0x999C0) cannot be written into a macro"},
        {1, R"j([["delay", 10]])j", "ActionDelay can only be used with nolt_protocol>=2"},
        // What older firmware cannot play: named, never written as a record it misreads.
        {3, R"j([["text", "a"], ["tap", "KC_A", "MO(1)"]])j",
         "macro M1, action 2 (tap): this keyboard can play only basic keys, alone or with modifiers, in a "
         "macro: MO(1) is neither"},
        {-1, R"j([["down", "LCTL(KC_NO)"]])j", "LCTL(KC_NO) is neither"},
        {4, R"j([["up", "TG(1)"]])j", "TG(1) is neither"},
        // Firmware without the Nolt extension types only ASCII.
        {-1, R"j([["text", "café"]])j",
         "macro M1, action 1 (text): \"é\" (U+00E9) is not an ASCII character: this keyboard can only type "
         "ASCII text"},
        {-1, R"j([["tap", "KC_A"], ["text", "你好"]])j", "action 2 (text): \"你\" (U+4F60) is not an ASCII"},
        {-1, R"j([["text", "😀"]])j", "\"😀\" (U+1F600)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.forms);
        Codec codec(c.protocol, 2);
        try {
            codec.kb.macros_serialize({{}, actions(Json::parse(c.forms))});
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST_F(MacroCodec, SavedFormsRestoreOnlyTheirOwnTagAndType)
{
    Codec codec(6);
    ActionTap tap;
    tap.restore(Json::parse(R"j(["tap", "KC_A", "KC_B"])j"));
    EXPECT_EQ(tap.sequence, (std::vector<std::string>{"KC_A", "KC_B"}));
    EXPECT_EQ(tap.save(), Json::parse(R"j(["tap", "KC_A", "KC_B"])j"));
    EXPECT_EQ(ActionDelay(300).save(), Json::parse(R"j(["delay", 300])j"));
    EXPECT_EQ(ActionText("hi").save(), Json::parse(R"j(["text", "hi"])j"));

    // Equality: same tag and same content.
    EXPECT_EQ(ActionTap({"KC_A"}), ActionTap({"KC_A"}));
    EXPECT_NE(ActionTap({"KC_A"}), ActionDown({"KC_A"}));
    EXPECT_NE(ActionText("a"), ActionText("b"));
    EXPECT_NE(ActionDelay(1), ActionDelay(2));
    EXPECT_NE(BasicAction(), ActionText(""));

    struct Case {
        ActionPtr action;
        const char *form;
        const char *message;
    };
    const Case cases[] = {
        {std::make_shared<ActionText>(), R"j(["tap", "KC_A"])j",
         "cannot restore ActionText(\"\"): expected tag=text got tag=tap"},
        {std::make_shared<ActionDown>(), R"j(["up"])j",
         "cannot restore ActionDown([]): expected tag=down got tag=up"},
        {std::make_shared<ActionDelay>(), R"j([])j", "expected tag=delay got tag=none"},
        {std::make_shared<ActionText>(), R"j(["text", 5])j", "element 1 must be a text, got 5"},
        {std::make_shared<ActionText>(), R"j(["text"])j", "element 1 must be a text, got nothing"},
        {std::make_shared<ActionTap>(), R"j(["tap", "KC_A", 4])j", "element 2 must be a keycode name, got 4"},
        {std::make_shared<ActionDelay>(), R"j(["delay", "300"])j", "must be a whole number of milliseconds"},
        {std::make_shared<ActionDelay>(), R"j(["delay", 1.5])j", "must be a whole number of milliseconds"},
        {std::make_shared<ActionDelay>(), R"j(["delay", 18446744073709551615])j", "must be a whole number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.form);
        try {
            c.action->restore(Json::parse(c.form));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST_F(MacroCodec, WholeBufferSplitsAtTerminatorsIntoExactlyMacroCount)
{
    Codec codec(6, 3);
    // Fewer terminators than macros: the macros found, then empty ones.
    auto got = codec.kb.macros_deserialize(hex_bytes("61 00 62"));
    EXPECT_EQ(
        Json::array({save_macro_actions(got[0]), save_macro_actions(got[1]), save_macro_actions(got[2])}),
        Json::parse(R"j([[["text", "a"]], [["text", "b"]], []])j"));
    // More macros than macro_count: the extra ones are dropped.
    got = codec.kb.macros_deserialize(hex_bytes("61 00 62 00 63 00 64 00 65 00"));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(save_macro_actions(got[2]), Json::parse(R"j([["text", "c"]])j"));
    EXPECT_EQ(codec.kb.macros_deserialize({}).size(), 3u);

    EXPECT_EQ(hex_text(codec.kb.macros_serialize({actions(Json::parse(R"j([["text", "a"]])j")), {}, {}})),
              "61 00 00 00");
    try {
        codec.kb.macros_serialize({{}, {}});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "expected array with 3 macros, got 2 macros");
    }
}

namespace
{

// A keyboard that answers the four macro commands from a buffer and records
// every request; from write chunk `fail_write_at` on (counting from 0) writes go unanswered.
struct MacroKeyboard {
    int count = 4;
    uint32_t size = 64;
    Bytes buffer;
    size_t reply_length = 32;
    int fail_write_at = -1;
    int writes = 0;

    FakeDevice device{[this](const Bytes &r) { return answer(r); }};

    Bytes answer(const Bytes &req)
    {
        Bytes r = reply({req[0]});
        switch (req[0]) {
        case CMD_VIA_MACRO_GET_COUNT:
            r[1] = static_cast<uint8_t>(count);
            break;
        case CMD_VIA_MACRO_GET_BUFFER_SIZE:
            r[1] = static_cast<uint8_t>(size >> 8);
            r[2] = static_cast<uint8_t>(size);
            break;
        case CMD_VIA_MACRO_GET_BUFFER: {
            const size_t offset = req[1] << 8 | req[2];
            for (size_t i = 0; i < req[3] && offset + i < buffer.size(); ++i)
                r[4 + i] = buffer[offset + i];
            break;
        }
        case CMD_VIA_MACRO_SET_BUFFER: {
            if (fail_write_at >= 0 && writes++ >= fail_write_at)
                return {};
            const size_t offset = req[1] << 8 | req[2];
            if (buffer.size() < offset + req[3])
                buffer.resize(offset + req[3]);
            std::copy(req.begin() + 4, req.begin() + 4 + req[3], buffer.begin() + static_cast<long>(offset));
            break;
        }
        }
        r.resize(reply_length);
        return r;
    }

    // The (offset, length) of every request of one command.
    std::vector<std::pair<int, int>> windows(uint8_t command) const
    {
        std::vector<std::pair<int, int>> out;
        for (const Bytes &r : device.requests)
            if (r[0] == command)
                out.emplace_back(r[1] << 8 | r[2], r[3]);
        return out;
    }
};

class MacroBuffer : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        KeycodeKeyboardInfo info;
        info.nolt_protocol = 6;
        info.layers = 4;
        recreate_keyboard_keycodes(info);
        kb.nolt_protocol = 6;
    }

    // The macro writes as a caller makes them: the unlock first where the edit needs it.
    void write_macro(const Bytes &data)
    {
        if (kb.needs_unlock(MacroBufferEdit{data}))
            unlocks.push_back(fw.device.requests.size());
        kb.apply(MacroBufferEdit{data});
    }
    void restore_macros(const Json &value)
    {
        const std::optional<MacroRestorePlan> plan = kb.plan_macro_restore(value);
        if (plan && plan->fits && plan->data != kb.image().macro &&
            kb.needs_unlock(MacroBufferEdit{plan->data}))
            unlocks.push_back(fw.device.requests.size());
        kb.restore_macros(value);
    }
    void TearDown() override { reset_keycodes(); }

    void load()
    {
        kb.reload_macros();
        fw.device.requests.clear();
    }

    MacroKeyboard fw;
    Keyboard kb{&fw.device};
    std::vector<size_t> unlocks; // requests sent before each unlock
    clock::ScopedSleeper sleeper{[](int) {}};
};

} // namespace

TEST_F(MacroBuffer, LoadingStopsOnceEveryMacroWasSeenEnded)
{
    fw.count = 2;
    fw.size = 1024;
    fw.buffer = hex_bytes("61 00 62 00");
    kb.reload_macros();
    EXPECT_EQ(kb.macro_count, 2);
    EXPECT_EQ(kb.macro_memory, 1024);
    EXPECT_EQ(fw.windows(CMD_VIA_MACRO_GET_BUFFER), (std::vector<std::pair<int, int>>{{0, 28}}));
    EXPECT_EQ(hex_text(kb.image().macro), "61 00 62 00");
    EXPECT_EQ(kb.save_macro(), Json::parse(R"j([[["text", "a"]], [["text", "b"]]])j"));
}

// Buffers a keyboard may hold or report: each loads by the splitting rule,
// reads no further than the buffer and asks no offset beyond 16 bits.
TEST_F(MacroBuffer, BadBuffersLoadWhatTheSplittingRuleGives)
{
    struct Case {
        const char *name;
        int count;
        uint32_t size;
        Bytes buffer;
        size_t reply_length;
        size_t reads;
        size_t macro_length;
        const char *saved;
    };
    const Case cases[] = {
        {"no terminators", 3, 56, Bytes(56, 0x61), 32, 2, 59, nullptr},
        {"cut mid-record", 2, 3, hex_bytes("01 05 04"), 32, 1, 5, "[[], []]"},
        {"two-byte keycode at the end", 1, 6, hex_bytes("61 62 63 01 05 04"), 32, 1, 7,
         R"j([[["text", "abc"]]])j"},
        {"unknown record codes", 1, 28, hex_bytes("01 09 01 7F 61 00"), 32, 1, 6, R"j([[["text", "a"]]])j"},
        {"255 macros, 0-byte buffer", 255, 0, {}, 32, 0, 0, nullptr},
        {"255 macros, largest buffer", 255, 0xFFFF, {}, 32, 10, 255, nullptr},
        {"short replies read as zeros", 1, 28, hex_bytes("61 62 63 64 65 66"), 6, 1, 3,
         R"j([[["text", "ab"]]])j"},
        {"replies without data", 1, 100, hex_bytes("61 62"), 4, 1, 1, "[[]]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fw.count = c.count;
        fw.size = c.size;
        fw.buffer = c.buffer;
        fw.reply_length = c.reply_length;
        fw.device.requests.clear();
        kb.reload_macros();
        const auto reads = fw.windows(CMD_VIA_MACRO_GET_BUFFER);
        EXPECT_EQ(reads.size(), c.reads);
        for (const auto &[offset, length] : reads) {
            EXPECT_LE(length, 28);
            EXPECT_LE(static_cast<uint32_t>(offset + length), c.size);
        }
        EXPECT_EQ(kb.image().macro.size(), c.macro_length);
        EXPECT_EQ(kb.macros_deserialize(kb.image().macro).size(), static_cast<size_t>(c.count));
        if (c.saved) {
            EXPECT_EQ(kb.save_macro(), Json::parse(c.saved));
        }
    }
}

TEST_F(MacroBuffer, WritingGoesOutIn28ByteChunksAfterTheUnlock)
{
    load();
    Bytes data(60);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i + 1);
    write_macro(data);
    // The chunks, then the buffer's last byte (63 of 64).
    EXPECT_EQ(fw.windows(CMD_VIA_MACRO_SET_BUFFER),
              (std::vector<std::pair<int, int>>{{0, 28}, {28, 28}, {56, 4}, {63, 1}}));
    EXPECT_EQ(unlocks, std::vector<size_t>{0}) << "unlocked once, before the first chunk";
    EXPECT_EQ(Bytes(fw.buffer.begin(), fw.buffer.begin() + 60), data);
    EXPECT_EQ(kb.image().macro, data);
}

TEST_F(MacroBuffer, AFailedWriteLeavesTheImageAsItWas)
{
    fw.buffer = hex_bytes("61 00 00 00 00");
    load();
    const Bytes before = kb.image().macro;

    // Too big: refused before anything is sent or unlocked.
    try {
        write_macro(Bytes(65, 0x61));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "the macro is too big: got 65 max 64");
    }
    EXPECT_TRUE(fw.device.requests.empty());
    EXPECT_TRUE(unlocks.empty());

    // The second chunk gets no reply: the first went out, the image stays.
    fw.fail_write_at = 1;
    EXPECT_THROW(write_macro(Bytes(40, 0x62)), std::runtime_error);
    EXPECT_EQ(fw.windows(CMD_VIA_MACRO_SET_BUFFER).front(), std::make_pair(0, 28));
    EXPECT_EQ(kb.image().macro, before);

    // Whether the write needs the unlock is asked without sending anything: a
    // caller whose unlock fails writes nothing.
    fw.device.requests.clear();
    EXPECT_TRUE(kb.needs_unlock(MacroBufferEdit{Bytes(4, 0x63)}));
    EXPECT_TRUE(fw.device.requests.empty());
    EXPECT_EQ(kb.image().macro, before);
}

TEST_F(MacroBuffer, RestoringWritesOnlyADifferentBuffer)
{
    fw.count = 2;
    fw.buffer = hex_bytes("61 00 01 01 04 00");
    load();

    // The keyboard's own macros: nothing sent, no unlock.
    restore_macros(kb.save_macro());
    EXPECT_TRUE(fw.device.requests.empty());
    EXPECT_TRUE(unlocks.empty());
    // No macros in the file at all: nothing either.
    restore_macros(Json());
    restore_macros(Json::object());
    EXPECT_TRUE(fw.device.requests.empty());

    // Missing macros are empty, extra ones dropped, unknown tags skipped.
    restore_macros(
        Json::parse(R"j([[["text", "b"], ["press", "KC_A"], [], [7], "x"], [], [["text", "c"]]])j"));
    EXPECT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(hex_text(kb.image().macro), "62 00 00");
    EXPECT_EQ(hex_text(Bytes(fw.buffer.begin(), fw.buffer.begin() + 3)), "62 00 00");

    // A macro that is no list of actions is refused before anything is sent.
    fw.device.requests.clear();
    EXPECT_THROW(restore_macros(Json::parse(R"j(["not a macro"])j")), std::runtime_error);
    EXPECT_TRUE(fw.device.requests.empty());
}

// Cut to the buffer, the last macros and the terminator would be lost and the
// firmware would play none: macros that do not fit are refused whole.
TEST_F(MacroBuffer, RestoringMoreThanTheBufferHoldsSendsNothing)
{
    fw.count = 2;
    fw.size = 10;
    fw.buffer = hex_bytes("61 00 62 00");
    load();
    const Bytes before = kb.image().macro;
    try {
        restore_macros(Json::parse(R"j([[["text", "abcdefgh"]], [["text", "ijk"]]])j"));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_THAT(e.what(), HasSubstr("from M1 on they do not fit, they take 13 bytes and the keyboard's "
                                        "macro buffer holds 10"));
    }
    EXPECT_TRUE(fw.device.requests.empty());
    EXPECT_TRUE(unlocks.empty());
    EXPECT_EQ(kb.image().macro, before);
    EXPECT_EQ(hex_text(Bytes(fw.buffer.begin(), fw.buffer.begin() + 4)), "61 00 62 00");

    // Exactly the buffer: written, ending in its terminator.
    restore_macros(Json::parse(R"j([[["text", "abcdefg"]], [["text", "i"]]])j"));
    EXPECT_EQ(to_string(kb.image().macro), "abcdefg" + std::string(1, '\0') + "i" + std::string(1, '\0'));
    EXPECT_EQ(fw.windows(CMD_VIA_MACRO_SET_BUFFER), (std::vector<std::pair<int, int>>{{0, 10}}));
}

// Whatever lay beyond the written part (a factory buffer of garbage, a write
// cut short), the buffer's last byte is 0 after every write, so the firmware
// plays the macros.
TEST_F(MacroBuffer, EveryWriteLeavesTheBuffersLastByteZero)
{
    fw.count = 2;
    fw.size = 64;
    fw.buffer = Bytes(64, 0xA5);
    load();
    restore_macros(Json::parse(R"j([[["text", "hi"]], [["tap", "KC_A"]]])j"));
    ASSERT_EQ(fw.buffer.size(), 64u);
    EXPECT_EQ(hex_text(Bytes(fw.buffer.begin(), fw.buffer.begin() + 7)), "68 69 00 01 01 04 00");
    EXPECT_EQ(fw.buffer.back(), 0);
    EXPECT_EQ(fw.windows(CMD_VIA_MACRO_SET_BUFFER), (std::vector<std::pair<int, int>>{{0, 7}, {63, 1}}));
    // Reading back finds the same macros.
    kb.reload_macros();
    EXPECT_EQ(kb.save_macro(), Json::parse(R"j([[["text", "hi"]], [["tap", "KC_A"]]])j"));

    // A buffer filled to its end must end in 0 itself.
    fw.device.requests.clear();
    EXPECT_THROW(write_macro(Bytes(64, 0x61)), std::runtime_error);
    EXPECT_TRUE(fw.device.requests.empty());
}

// What this keyboard cannot play is left out of a restore and said, the rest
// is written: delays on firmware without them, and macros it cannot play,
// which keep what the keyboard holds.
TEST_F(MacroBuffer, RestoringLeavesOutWhatThisKeyboardCannotPlay)
{
    fw.count = 3;
    fw.buffer = hex_bytes("6F 6C 64 00 00 00");
    struct Case {
        int protocol;
        const char *macros;
        const char *written;
        const char *warning; // empty: none
    };
    const Case cases[] = {
        {1, R"j([[["text", "a"], ["delay", 10], ["text", "b"], ["delay", 5]]])j", "61 62 00 00 00",
         "delays left out of M0 (2)"},
        {-1, R"j([[["text", "café"]], [["text", "x"]]])j", "6F 6C 64 00 78 00 00",
         "M0 is kept as the keyboard holds it: macro M0, action 1 (text): \"é\" (U+00E9) is not an ASCII"},
        {3, R"j([[], [["tap", "MO(1)"]], [["tap", "LCTL(KC_A)"]]])j", "00 00 01 02 E0 01 01 04 01 03 E0 00",
         "M1 is kept as the keyboard holds it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.macros);
        kb.nolt_protocol = c.protocol;
        load();
        std::vector<std::string> warnings;
        log::set_sink([&](log::Level, const std::string &m) { warnings.push_back(m); });
        restore_macros(Json::parse(c.macros));
        log::set_sink({});
        EXPECT_EQ(hex_text(kb.image().macro), c.written);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_THAT(warnings[0], HasSubstr(c.warning));
        fw.buffer = hex_bytes("6F 6C 64 00 00 00");
        fw.buffer.resize(fw.size, 0);
    }
}

TEST_F(MacroBuffer, RefusedActionsSendNothing)
{
    fw.count = 2;
    load();
    for (const char *macros :
         {R"j([[], [["tap", "KC_NO"]]])j", R"j([[["text", "a\u0000"]]])j", R"j([[["delay", 70000]]])j"}) {
        SCOPED_TRACE(macros);
        EXPECT_THROW(restore_macros(Json::parse(macros)), MacroActionRefused);
        EXPECT_TRUE(fw.device.requests.empty());
        EXPECT_TRUE(unlocks.empty());
    }
}

// The macro editor's text: each refusal says which check failed and where, so
// the editor can word it; nothing is taken from a refused text.
TEST(MacroText, RefusalsNameTheCheckAndTheElement)
{
    using Kind = MacroTextRefusal::Kind;
    struct Case {
        const char *text;
        int64_t protocol;
        Kind kind;
        size_t element;
    };
    const Case cases[] = {
        {"[[\"tap\", \"KC_A\"], ", 6, Kind::NotJson, 0},
        {"{\"tap\": \"KC_A\"}", 6, Kind::NotAList, 0},
        {"[[\"tap\", \"KC_A\"], \"KC_B\"]", 6, Kind::ElementNotList, 1},
        {"[[\"tap\", \"KC_A\"], [5, \"KC_A\"]]", 6, Kind::NoActionName, 1},
        {"[[\"delay\", 10]]", 1, Kind::NoDelays, 0},
        {"[[\"tap\", \"KC_A\"], [\"text\"]]", 6, Kind::NoValue, 1},
        {"[[\"wait\"], [\"delay\", 65025]]", 6, Kind::Refused, 1},
        {"[[\"text\", \"a\\u0000b\"]]", 6, Kind::Refused, 0},
        {"[[\"text\", 5]]", 6, Kind::NotAText, 0},
        {"[[\"delay\", \"soon\"]]", 6, Kind::NotANumber, 0},
        {"[[\"tap\", \"KC_A\", 4]]", 6, Kind::NotAKeyName, 0},
        {"[[\"text\", \"ok\"], [\"tap\", \"MO(1)\"]]", 3, Kind::Refused, 1},
        {"[[\"text\", \"ok\"], [\"text\", \"é\"]]", -1, Kind::Refused, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const ParsedMacroText parsed = parse_macro_text(c.text, c.protocol);
        ASSERT_TRUE(parsed.refusal.has_value());
        EXPECT_EQ(parsed.refusal->kind, c.kind);
        EXPECT_EQ(parsed.refusal->element, c.element);
        EXPECT_TRUE(parsed.actions.empty());
    }
    const ParsedMacroText taken = parse_macro_text(R"([["wait", 5], ["text", "hi"], ["delay", 300]])", 6);
    ASSERT_FALSE(taken.refusal.has_value());
    EXPECT_TRUE(
        macro_actions_equal(taken.actions, actions(Json::parse(R"([["text", "hi"], ["delay", 300]])"))));
}

// A macro text written with QMK's current names is taken as the program's own
// names, so what the editor saves again is readable by every copy.
TEST(MacroText, QmkNamesAreKeptAsTheProgramsOwn)
{
    const ParsedMacroText parsed = parse_macro_text(
        R"([["down", "KC_LEFT_SHIFT"], ["tap", "KC_KB_VOLUME_UP", "MS_BTN1"], ["up", "KC_LEFT_SHIFT"]])", 6);
    ASSERT_FALSE(parsed.refusal.has_value());
    EXPECT_EQ(
        save_macro_actions(parsed.actions),
        Json::parse(R"([["down", "KC_LSHIFT"], ["tap", "KC__VOLUP", "KC_BTN1"], ["up", "KC_LSHIFT"]])"));
}

// Input far beyond what the keyboard can hold is refused as soon as the
// actions read so far pass what one macro can take, before the rest is read;
// lines that encode to nothing count one byte each.
TEST(MacroText, InputBeyondTheMacroMemoryIsRefusedEarly)
{
    using Kind = MacroTextRefusal::Kind;
    EXPECT_EQ(macro_size_limit(16, 100), 84u);
    EXPECT_EQ(macro_size_limit(16, 10), 0u);
    std::string taps = "[";
    for (int i = 0; i < 100000; ++i)
        taps += i ? ", [\"tap\", \"KC_A\"]" : "[\"tap\", \"KC_A\"]";
    taps += "]";
    std::string empties = "[";
    for (int i = 0; i < 100; ++i)
        empties += i ? ", [\"text\", \"\"]" : "[\"text\", \"\"]";
    empties += "]";
    struct Case {
        std::string text;
        size_t limit;
        std::optional<size_t> refused_at;
    };
    const Case cases[] = {
        {taps, 84, 28},                             // 3 bytes each: the 29th passes 84
        {R"([["text", "abcd"]])", 4, std::nullopt}, // exactly the limit
        {R"([["text", "abcde"]])", 4, 0},
        {R"([["text", "日本"]])", 5, 0}, // 6 bytes in UTF-8
        {empties, 84, 84},               // no bytes, but 85 lines
        {empties, 100, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const ParsedMacroText parsed = parse_macro_text(c.text, 6, c.limit);
        if (!c.refused_at) {
            EXPECT_FALSE(parsed.refusal.has_value());
            continue;
        }
        ASSERT_TRUE(parsed.refusal.has_value());
        EXPECT_EQ(parsed.refusal->kind, Kind::TooLong);
        EXPECT_EQ(parsed.refusal->element, *c.refused_at);
        EXPECT_EQ(
            parsed.refusal->reason.text(),
            format("The macro needs more than {} bytes, more than the keyboard's macro memory can hold.",
                   c.limit));
        EXPECT_TRUE(parsed.actions.empty());
    }
}

// Bytes the actions do not give back exactly: text that is not UTF-8, record
// codes this program does not know, records cut short, and records older
// firmware cannot play.
TEST_F(MacroCodec, MacrosWhoseBytesTheActionsDoNotGiveBackAreNamed)
{
    struct Case {
        int protocol;
        const char *buffer;
        std::vector<int> inexact;
    };
    const Case cases[] = {
        {6, "C3 28 00 61 01 09 62 00 68 69 00 01 01 04 01 04 2E 02 00", {0, 1}},
        {6, "C3 A9 00 01 05 04 01 00 61 01 04 05 00 00", {2}},
        {3, "01 05 04 01 00 00 00 00", {0}},
        {-1, "63 61 66 C3 A9 00 02 E0 01 04 03 E0 00 00 00", {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buffer);
        Codec codec(c.protocol, 4);
        KeyboardTestAccess::image(codec.kb).macro = hex_bytes(c.buffer);
        EXPECT_EQ(codec.kb.inexact_macros(), c.inexact);
    }
}
