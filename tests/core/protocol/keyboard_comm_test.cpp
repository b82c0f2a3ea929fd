#include "core/protocol/constants.h"
#include "core/protocol/fake_device.h"
#include "core/protocol/keyboard_comm.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nolt;
using nolt::test::compress;
using nolt::test::FakeDevice;
using nolt::test::reply;
using ::testing::HasSubstr;

namespace
{

// A keyboard that serves a definition and answers the loading commands from
// plain fields; keymap bytes are numbered by their offset.
struct FakeKeyboard {
    uint16_t via = 9;
    uint32_t nolt = 6;
    uint64_t uid = 0x1122334455667788ULL;
    Bytes compressed;
    uint32_t reported_size = 0; // 0: the real size
    uint8_t layers = 2;

    FakeDevice device{[this](const Bytes &r) { return answer(r); }};

    Bytes answer(const Bytes &req)
    {
        Bytes r = reply({req[0]});
        switch (req[0]) {
        case CMD_VIA_GET_PROTOCOL_VERSION:
            r[1] = static_cast<uint8_t>(via >> 8);
            r[2] = static_cast<uint8_t>(via);
            return r;
        case CMD_VIA_GET_LAYER_COUNT:
            r[1] = layers;
            return r;
        case CMD_VIA_KEYMAP_GET_BUFFER:
            for (size_t i = 0; i < req[3]; ++i) // keycode at word w is w (big-endian)
                r[4 + i] = static_cast<uint8_t>(
                    (((req[1] << 8) | req[2]) + i) % 2 ? (((req[1] << 8) | req[2]) + i) / 2 : 0);
            return r;
        case CMD_VIA_GET_KEYBOARD_VALUE:
            r = reply({req[0], req[1], 0x00, 0x00, 0x01, 0x02});
            return r;
        case CMD_VIA_NOLT_PREFIX:
            break;
        default:
            return r;
        }
        r = reply({});
        switch (req[1]) {
        case CMD_NOLT_GET_KEYBOARD_ID:
            for (int i = 0; i < 4; ++i)
                r[i] = static_cast<uint8_t>(nolt >> (8 * i));
            for (int i = 0; i < 8; ++i)
                r[4 + i] = static_cast<uint8_t>(uid >> (8 * i));
            return r;
        case CMD_NOLT_GET_SIZE: {
            uint32_t s = reported_size ? reported_size : static_cast<uint32_t>(compressed.size());
            for (int i = 0; i < 4; ++i)
                r[i] = static_cast<uint8_t>(s >> (8 * i));
            return r;
        }
        case CMD_NOLT_GET_DEFINITION: {
            size_t block = req[2] | req[3] << 8 | req[4] << 16 | static_cast<size_t>(req[5]) << 24;
            for (size_t i = 0; i < 32 && block * 32 + i < compressed.size(); ++i)
                r[i] = compressed[block * 32 + i];
            return r;
        }
        case CMD_NOLT_GET_ENCODER:
            return reply(
                {0x00, static_cast<uint8_t>(0x10 + req[3]), 0x00, static_cast<uint8_t>(0x20 + req[3])});
        default:
            return r;
        }
    }
};

// A definition of a 2 x 3 matrix with the given row list and option labels.
Json definition(const char *keymap, const char *labels = nullptr)
{
    Json d = Json::parse(std::string(R"({"name":"t","matrix":{"rows":2,"cols":3},"layouts":{"keymap":)") +
                         keymap + "}}");
    if (labels)
        d["layouts"]["labels"] = Json::parse(labels);
    return d;
}

struct KeyboardProbe : Keyboard {
    using Keyboard::fetch_definition;
    using Keyboard::Keyboard;
};

class KeyboardTest : public ::testing::Test
{
  protected:
    void SetUp() override { reset_keycodes(); }
    void TearDown() override { reset_keycodes(); }
    FakeKeyboard fw;
};

TEST_F(KeyboardTest, DefinitionOf70BytesComesInThreeBlocksTheLastCut)
{
    fw.compressed.resize(70);
    for (size_t i = 0; i < 70; ++i)
        fw.compressed[i] = static_cast<uint8_t>(i + 1);
    KeyboardProbe kb(&fw.device);
    EXPECT_EQ(kb.fetch_definition(), fw.compressed);
    ASSERT_EQ(fw.device.count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_DEFINITION}), 3u);
    const Bytes &last = fw.device.requests.back();
    EXPECT_EQ(Bytes(last.begin(), last.begin() + 6), (Bytes{0xFE, 0x02, 2, 0, 0, 0}))
        << "block number little-endian";
}

