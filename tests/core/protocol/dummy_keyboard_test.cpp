// The offline keyboard: loaded from a handed-in definition, answering from
// memory, never sending.
#include "core/device/nolt_device.h"
#include "core/json_parse.h"
#include "core/keycodes/keycode.h"
#include "core/log.h"
#include "core/protocol/dummy_keyboard.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/macro.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

using namespace nolt;
using ::testing::HasSubstr;

namespace
{

Json builtin_definition()
{
    std::ifstream in(std::string(NOLT_RESOURCES) + "/ostra_nolt_keyboard.json", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return parse_json(ss.str());
}

// A 1 x 2 board with one encoder and the given "lighting" member.
Json small_definition(const char *lighting = nullptr, bool labels = false)
{
    Json d = Json::parse(R"({"name": "pad", "matrix": {"rows": 1, "cols": 2},
        "layouts": {"keymap": [["0,0", "0,1", "0,0\n\n\n\n\n\n\n\n\ne", "0,1\n\n\n\n\n\n\n\n\ne"]]}})");
    if (lighting)
        d["lighting"] = lighting;
    if (labels)
        d["layouts"]["labels"] = Json::array({"Split"});
    return d;
}

class Offline : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        install_protocol();
    }
    void TearDown() override
    {
        set_keyboard_loader(nullptr);
        set_dummy_keyboard_loader(nullptr);
        reset_keycodes();
    }

    Keyboard &open(const Json &definition)
    {
        device.open(&definition);
        return *device.keyboard;
    }

    NoltDummyKeyboard device;
};

} // namespace

TEST_F(Offline, LoadsTheBuiltInKeyboardFromMemoryAlone)
{
    Keyboard &kb = open(builtin_definition());
    ASSERT_NE(dynamic_cast<DummyKeyboard *>(&kb), nullptr);
    EXPECT_EQ(kb.exchange_count, 0u);
    EXPECT_TRUE(kb.sideload);
    EXPECT_EQ(kb.via_protocol, -1);
    EXPECT_EQ(kb.nolt_protocol, -1);
    EXPECT_FALSE(kb.keyboard_id);
    EXPECT_EQ(kb.layers, 4);
    EXPECT_EQ(kb.rows, 4);
    EXPECT_EQ(kb.cols, 12);
    // Every position of every layer starts empty.
    EXPECT_EQ(kb.image().layout.size(), 4 * kb.rowcol.size());
    for (const auto &[pos, code] : kb.image().layout)
        EXPECT_EQ(code, "KC_NO");
    EXPECT_EQ(kb.image().layout_options, 0);
    EXPECT_EQ(kb.macro_count, 16);
    EXPECT_EQ(kb.macro_memory, 900);
    EXPECT_EQ(kb.image().macro, Bytes(16, 0));
    EXPECT_EQ(kb.save_macro().size(), 16u);
    // The older keycode numbering: QK_BOOT is 0x5C00 there.
    EXPECT_EQ(Keycode::deserialize("QK_BOOT"), 0x5C00u);
    EXPECT_EQ(Keycode::deserialize("M15"), Keycode::deserialize("M0") + 15);
    EXPECT_FALSE(kb.lighting_qmk_rgblight || kb.lighting_qmk_backlight || kb.lighting_noltrgb);
    EXPECT_EQ(device.title(), "Lumo 42%");
    EXPECT_EQ(device.desc.path, "/dummy/keyboard");
}

// The shipped definition: a 40% board whose every key lies inside its matrix,
// with layout options whose every choice has keys to draw.
TEST_F(Offline, BuiltInDefinitionIsAFortyPercentBoardWithLayoutOptions)
{
    Keyboard &kb = open(builtin_definition());
    ASSERT_TRUE(kb.layout_labels);
    ASSERT_GE(kb.layout_labels->size(), 1u);
    std::set<std::pair<int, int>> choices;
    for (const kle::Key &k : kb.keys) {
        EXPECT_LT(*k.row, kb.rows);
        EXPECT_LT(*k.col, kb.cols);
        if (k.layout_index >= 0)
            choices.insert({k.layout_index, k.layout_option});
    }
    for (size_t i = 0; i < kb.layout_labels->size(); ++i) {
        const Json &label = (*kb.layout_labels)[i];
        const int variants = label.is_array() ? static_cast<int>(label.size()) - 1 : 2;
        for (int v = 0; v < variants; ++v)
            EXPECT_TRUE(choices.count({static_cast<int>(i), v})) << "option " << i << " choice " << v;
    }
    // About forty keys: at least 40 positions, fewer than a 60% board's.
    EXPECT_GE(kb.rowcol.size(), 40u);
    EXPECT_LT(kb.rowcol.size(), 61u);
}

