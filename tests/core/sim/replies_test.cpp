// Reply layouts of every command: each field at its offset and in its byte order.
#include "sim_harness.h"

namespace nolt::sim::testing
{
namespace
{

struct ReplyCase {
    const char *name;
    const char *overlay; // scenario members the case relies on
    Bytes request;
    size_t offset; // where the expected bytes sit in the reply
    Bytes expected;
};

// clang-format off
#define LIGHTING_STATE R"("lighting_state": {"backlight_brightness": 170, "backlight_effect": 1, "rgblight_brightness": 81, "rgblight_effect": 82, "rgblight_speed": 83, "rgblight_hue": 84, "rgblight_sat": 85, "rgb_mode": 291, "rgb_speed": 97, "rgb_hue": 98, "rgb_sat": 99, "rgb_val": 100})"
// clang-format on

void PrintTo(const ReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

Json noltrgb_definition()
{
    Json d = small_definition();
    d["lighting"] = "noltrgb";
    return d;
}

const std::vector<ReplyCase> &reply_cases()
{
    static const std::vector<ReplyCase> cases = {
        {"via protocol, 16-bit big-endian", R"({"via_protocol": 265})", {0x01}, 0, {0x01, 0x01, 0x09}},
        {"layout options, 32-bit big-endian",
         R"({"layout_options": 16909060})",
         {0x02, 0x02},
         2,
         {1, 2, 3, 4}},
        {"layer count", R"({"layers": 3})", {0x11}, 1, {3}},
        {"macro count", R"({"macro_count": 7})", {0x0C}, 1, {7}},
        {"macro buffer size, 16-bit big-endian", R"({"macro_buffer_size": 801})", {0x0D}, 1, {0x03, 0x21}},
        {"macro buffer bytes from byte 4",
         R"({"macro_buffer": "abcdef"})",
         {0x0E, 0x00, 0x02, 0x03},
         0,
         {0x0E, 0x00, 0x02, 0x03, 'c', 'd', 'e', 0}},
        // Layer 1, row 1, column 8 is keycode 1*20 + 1*10 + 8 = 38, at byte offset 76.
        {"keymap buffer: big-endian keycodes, layer then row then column",
         R"({"keymap": [[], [[], [1, 2, 3, 4, 5, 6, 7, 8, 9, 23067]]]})",
         {0x12, 0x00, 76, 4},
         4,
         {0x00, 0x09, 0x5A, 0x1B}},
        {"keycode of one key", R"({"keymap": [[[4660]]]})", {0x04, 0, 0, 0}, 4, {0x12, 0x34}},
        {"keyboard id: protocol 32-bit and UID 64-bit, little-endian",
         R"({"nolt_protocol": 5, "uid": "0x1122334455667788"})",
         {0xFE, 0x00},
         0,
         {5, 0, 0, 0, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
        {"encoder keycodes, big-endian for both directions",
         R"({"encoders": [[], [[1, 1], [6699, 15437]]]})",
         {0xFE, 0x03, 1, 1},
         0,
         {0x1A, 0x2B, 0x3C, 0x4D}},
        {"unlock status: flags, key pairs, 0xFF for the empty ones",
         R"({"locked": true, "unlock_keys": [[0, 0], [1, 9]]})",
         {0xFE, 0x05},
         0,
         {0, 0, 0, 0, 1, 9, 0xFF, 0xFF}},
        {"setting value: status 0, then the value little-endian in its width",
         R"({"settings": [{"qsid": 7, "width": 2, "value": 300}]})",
         {0xFE, 0x0A, 7, 0},
         0,
         {0, 0x2C, 0x01, 0}},
        {"dynamic counts",
         R"({"tap_dance_count": 1, "combo_count": 2, "key_override_count": 3, "alt_repeat_key_count": 4})",
         {0xFE, 0x0D, 0x00},
         0,
         {1, 2, 3, 4}},
        {"tap-dance record: status, then five little-endian words",
         R"({"tap_dance_entries": [[4, 261, 0, 0, 200]]})",
         {0xFE, 0x0D, 0x01, 0},
         0,
         {0, 4, 0, 5, 1, 0, 0, 0, 0, 200, 0}},
        {"combo record: five little-endian words",
         R"({"combo_entries": [[], [9, 10, 0, 0, 297]]})",
         {0xFE, 0x0D, 0x03, 1},
         0,
         {0, 9, 0, 10, 0, 0, 0, 0, 0, 0x29, 0x01}},
        {"key-override record: three words and four bytes",
         R"({"key_override_entries": [[42, 76, 32769, 2, 4, 8, 135]]})",
         {0xFE, 0x0D, 0x05, 0},
         0,
         {0, 0x2A, 0, 0x4C, 0, 0x01, 0x80, 2, 4, 8, 0x87}},
        {"alt-repeat-key record: two words and two bytes",
         R"({"alt_repeat_key_entries": [[80, 79, 17, 8]]})",
         {0xFE, 0x0D, 0x07, 0},
         0,
         {0, 0x50, 0, 0x4F, 0, 0x11, 0x08}},
        {"backlight brightness at byte 2", "{" LIGHTING_STATE "}", {0x08, 0x09}, 2, {170}},
        {"backlight effect at byte 2", "{" LIGHTING_STATE "}", {0x08, 0x0A}, 2, {1}},
        {"underglow brightness at byte 2", "{" LIGHTING_STATE "}", {0x08, 0x80}, 2, {81}},
        {"underglow effect at byte 2", "{" LIGHTING_STATE "}", {0x08, 0x81}, 2, {82}},
        {"underglow speed at byte 2", "{" LIGHTING_STATE "}", {0x08, 0x82}, 2, {83}},
        {"underglow colour: hue, saturation", "{" LIGHTING_STATE "}", {0x08, 0x83}, 2, {84, 85}},
    };
    return cases;
}

class Replies : public ::testing::TestWithParam<ReplyCase>
{
};

TEST_P(Replies, FieldsSitAtTheirOffsets)
{
    const ReplyCase &c = GetParam();
    SimKeyboard kb(Json::parse(c.overlay));
    Bytes reply = kb.send(c.request);
    ASSERT_EQ(reply.size(), 32u);
    EXPECT_EQ(slice(reply, c.offset, c.expected.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, Replies, ::testing::ValuesIn(reply_cases()),
                         [](const ::testing::TestParamInfo<ReplyCase> &i) {
                             return "case" + std::to_string(i.index);
                         });

// NoltRGB answers only on a keyboard whose definition declares it.
TEST(Replies, NoltRgbInfoAndMode)
{
    Json overlay =
        Json::parse("{" LIGHTING_STATE R"(, "noltrgb_version": 513, "noltrgb_max_brightness": 119})");
    overlay["definition"] = noltrgb_definition();
    SimKeyboard kb(overlay);
    EXPECT_EQ(slice(kb.send({0x08, 0x40}), 2, 3), (Bytes{0x01, 0x02, 0x77}));
    EXPECT_EQ(slice(kb.send({0x08, 0x41}), 2, 6), (Bytes{0x23, 0x01, 97, 98, 99, 100}));
}

TEST(Replies, DynamicCountReplyCarriesFeatureBitsInItsLastByte)
{
    SimKeyboard kb(Json{{"feature_bits", 0x03}});
    EXPECT_EQ(kb.send({0xFE, 0x0D, 0x00})[31], 0x03);
}

// Ids come in ascending pages above the one asked for, padded with 0xFFFF, so the
// program's paging loop ends.
TEST(Replies, SettingsQueryPagesThroughSupportedIdsInOrder)
{
    Json settings = Json::array();
    for (int q = 20; q >= 1; --q)
        settings.push_back({{"qsid", q}, {"width", 1}});
    SimKeyboard kb(Json{{"settings", settings}});

    Bytes first = kb.send({0xFE, 0x09, 0, 0});
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(first[2 * i] | first[2 * i + 1] << 8, i + 1);
    Bytes second = kb.send({0xFE, 0x09, 16, 0});
    EXPECT_EQ(slice(second, 0, 10), (Bytes{17, 0, 18, 0, 19, 0, 20, 0, 0xFF, 0xFF}));
    Bytes last = kb.send({0xFE, 0x09, 20, 0});
    EXPECT_EQ(last, Bytes(32, 0xFF));
}

TEST(Replies, NoltRgbSupportedEffectsComeFifteenPerReplyAfterByteTwo)
{
    Json effects = Json::array();
    for (int id = 1; id <= 17; ++id)
        effects.push_back(id * 2);
    SimKeyboard kb(Json{{"definition", noltrgb_definition()}, {"noltrgb_supported_effects", effects}});

    Bytes first = kb.send({0x08, 0x42, 0, 0});
    EXPECT_EQ(slice(first, 0, 2), (Bytes{0x08, 0x42}));
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(first[2 + 2 * i] | first[3 + 2 * i] << 8, (i + 1) * 2);
    Bytes second = kb.send({0x08, 0x42, 30, 0});
    EXPECT_EQ(slice(second, 2, 6), (Bytes{32, 0, 34, 0, 0xFF, 0xFF}));
}

// Ten columns need two bytes per row; the last byte of a row holds columns 0-7.
TEST(Replies, SwitchMatrixPacksEachRowWithItsLowColumnsLast)
{
    SimKeyboard kb(Json::parse(R"({"matrix_script": [{"pressed": [[0, 0], [0, 9], [1, 8], [1, 3]]}]})"));
    Bytes reply = kb.send({0x02, 0x03});
    EXPECT_EQ(slice(reply, 0, 7), (Bytes{0x02, 0x03, 0x02, 0x01, 0x01, 0x08, 0x00}));
}

TEST(Replies, SwitchMatrixScriptCanBeReplacedWhileRunning)
{
    SimKeyboard kb;
    EXPECT_EQ(kb.send({0x02, 0x03})[3], 0);
    kb.firmware().set_matrix_script({MatrixFrame{{{0, 2}}, 1}});
    EXPECT_EQ(kb.send({0x02, 0x03})[3], 0x04);
}

TEST(Replies, SwitchMatrixFollowsTheScriptAndStartsOver)
{
    SimKeyboard kb(Json::parse(
        R"({"matrix_script": [{"pressed": [[0, 1]], "polls": 2}, {"pressed": [], "polls": 1}]})"));
    std::vector<uint8_t> seen;
    for (int i = 0; i < 6; ++i)
        seen.push_back(kb.send({0x02, 0x03})[3]);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x02, 0x02, 0x00, 0x02, 0x02, 0x00}));
}

} // namespace
} // namespace nolt::sim::testing