TEST_F(KeyboardTest, AbsurdDefinitionSizeFailsBeforeFetching)
{
    fw.reported_size = 0xFFFFFFFF;
    Keyboard kb(&fw.device);
    try {
        kb.reload();
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_THAT(e.what(), HasSubstr("4294967295 bytes"));
    }
    EXPECT_EQ(fw.device.count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_DEFINITION}), 0u);
}

TEST_F(KeyboardTest, LoadsBothContainersDetectedFromTheData)
{
    const std::string text =
        definition(R"([["0,0","0,1\n\n\n\n\n\n\n\n\ne","0,0\n\n\n\n\n\n\n\n\ne"],["1,2"]])").dump();
    for (bool xz : {true, false}) {
        SCOPED_TRACE(xz ? "xz" : "lzma-alone");
        fw.compressed = compress(text, xz);
        Keyboard kb(&fw.device);
        kb.reload();
        EXPECT_EQ(kb.via_protocol, 9);
        EXPECT_EQ(kb.nolt_protocol, 6);
        EXPECT_EQ(kb.keyboard_id, 0x1122334455667788ULL);
        EXPECT_FALSE(kb.sideload);
        EXPECT_EQ(kb.definition["name"], "t");
        EXPECT_EQ(kb.layers, 2);
        ASSERT_EQ(kb.keys.size(), 2u);
        ASSERT_EQ(kb.encoders.size(), 2u);
        // Keycode at word w is w: (row 1, col 2) of layer 1 is word 6 + 5 = 11.
        EXPECT_EQ(kb.image().layout.at({1, 1, 2}), Keycode::serialize(11));
        EXPECT_EQ(kb.image().layout.at({0, 0, 0}), "KC_NO");
        EXPECT_EQ(kb.image().layout.size(), 4u);
        EXPECT_EQ(kb.image().encoder_layout.at({1, 0, 0}), Keycode::serialize(0x10));
        EXPECT_EQ(kb.image().encoder_layout.at({1, 0, 1}), Keycode::serialize(0x20));
    }
}