TEST_F(Offline, EditsStayInMemoryWithoutUnlockOrCommand)
{
    Keyboard &kb = open(small_definition(nullptr, true));
    EXPECT_EQ(kb.image().encoder_layout.size(), 4u * 2);
    EXPECT_EQ(kb.image().encoder_layout.at({3, 0, 1}), "KC_NO");

    kb.set_key(2, 0, 1, "QK_BOOT");
    kb.set_encoder(1, 0, 0, "KC_VOLU");
    kb.set_layout_options(1);
    EXPECT_EQ(kb.image().layout.at({2, 0, 1}), "QK_BOOT");
    EXPECT_EQ(kb.image().encoder_layout.at({1, 0, 0}), "KC_VOLU");
    EXPECT_EQ(kb.image().layout_options, 1);
    EXPECT_THROW(kb.set_key(0, 5, 5, "KC_A"), std::runtime_error);

    kb.restore_macros(Json::parse(R"([[["text", "hi"], ["tap", "KC_ENTER"]]])"));
    EXPECT_EQ(kb.save_macro()[0], Json::parse(R"([["text", "hi"], ["tap", "KC_ENTER"]])"));
    EXPECT_EQ(kb.image().macro.size(), 4u + 16);
    // The unlock a caller runs first finds it unlocked and sends nothing.
    EXPECT_EQ(kb.exchange_count, 0u);

    EXPECT_EQ(kb.get_uid(), Bytes(8, 0));
    EXPECT_EQ(kb.get_unlock_status(), 1);
    EXPECT_EQ(kb.get_unlock_in_progress(), 0);
    EXPECT_TRUE(kb.get_unlock_keys().empty());
    EXPECT_TRUE(kb.unlock_poll().empty());
    kb.unlock_start();
    kb.lock();
    kb.reset();
    EXPECT_FALSE(kb.matrix_poll());
    EXPECT_EQ(kb.exchange_count, 0u);
}

TEST_F(Offline, WithoutLayoutOptionsTheWordStaysMinusOne)
{
    Keyboard &kb = open(small_definition());
    EXPECT_EQ(kb.image().layout_options, -1);
    kb.set_layout_options(3);
    EXPECT_EQ(kb.image().layout_options, -1);
}

TEST_F(Offline, MacroBufferHoldsNineHundredBytes)
{
    Keyboard &kb = open(small_definition());
    kb.set_macro(Bytes(900, 0x61));
    EXPECT_EQ(kb.image().macro.size(), 900u);
    try {
        kb.set_macro(Bytes(901, 0x62));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "the macro is too big: got 901 max 900");
    }
    EXPECT_EQ(kb.image().macro, Bytes(900, 0x61));
    // Delays need protocol 2, which the offline keyboard does not speak: they
    // are left out, and the rest is restored.
    std::vector<std::string> warnings;
    log::set_sink([&](log::Level, const std::string &m) { warnings.push_back(m); });
    kb.restore_macros(Json::parse(R"([[["text", "a"], ["delay", 10]]])"));
    log::set_sink({});
    EXPECT_EQ(kb.save_macro()[0], Json::parse(R"([["text", "a"]])"));
    EXPECT_EQ(kb.image().macro.size(), 1u + 16);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("delays left out of M0 (1)"), std::string::npos) << warnings[0];
}

TEST_F(Offline, AnythingThatWouldSendFailsPlainly)
{
    // Without a definition the keyboard would have to be asked for one.
    try {
        device.open(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "usb_send - should not be called!");
    }
    Keyboard &kb = open(small_definition());
    try {
        kb._retrieve_dynamic_entries(1, 1, {1});
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "usb_send - should not be called!");
    }
    device.close();
    EXPECT_EQ(device.keyboard.get(), &kb) << "closing does nothing";
}

TEST_F(Offline, LightingValuesComeFromTheDefinition)
{
    {
        Keyboard &kb = open(small_definition("qmk_backlight_rgblight"));
        EXPECT_TRUE(kb.lighting_qmk_rgblight);
        EXPECT_TRUE(kb.lighting_qmk_backlight);
        EXPECT_FALSE(kb.lighting_noltrgb);
        EXPECT_EQ(kb.image().underglow_brightness, 128);
        EXPECT_EQ(kb.image().underglow_effect, 1);
        EXPECT_EQ(kb.image().underglow_effect_speed, 5);
        EXPECT_EQ(kb.image().underglow_color, std::make_pair(32, 64));
        EXPECT_EQ(kb.image().backlight_brightness, 42);
        EXPECT_EQ(kb.image().backlight_effect, 0);
        EXPECT_EQ(kb.rgb_version, -1);
        EXPECT_EQ(kb.image().rgb_mode, -1);
    }
    {
        Keyboard &kb = open(small_definition("noltrgb"));
        EXPECT_FALSE(kb.lighting_qmk_rgblight || kb.lighting_qmk_backlight);
        EXPECT_TRUE(kb.lighting_noltrgb);
        EXPECT_EQ(kb.rgb_version, 1);
        EXPECT_EQ(kb.rgb_maximum_brightness, 128);
        EXPECT_EQ(kb.rgb_supported_effects, (std::set<int>{0, 1, 2, 3}));
        EXPECT_EQ(kb.image().rgb_mode, 2);
        EXPECT_EQ(kb.image().rgb_speed, 90);
        EXPECT_EQ(kb.image().rgb_hsv, std::make_tuple(16, 32, 64));
        EXPECT_EQ(kb.image().underglow_brightness, -1);
        EXPECT_EQ(kb.image().backlight_brightness, -1);
    }
    {
        Keyboard &kb = open(small_definition("qmk_rgblight"));
        EXPECT_TRUE(kb.lighting_qmk_rgblight);
        EXPECT_FALSE(kb.lighting_qmk_backlight);
        EXPECT_EQ(kb.image().backlight_brightness, -1);
        EXPECT_EQ(kb.exchange_count, 0u);
    }
}
