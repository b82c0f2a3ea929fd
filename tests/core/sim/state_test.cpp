// State that persists across commands, power cycles and (with a state file) runs.
#include "sim_harness.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace nolt::sim::testing
{
namespace
{

// Each write is read back by a later, independent command.
struct RoundTrip {
    const char *name;
    Bytes write;
    Bytes read;
    size_t offset;
    Bytes expected;
};

void PrintTo(const RoundTrip &c, std::ostream *os)
{
    *os << c.name;
}

class WrittenStateReadsBack : public ::testing::TestWithParam<RoundTrip>
{
};

TEST_P(WrittenStateReadsBack, AfterTheWrite)
{
    const RoundTrip &c = GetParam();
    SimKeyboard kb;
    kb.send(c.write);
    EXPECT_EQ(slice(kb.send(c.read), c.offset, c.expected.size()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WrittenStateReadsBack,
    ::testing::Values(
        // Layer 2, row 1, column 3: keycode index 2*20 + 13 = 53, byte offset 106.
        RoundTrip{"keycode into the keymap buffer",
                  {0x05, 2, 1, 3, 0x12, 0x34},
                  {0x12, 0, 106, 2},
                  4,
                  {0x12, 0x34}},
        RoundTrip{"keycode read one by one", {0x05, 1, 0, 9, 0xAB, 0xCD}, {0x04, 1, 0, 9}, 4, {0xAB, 0xCD}},
        RoundTrip{"encoder direction 1",
                  {0xFE, 0x04, 2, 1, 1, 0x7C, 0x00},
                  {0xFE, 0x03, 2, 1},
                  0,
                  {0x00, 0x01, 0x7C, 0x00}},
        RoundTrip{"layout options",
                  {0x03, 0x02, 0xDE, 0xAD, 0xBE, 0xEF},
                  {0x02, 0x02},
                  2,
                  {0xDE, 0xAD, 0xBE, 0xEF}},
        RoundTrip{"macro buffer at an offset",
                  {0x0F, 0x01, 0x00, 3, 'x', 'y', 'z'},
                  {0x0E, 0x00, 0xFF, 5},
                  4,
                  {0, 'x', 'y', 'z', 0}},
        RoundTrip{"combo entry",
                  {0xFE, 0x0D, 0x04, 7, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0},
                  {0xFE, 0x0D, 0x03, 7},
                  0,
                  {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0}},
        RoundTrip{"alt-repeat-key entry",
                  {0xFE, 0x0D, 0x08, 0, 0x50, 0, 0x4F, 0, 1, 8},
                  {0xFE, 0x0D, 0x07, 0},
                  0,
                  {0, 0x50, 0, 0x4F, 0, 1, 8}},
        RoundTrip{
            "setting in its width", {0xFE, 0x0B, 7, 0, 0x2C, 0x01}, {0xFE, 0x0A, 7, 0}, 0, {0, 0x2C, 0x01}},
        RoundTrip{"underglow colour", {0x07, 0x83, 12, 34}, {0x08, 0x83}, 2, {12, 34}},
        RoundTrip{"backlight brightness of a level", {0x07, 0x09, 170}, {0x08, 0x09}, 2, {170}},
        RoundTrip{"keycodes into the keymap buffer at an offset",
                  {0x13, 0, 106, 2, 0x12, 0x34},
                  {0x04, 2, 1, 3},
                  4,
                  {0x12, 0x34}}),
    [](const ::testing::TestParamInfo<RoundTrip> &i) { return "case" + std::to_string(i.index); });

TEST(State, SettingsResetRestoresFactoryValues)
{
    SimKeyboard kb(
        Json::parse(R"({"settings": [{"qsid": 2, "width": 1, "value": 5}, {"qsid": 9, "width": 4}]})"));
    kb.send({0xFE, 0x0B, 2, 0, 77});
    kb.send({0xFE, 0x0B, 9, 0, 1, 2, 3, 4});
    EXPECT_EQ(slice(kb.send({0xFE, 0x0A, 9, 0}), 0, 5), (Bytes{0, 1, 2, 3, 4}));
    kb.send({0xFE, 0x0C});
    EXPECT_EQ(slice(kb.send({0xFE, 0x0A, 2, 0}), 0, 2), (Bytes{0, 5}));
    EXPECT_EQ(slice(kb.send({0xFE, 0x0A, 9, 0}), 0, 5), (Bytes{0, 0, 0, 0, 0}));
}

// Lighting changes are live at once but only a save puts them in persistent memory.
TEST(State, OnlySavedLightingSurvivesAPowerCycle)
{
    SimKeyboard kb;
    kb.send({0x07, 0x80, 10});
    kb.send({0x09});
    kb.send({0x07, 0x80, 20});
    EXPECT_EQ(kb.send({0x08, 0x80})[2], 20);
    kb.backend->unplug(0);
    kb.backend->plug(0);
    kb.dev->open_path(kb.backend->desc(0).path);
    EXPECT_EQ(kb.send({0x08, 0x80})[2], 10);
}

TEST(State, NoltRgbBrightnessIsCappedAtTheMaximum)
{
    Json def = small_definition();
    def["lighting"] = "noltrgb";
    SimKeyboard kb(Json{{"definition", def}, {"noltrgb_max_brightness", 100}});
    kb.send({0x07, 0x41, 0x1D, 0x00, 50, 1, 2, 200});
    EXPECT_EQ(slice(kb.send({0x08, 0x41}), 2, 6), (Bytes{0x1D, 0x00, 50, 1, 2, 100}));
}

class StateFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/nolt-sim-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        path = dir + "/keyboard-state.json";
    }
    void TearDown() override
    {
        std::remove(path.c_str());
        std::remove((path + ".tmp").c_str());
        rmdir(dir.c_str());
    }
    Json overlay() const { return Json{{"state_file", path}}; }
    std::string dir, path;
};

// What one run of the program writes, the next run reads back.
TEST_F(StateFile, WritesSurviveIntoTheNextRun)
{
    {
        SimKeyboard first(overlay());
        first.send({0x05, 0, 1, 2, 0x00, 0x2A});
        first.send({0xFE, 0x04, 1, 0, 0, 0x00, 0x2B});
        first.send({0x03, 0x02, 0, 0, 0, 5});
        first.send({0x0F, 0x00, 0x00, 2, 'h', 'i'});
        first.send({0xFE, 0x0D, 0x02, 3, 9, 0, 0, 0, 0, 0, 0, 0, 150, 0});
        first.send({0xFE, 0x0B, 7, 0, 0xF4, 0x01});
        first.send({0x07, 0x81, 9});
        first.send({0x07, 0x09, 200});
        first.send({0x09});
    }
    SimKeyboard second(overlay());
    EXPECT_EQ(slice(second.send({0x12, 0x00, 24, 2}), 4, 2), (Bytes{0x00, 0x2A}));
    EXPECT_EQ(slice(second.send({0xFE, 0x03, 1, 0}), 0, 2), (Bytes{0x00, 0x2B}));
    EXPECT_EQ(second.send({0x02, 0x02})[5], 5);
    EXPECT_EQ(slice(second.send({0x0E, 0x00, 0x00, 3}), 4, 3), (Bytes{'h', 'i', 0}));
    EXPECT_EQ(slice(second.send({0xFE, 0x0D, 0x01, 3}), 0, 11), (Bytes{0, 9, 0, 0, 0, 0, 0, 0, 0, 150, 0}));
    EXPECT_EQ(slice(second.send({0xFE, 0x0A, 7, 0}), 1, 2), (Bytes{0xF4, 0x01}));
    EXPECT_EQ(second.send({0x08, 0x81})[2], 9);
    EXPECT_EQ(second.send({0x08, 0x09})[2], 170);
}

// The backlight is kept as a level; a file may also hold a brightness, and a
// level above the keyboard's count comes down to it.
TEST_F(StateFile, BacklightComesBackAsALevel)
{
    std::ofstream(path) << R"({"lighting": {"backlight_brightness": 200}})";
    EXPECT_EQ(SimKeyboard(overlay()).send({0x08, 0x09})[2], 170);
    std::ofstream(path) << R"({"lighting": {"backlight_level": 9}})";
    EXPECT_EQ(SimKeyboard(overlay()).send({0x08, 0x09})[2], 255);
}

TEST_F(StateFile, AbsentFileStartsFromTheScenarioAndIsCreatedOnTheFirstChange)
{
    SimKeyboard kb(overlay());
    EXPECT_FALSE(std::ifstream(path).good());
    kb.send({0x05, 0, 0, 0, 0x00, 0x04});
    EXPECT_TRUE(std::ifstream(path).good());
}

TEST_F(StateFile, UnreadableFileIsAScenarioErrorNotASilentReset)
{
    std::ofstream(path) << "{ not json";
    try {
        SimKeyboard kb(overlay());
        FAIL() << "a broken state file was accepted";
    } catch (const ScenarioError &e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

} // namespace
} // namespace nolt::sim::testing