TEST_F(KeyboardTest, CompressedDataThatIsNotADefinitionNamesTheFault)
{
    struct Case {
        Bytes data;
        const char *message;
    };
    Bytes good = compress(definition(R"([["0,0"]])").dump(), true);
    Bytes corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0xFF;
    const std::vector<Case> cases = {
        {Bytes(good.begin(), good.begin() + good.size() / 2), "does not decompress: the data is truncated"},
        {corrupt, "does not decompress"},
        {Bytes(40, 0xAB), "does not decompress"},
        {compress("{\"matrix\": ", true), "is not valid JSON"},
        {compress("[1,2]", false), "is not a JSON object"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        fw.compressed = c.data;
        Keyboard kb(&fw.device);
        try {
            kb.reload();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

// Definitions a keyboard could serve to exhaust the program, each a few
// kilobytes compressed: nested too deeply to walk, a layout of a hundred
// thousand keys, or megabytes of text. Each is refused with an error naming
// the limit, before anything is built from it.
TEST_F(KeyboardTest, DefinitionsThatWouldExhaustTheProgramAreRefused)
{
    const std::string deep = R"({"matrix":{"rows":1,"cols":1},"layouts":{"keymap":[["0,0"]]},"x":)" +
                             std::string(100000, '[') + std::string(100000, ']') + "}";
    auto repeated_key = [](int keys) {
        std::string text = R"({"matrix":{"rows":1,"cols":1},"layouts":{"keymap":[["0,0")";
        for (int i = 1; i < keys; ++i)
            text += R"(,"0,0")";
        return text + "]]}}";
    };
    const std::pair<std::string, const char *> cases[] = {
        {deep, "the keyboard's definition is refused: JSON nested deeper than 256 levels"},
        {repeated_key(100000), "Error: a layout may hold at most 4096 keys"},
        {repeated_key(1000000), "the keyboard's definition decompresses to more than 1048576 bytes"},
    };
    for (const auto &[text, message] : cases) {
        SCOPED_TRACE(message);
        fw.compressed = compress(text, true);
        ASSERT_LT(fw.compressed.size(), 2048u);
        Keyboard kb(&fw.device);
        try {
            kb.reload();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), message);
        }
        EXPECT_TRUE(kb.keys.empty());
        EXPECT_EQ(fw.device.count({CMD_VIA_GET_LAYER_COUNT}), 0u);
    }
}

TEST(DefinitionCodec, DecompressedSizeIsCapped)
{
    std::string big(MAX_DECOMPRESSED_DEFINITION + 1, ' ');
    Bytes packed = compress(big, true, 0);
    ASSERT_LT(packed.size(), 100000u);
    EXPECT_THROW(
        {
            try {
                decompress_definition(packed);
            } catch (const std::runtime_error &e) {
                EXPECT_THAT(e.what(), HasSubstr("decompresses to more than"));
                throw;
            }
        },
        std::runtime_error);
    std::string fits(1000, ' ');
    EXPECT_EQ(decompress_definition(compress(fits, false)), fits);
}

struct ProtocolCase {
    uint16_t via;
    uint32_t nolt;
    bool accepted;
};

class ProtocolCheck : public ::testing::TestWithParam<ProtocolCase>
{
};

TEST_P(ProtocolCheck, UnsupportedVersionsStopAfterTheDefinition)
{
    reset_keycodes();
    FakeKeyboard fw;
    fw.via = GetParam().via;
    fw.nolt = GetParam().nolt;
    fw.compressed = compress(definition(R"([["0,0"]])").dump(), true);
    Keyboard kb(&fw.device);
    if (GetParam().accepted) {
        EXPECT_NO_THROW(kb.reload());
        EXPECT_EQ(kb.layers, 2);
    } else {
        EXPECT_THROW(kb.reload(), ProtocolError);
        EXPECT_EQ(kb.keyboard_id, fw.uid) << "the UID is read before the check";
        EXPECT_EQ(kb.nolt_protocol, static_cast<int64_t>(fw.nolt));
        EXPECT_EQ(fw.device.count({CMD_VIA_GET_LAYER_COUNT}), 0u) << "nothing is read after the check";
        EXPECT_TRUE(kb.definition.is_null());
    }
    reset_keycodes();
}

INSTANTIATE_TEST_SUITE_P(Protocol, ProtocolCheck,
                         ::testing::Values(ProtocolCase{9, 0, true}, ProtocolCase{9, 6, true},
                                           ProtocolCase{9, 7, false}, ProtocolCase{10, 6, false},
                                           ProtocolCase{8, 3, false},
                                           // Not mistaken for "not read" (-1) when taken as 32 bits.
                                           ProtocolCase{9, 0xFFFFFFFF, false}));

// Loading of handed-in definitions: what the labels make of each key.
class Annotation : public KeyboardTest
{
  protected:
    Keyboard load(const Json &def)
    {
        Keyboard kb(&fw.device);
        kb.reload(&def);
        return kb;
    }
};

TEST_F(Annotation, SideloadReadsOnlyTheViaVersionAndStillAsksForEncoders)
{
    Keyboard kb = load(definition(R"([["0,0\n\n\n\n\n\n\n\n\ne","0,0\n\n\n\n\n\n\n\n\ne"]])"));
    EXPECT_TRUE(kb.sideload);
    EXPECT_EQ(kb.nolt_protocol, -1);
    EXPECT_FALSE(kb.keyboard_id.has_value());
    EXPECT_EQ(fw.device.count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_KEYBOARD_ID}), 0u);
    EXPECT_EQ(fw.device.count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_ENCODER}), 2u); // one per layer
}

TEST_F(Annotation, EncoderIndicesDuplicatesDecalsAndOptions)
{
    Keyboard kb = load(definition(R"([
        ["0,1\n\n\n\n\n\n\n\n\ne", "2,0\n\n\n\n\n\n\n\n\ne", "2,1\n\n\n\n\n\n\n\n\ne"],
        ["1,2", "1,2", {"d":true}, "", {"d":true}, "0,1", "no position"],
        ["0,0\n\n\n1,1", "0,0\n\n\n1,0"]
    ])"));
    EXPECT_EQ(kb.encoder_count, 3);
    EXPECT_EQ(kb.encoderpos, (std::vector<int>{0, 2}));
    ASSERT_EQ(kb.encoders.size(), 3u);
    EXPECT_EQ(kb.encoders[0].encoder_idx, 0);
    EXPECT_EQ(kb.encoders[0].encoder_dir, 1);
    EXPECT_FALSE(kb.encoders[0].row.has_value());

    // Two keys share (1, 2); a decal without a position label is a key at (0, 0).
    EXPECT_EQ(kb.rowcol, (std::vector<std::pair<int, int>>{{1, 2}, {0, 0}, {0, 1}}));
    ASSERT_EQ(kb.keys.size(), 6u);
    EXPECT_EQ(kb.keys[1].row, 1);
    EXPECT_EQ(kb.keys[1].col, 2);
    EXPECT_TRUE(kb.keys[2].decal);
    EXPECT_EQ(kb.keys[2].row, 0);
    EXPECT_EQ(kb.keys[2].col, 0);
    EXPECT_EQ(kb.keys[4].layout_index, 1);
    EXPECT_EQ(kb.keys[4].layout_option, 1);
    EXPECT_EQ(kb.keys[5].layout_option, 0);
    EXPECT_EQ(kb.keys[0].layout_index, -1);
    // Both drawn keys at (1, 2) show one keycode.
    EXPECT_EQ(kb.image().layout.count({0, 1, 2}), 1u);
    EXPECT_EQ(kb.image().layout.size(), 2u * 3u);
}

// The rules only ask for two whole numbers in an encoder label. An arrow of
// another direction is drawn, its encoder read as usual, and nothing is ever
// written for that direction.
TEST_F(Annotation, EncoderArrowOfAnotherDirectionIsDrawnButNeverWritten)
{
    Keyboard kb = load(definition(R"([["0,0", "1,2\n\n\n\n\n\n\n\n\ne", "1,0\n\n\n\n\n\n\n\n\ne",
                                       "3,-1\n\n\n\n\n\n\n\n\ne"]])"));
    ASSERT_EQ(kb.encoders.size(), 3u);
    EXPECT_EQ(kb.encoders[0].encoder_idx, 1);
    EXPECT_EQ(kb.encoders[0].encoder_dir, 2);
    EXPECT_EQ(kb.encoders[2].encoder_dir, -1);
    EXPECT_EQ(kb.encoderpos, (std::vector<int>{1, 3}));
    EXPECT_EQ(kb.encoder_count, 4);
    EXPECT_EQ(fw.device.count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_ENCODER}), 2u * 2u);
    for (int layer = 0; layer < 2; ++layer) {
        EXPECT_EQ(kb.image().encoder_layout.count({layer, 1, 0}), 1u);
        EXPECT_EQ(kb.image().encoder_layout.count({layer, 1, 1}), 1u);
        EXPECT_EQ(kb.image().encoder_layout.count({layer, 1, 2}), 0u);
    }
    EXPECT_EQ(kb.image().encoder_layout.size(), 2u * 2u * 2u);

    fw.device.requests.clear();
    EXPECT_THROW(kb.set_encoder(0, 1, 2, "KC_A"), std::runtime_error);
    EXPECT_THROW(kb.set_encoder(0, 3, -1, "KC_A"), std::runtime_error);
    EXPECT_TRUE(fw.device.requests.empty());
    kb.set_encoder(0, 1, 1, "KC_A");
    EXPECT_EQ(fw.device.count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_SET_ENCODER, 0, 1, 1, 0x00, 0x04}), 1u);
}

// The most rows a byte can address load, and the last row is written as itself.
TEST_F(Annotation, MatrixOf255RowsWritesItsLastRowInPlace)
{
    Json def = definition(R"([["254,99", "0,0"]])");
    def["matrix"] = {{"rows", 255}, {"cols", 100}};
    fw.layers = 1;
    Keyboard kb = load(def);
    kb.set_key(0, 254, 99, "KC_B");
    EXPECT_EQ(fw.device.count({CMD_VIA_SET_KEYCODE, 0, 254, 99, 0x00, 0x05}), 1u);
}

TEST_F(Annotation, LayoutOptionsOnlyWithNonEmptyLabels)
{
    for (const char *labels : {static_cast<const char *>(nullptr), "[]"}) {
        SCOPED_TRACE(labels ? labels : "no labels");
        fw.device.requests.clear();
        Keyboard kb = load(definition(R"([["0,0"]])", labels));
        EXPECT_EQ(kb.image().layout_options, -1);
        kb.set_layout_options(5);
        EXPECT_EQ(fw.device.count({CMD_VIA_GET_KEYBOARD_VALUE}), 0u);
        EXPECT_EQ(fw.device.count({CMD_VIA_SET_KEYBOARD_VALUE}), 0u);
    }
    Keyboard kb = load(definition(R"([["0,0"]])", R"(["Split", ["Enter", "ANSI", "ISO"]])"));
    EXPECT_EQ(kb.image().layout_options, 0x0102);
    ASSERT_TRUE(kb.layout_labels.has_value());
    kb.set_layout_options(0x0102);
    EXPECT_EQ(fw.device.count({CMD_VIA_SET_KEYBOARD_VALUE}), 0u) << "unchanged";
    kb.set_layout_options(0xA0B0C0D0);
    EXPECT_EQ(fw.device.count({CMD_VIA_SET_KEYBOARD_VALUE, VIA_LAYOUT_OPTIONS, 0xA0, 0xB0, 0xC0, 0xD0}), 1u);
    EXPECT_EQ(kb.image().layout_options, 0xA0B0C0D0);
}

struct BadDefinitionCase {
    const char *name;
    const char *json;
    const char *message;
};

class BadDefinition : public ::testing::TestWithParam<BadDefinitionCase>
{
};

TEST_P(BadDefinition, FailsNamingWhatIsWrong)
{
    reset_keycodes();
    FakeKeyboard fw;
    Keyboard kb(&fw.device);
    Json def = Json::parse(GetParam().json);
    try {
        kb.reload(&def);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
    reset_keycodes();
}

INSTANTIATE_TEST_SUITE_P(
    Protocol, BadDefinition,
    ::testing::Values(
        BadDefinitionCase{"no_matrix", R"({"layouts":{"keymap":[]}})",
                          R"(the keyboard definition lacks "matrix")"},
        BadDefinitionCase{"no_layouts", R"({"matrix":{"rows":1,"cols":1}})",
                          R"(the keyboard definition lacks "layouts")"},
        BadDefinitionCase{"no_keymap", R"({"matrix":{"rows":1,"cols":1},"layouts":{"labels":[]}})",
                          R"(the keyboard definition lacks "layouts"."keymap")"},
        BadDefinitionCase{"no_cols", R"({"matrix":{"rows":1},"layouts":{"keymap":[]}})",
                          R"(the keyboard definition lacks "matrix"."cols")"},
        BadDefinitionCase{"negative_rows", R"({"matrix":{"rows":-1,"cols":1},"layouts":{"keymap":[]}})",
                          R"(the keyboard definition's "matrix"."rows" is not a whole number: -1)"},
        BadDefinitionCase{"not_an_object", R"([])", "the keyboard definition is not a JSON object"},
        BadDefinitionCase{"key_outside_matrix",
                          R"({"matrix":{"rows":2,"cols":3},"layouts":{"keymap":[["1,3"]]}})",
                          "malformed nolt.json, key references 1,3 but matrix declares rows=2 cols=3"},
        BadDefinitionCase{"negative_position",
                          R"({"matrix":{"rows":2,"cols":3},"layouts":{"keymap":[["-1,0"]]}})",
                          "malformed nolt.json, key references -1,0 but matrix declares rows=2 cols=3"},
        BadDefinitionCase{"position_three_numbers",
                          R"({"matrix":{"rows":2,"cols":3},"layouts":{"keymap":[["0,1,2"]]}})",
                          R"(invalid key label "0,1,2": expected two whole numbers joined by a comma)"},
        BadDefinitionCase{"position_not_numbers",
                          R"({"matrix":{"rows":2,"cols":3},"layouts":{"keymap":[["a,b"]]}})",
                          R"(invalid key label "a,b": expected two whole numbers joined by a comma)"},
        BadDefinitionCase{"encoder_without_position",
                          R"({"matrix":{"rows":2,"cols":3},"layouts":{"keymap":[["\n\n\n\n\n\n\n\n\ne"]]}})",
                          R"(invalid key label "": expected two whole numbers joined by a comma)"},
        BadDefinitionCase{
            "encoder_index_256",
            R"({"matrix":{"rows":2,"cols":3},"layouts":{"keymap":[["256,0\n\n\n\n\n\n\n\n\ne"]]}})",
            R"(invalid encoder label "256,0": expected an index from 0 to 255)"},
        BadDefinitionCase{
            "encoder_index_negative",
            R"({"matrix":{"rows":2,"cols":3},"layouts":{"keymap":[["-1,0\n\n\n\n\n\n\n\n\ne"]]}})",
            R"(invalid encoder label "-1,0": expected an index from 0 to 255)"},
        BadDefinitionCase{
            "rows_above_255", R"({"matrix":{"rows":300,"cols":3},"layouts":{"keymap":[["299,0"]]}})",
            R"(the keyboard definition's "matrix"."rows" is 300, more than the 255 a keyboard can )"
            "address"},
        BadDefinitionCase{
            "cols_256", R"({"matrix":{"rows":1,"cols":256},"layouts":{"keymap":[["0,0"]]}})",
            R"(the keyboard definition's "matrix"."cols" is 256, more than the 255 a keyboard can )"
            "address"},
        BadDefinitionCase{"option_label",
                          R"({"matrix":{"rows":2,"cols":3},"layouts":{"keymap":[["0,0\n\n\nx"]]}})",
                          R"(invalid key label "x": expected two whole numbers joined by a comma)"},
        BadDefinitionCase{"kle_error",
                          R"({"matrix":{"rows":2,"cols":3},"layouts":{"keymap":[["0,0",{"r":5}]]}})",
                          R"(Error: rotation can only be specified on the first key in a row {"r":5})"}),
    [](const auto &info) { return std::string(info.param.name); });

class Writes : public Annotation
{
  protected:
    void SetUp() override
    {
        Annotation::SetUp();
        kb = std::make_unique<Keyboard>(&fw.device);
        Json def = definition(R"([["0,0","1,2","0,0\n\n\n\n\n\n\n\n\ne","0,1\n\n\n\n\n\n\n\n\ne"]])");
        kb->reload(&def);
        fw.device.requests.clear();
    }
    // A write as a caller makes it: the unlock first where the edit needs it.
    void write(const Edit &edit)
    {
        if (kb->needs_unlock(edit)) {
            unlocks++;
            requests_at_unlock = fw.device.requests.size();
        }
        kb->apply(edit);
    }
    std::unique_ptr<Keyboard> kb;
    int unlocks = 0;
    size_t requests_at_unlock = 0;
};

TEST_F(Writes, KeyAndEncoderWritesSendBigEndianKeycodesOnlyWhenChanged)
{
    kb->set_key(1, 1, 2, "KC_B");
    ASSERT_EQ(fw.device.requests.size(), 1u);
    EXPECT_EQ(Bytes(fw.device.requests[0].begin(), fw.device.requests[0].begin() + 7),
              (Bytes{CMD_VIA_SET_KEYCODE, 1, 1, 2, 0x00, 0x05, 0}));
    EXPECT_EQ(kb->image().layout.at({1, 1, 2}), "KC_B");
    kb->set_key(1, 1, 2, "KC_B");
    EXPECT_EQ(fw.device.requests.size(), 1u);

    kb->set_encoder(1, 0, 1, "LCTL(KC_A)");
    ASSERT_EQ(fw.device.requests.size(), 2u);
    EXPECT_EQ(Bytes(fw.device.requests[1].begin(), fw.device.requests[1].begin() + 7),
              (Bytes{0xFE, CMD_NOLT_SET_ENCODER, 1, 0, 1, 0x01, 0x04}));
    kb->set_encoder(1, 0, 1, "LCTL(KC_A)");
    EXPECT_EQ(fw.device.requests.size(), 2u);
    EXPECT_EQ(unlocks, 0);
}

TEST_F(Writes, BootKeycodeAsksForTheUnlockFirstUnlessUnchanged)
{
    write(KeyEdit{0, 0, 0, RESET_KEYCODE});
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(requests_at_unlock, 0u) << "the unlock comes before the write";
    const KeycodeValue boot = Keycode::deserialize(RESET_KEYCODE);
    EXPECT_NE(boot, 0u);
    EXPECT_EQ(fw.device.count({CMD_VIA_SET_KEYCODE, 0, 0, 0, static_cast<uint8_t>(boot >> 8),
                               static_cast<uint8_t>(boot)}),
              1u);
    write(KeyEdit{0, 0, 0, RESET_KEYCODE});
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(fw.device.requests.size(), 1u);

    // Asking sends nothing: a caller whose unlock is refused leaves the image as it was.
    EXPECT_TRUE(kb->needs_unlock(EncoderEdit{0, 0, 0, RESET_KEYCODE}));
    EXPECT_EQ(fw.device.requests.size(), 1u);
    EXPECT_NE(kb->image().encoder_layout.at({0, 0, 0}), RESET_KEYCODE);
}

// The handed-in definition leaves the keyboard on generation 5, where a few
// names stand for numbers above 16 bits: refused, never cut to their low bits.
TEST_F(Writes, KeycodesAbove16BitsAreRefusedAndNothingIsSent)
{
    ASSERT_EQ(Keycode::protocol(), -1);
    for (const char *code : {"MAGIC_TOGGLE_GUI", "QK_REPEAT_KEY", "QK_ALT_REPEAT_KEY", "PDF(1)"}) {
        SCOPED_TRACE(code);
        ASSERT_GT(Keycode::deserialize(code), KEYCODE_MAX);
        const std::string key_before = kb->image().layout.at({0, 1, 2});
        const std::string encoder_before = kb->image().encoder_layout.at({1, 0, 1});
        for (bool encoder : {false, true}) {
            try {
                if (encoder)
                    kb->set_encoder(1, 0, 1, code);
                else
                    kb->set_key(0, 1, 2, code);
                ADD_FAILURE() << "no error";
            } catch (const std::runtime_error &e) {
                EXPECT_THAT(e.what(), HasSubstr(std::string("the keycode ") + code + " (0x"));
                EXPECT_THAT(e.what(), HasSubstr("does not fit the 16 bits this keyboard takes"));
            }
        }
        EXPECT_EQ(kb->image().layout.at({0, 1, 2}), key_before);
        EXPECT_EQ(kb->image().encoder_layout.at({1, 0, 1}), encoder_before);
    }
    EXPECT_TRUE(fw.device.requests.empty());
    EXPECT_EQ(unlocks, 0);
    kb->set_key(0, 1, 2, "0xFFFF");
    EXPECT_EQ(fw.device.count({CMD_VIA_SET_KEYCODE, 0, 1, 2, 0xFF, 0xFF}), 1u);
}

TEST_F(Writes, PositionsLoadingDidNotCreateAreRefused)
{
    EXPECT_THROW(kb->set_key(0, 1, 1, "KC_A"), std::runtime_error);
    EXPECT_THROW(kb->set_key(2, 0, 0, "KC_A"), std::runtime_error);
    EXPECT_THROW(kb->set_encoder(0, 1, 0, "KC_A"), std::runtime_error);
    EXPECT_TRUE(fw.device.requests.empty());
}

TEST_F(Writes, FailedWriteKeepsTheOldValueSoItCanBeRepeated)
{
    kb->usb_send = [](HidDevice *, const Bytes &, int) -> Bytes {
        throw std::runtime_error("failed to communicate with the device");
    };
    const std::string before = kb->image().layout.at({0, 1, 2});
    EXPECT_THROW(kb->set_key(0, 1, 2, "KC_C"), std::runtime_error);
    EXPECT_EQ(kb->image().layout.at({0, 1, 2}), before);
}

TEST_F(Writes, ResetJumpsOnceAndClosesTheHandle)
{
    std::vector<int> attempts;
    kb->usb_send = [&](HidDevice *d, const Bytes &m, int retries) {
        attempts.push_back(retries);
        return default_usb_send(d, m, retries);
    };
    kb->reset();
    EXPECT_EQ(attempts, (std::vector<int>{1}));
    EXPECT_EQ(fw.device.requests.back()[0], 0x0B);
    EXPECT_EQ(fw.device.closes, 1);
    EXPECT_THROW(kb->get_uid(), std::runtime_error) << "nothing is sent after the reset";
}

TEST_F(Writes, ResetWithoutReplyStillClosesTheHandle)
{
    // The keyboard leaves for its bootloader before it can answer.
    kb->usb_send = [](HidDevice *, const Bytes &, int) -> Bytes {
        throw std::runtime_error("failed to communicate with the device");
    };
    EXPECT_NO_THROW(kb->reset());
    EXPECT_EQ(fw.device.closes, 1);
}

TEST_F(Writes, UidIsTheReplyBytesUnchanged)
{
    EXPECT_EQ(kb->get_uid(), (Bytes{0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
}

} // namespace
