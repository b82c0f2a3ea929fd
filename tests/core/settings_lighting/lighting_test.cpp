// Lighting: detection from the definition, the NoltRGB version and effects
// reads, the order and form of the set commands, and the offline keyboard.
#include "sim_keyboard.h"

#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/protocol/dummy_keyboard.h"
#include "core/protocol/lighting.h"

#include <gmock/gmock.h>

using namespace nolt;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{

// The two keyboards of the gallery's lighting scenario.
Json lighting_devices(const Json &glow = Json::object(), const Json &prism = Json::object())
{
    Json g = {{"type", "keyboard"},
              {"definition", "../defs/lumo65_glow.json"},
              {"locked", false},
              {"lighting_state",
               {{"backlight_brightness", 200},
                {"backlight_effect", 1},
                {"rgblight_brightness", 150},
                {"rgblight_effect", 6},
                {"rgblight_speed", 64},
                {"rgblight_hue", 20},
                {"rgblight_sat", 240}}}};
    Json p = {{"type", "keyboard"},
              {"definition", "../defs/lumo65_prism.json"},
              {"locked", false},
              {"noltrgb_max_brightness", 180},
              {"noltrgb_supported_effects", {1, 2, 3, 6, 13, 24, 44, 45, 300}},
              {"lighting_state",
               {{"rgb_mode", 24}, {"rgb_speed", 90}, {"rgb_hue", 200}, {"rgb_sat", 255}, {"rgb_val", 150}}}};
    if (!glow.empty())
        g.merge_patch(glow);
    if (!prism.empty())
        p.merge_patch(prism);
    return Json::array({g, p});
}

TEST(LightingTables, EffectIdsAreTheirPositions)
{
    ASSERT_EQ(QMK_RGBLIGHT_EFFECTS.size(), 37u);
    ASSERT_EQ(NOLTRGB_EFFECTS.size(), 45u);
    for (size_t i = 0; i < QMK_RGBLIGHT_EFFECTS.size(); ++i)
        EXPECT_EQ(QMK_RGBLIGHT_EFFECTS[i].idx, static_cast<int>(i));
    for (size_t i = 0; i < NOLTRGB_EFFECTS.size(); ++i)
        EXPECT_EQ(NOLTRGB_EFFECTS[i].idx, static_cast<int>(i));
    EXPECT_FALSE(QMK_RGBLIGHT_EFFECTS[0].color_picker);
    EXPECT_TRUE(QMK_RGBLIGHT_EFFECTS[1].color_picker);
    EXPECT_FALSE(QMK_RGBLIGHT_EFFECTS[14].color_picker);
    EXPECT_TRUE(QMK_RGBLIGHT_EFFECTS[15].color_picker);
    EXPECT_STREQ(NOLTRGB_EFFECTS[44].name, "Pixel Fractal");
}

TEST(LightingTables, DefinitionValueDeclaresTheSystems)
{
    struct Case {
        const char *value;
        bool underglow, backlight, noltrgb;
    };
    const Case cases[] = {
        {"qmk_rgblight", true, false, false},          {"qmk_backlight", false, true, false},
        {"qmk_backlight_rgblight", true, true, false}, {"noltrgb", false, false, true},
        {"QMK_RGBLIGHT", false, false, false},         {"", false, false, false}};
    for (const Case &c : cases) {
        ProtocolLighting l;
        l.lighting_noltrgb = true; // every call sets all three
        l.set_lighting_systems(c.value);
        EXPECT_EQ(l.lighting_qmk_rgblight, c.underglow) << c.value;
        EXPECT_EQ(l.lighting_qmk_backlight, c.backlight) << c.value;
        EXPECT_EQ(l.lighting_noltrgb, c.noltrgb) << c.value;
    }
}

using LightingSim = SimKeyboardTest;

TEST_F(LightingSim, UnderglowAndBacklightAreReadAtLoad)
{
    Keyboard &k = open(lighting_devices(), 0);
    k.reload();
    EXPECT_TRUE(k.lighting_qmk_rgblight);
    EXPECT_TRUE(k.lighting_qmk_backlight);
    EXPECT_FALSE(k.lighting_noltrgb);
    EXPECT_EQ(k.image().underglow_brightness, 150);
    EXPECT_EQ(k.image().underglow_effect, 6);
    EXPECT_EQ(k.image().underglow_effect_speed, 64);
    EXPECT_EQ(k.image().underglow_color, std::make_pair(20, 240));
    EXPECT_EQ(k.image().backlight_brightness, 170); // three backlight levels
    EXPECT_EQ(k.image().backlight_effect, 1);
    EXPECT_EQ(count({CMD_VIA_LIGHTING_GET_VALUE, NOLTRGB_GET_INFO}), 0u);
}

TEST_F(LightingSim, NoltRGBStateAndSupportedEffects)
{
    Keyboard &k = open(lighting_devices(), 1);
    k.reload();
    EXPECT_EQ(k.rgb_version, 1);
    EXPECT_EQ(k.rgb_maximum_brightness, 180);
    EXPECT_EQ(k.rgb_supported_effects, (std::set<int>{0, 1, 2, 3, 6, 13, 24, 44, 45, 300}));
    EXPECT_EQ(k.image().rgb_mode, 24);
    EXPECT_EQ(k.image().rgb_speed, 90);
    EXPECT_EQ(k.image().rgb_hsv, std::make_tuple(200, 255, 150));
    // Nine ids fit one page; the supported-effects read has one attempt.
    EXPECT_EQ(count({CMD_VIA_LIGHTING_GET_VALUE, NOLTRGB_GET_SUPPORTED}), 1u);
}

TEST_F(LightingSim, ThreeEffectsThenTheEndMarkerTakeOneRead)
{
    Keyboard &k = open(lighting_devices(Json::object(), {{"noltrgb_supported_effects", {1, 2, 3}}}), 1);
    k.reload();
    EXPECT_EQ(k.rgb_supported_effects, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(count({CMD_VIA_LIGHTING_GET_VALUE, NOLTRGB_GET_SUPPORTED}), 1u);
    EXPECT_EQ(count({CMD_VIA_LIGHTING_GET_VALUE, NOLTRGB_GET_SUPPORTED, 0, 0}), 1u);
}

TEST_F(LightingSim, EffectsReadWithoutEndMarkerIsGivenUpWithAWarning)
{
    std::vector<std::string> warnings;
    log::set_sink([&](log::Level l, const std::string &m) {
        if (l == log::Level::Warning)
            warnings.push_back(m);
    });
    Keyboard &k =
        open(lighting_devices(Json::object(), {{"faults", {{"noltrgb_supported_endless", true}}}}), 1);
    k.reload();
    log::set_sink({});
    EXPECT_EQ(count({CMD_VIA_LIGHTING_GET_VALUE, NOLTRGB_GET_SUPPORTED}),
              static_cast<size_t>(NOLTRGB_MAX_SUPPORTED_PAGES));
    EXPECT_EQ(k.rgb_supported_effects.size(), 10u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("did not end its list of RGB effects"));
}

TEST_F(LightingSim, VersionTwoStopsTheLoad)
{
    Keyboard &k = open(lighting_devices(Json::object(), {{"noltrgb_version", 2}}), 1);
    EXPECT_THAT([&] { k.reload(); },
                ::testing::ThrowsMessage<std::runtime_error>(::testing::StrEq(
                    "Unsupported NoltRGB protocol (2), update your Nolt version to latest")));
    EXPECT_EQ(count({CMD_VIA_LIGHTING_GET_VALUE, NOLTRGB_GET_SUPPORTED}), 0u);
    EXPECT_EQ(count({CMD_VIA_KEYMAP_GET_BUFFER}), 0u);
}

TEST_F(LightingSim, UnderglowColourSendsBrightnessFirst)
{
    Keyboard &k = load(lighting_devices(), 0);
    k.set_qmk_rgblight_color(85, 170, 200);
    EXPECT_THAT(requests(4), ElementsAre(Bytes{0x07, 0x80, 200, 0}, Bytes{0x07, 0x83, 85, 170}));
    EXPECT_EQ(attempts, (std::vector<int>{20, 1}));
    EXPECT_EQ(k.image().underglow_brightness, 200);
    EXPECT_EQ(k.image().underglow_color, std::make_pair(85, 170));

    clear();
    k.set_qmk_rgblight_effect(0);
    k.set_qmk_rgblight_effect_speed(3);
    k.set_qmk_backlight_brightness(255);
    k.set_qmk_backlight_effect(1);
    k.save_rgb();
    EXPECT_THAT(requests(3), ElementsAre(Bytes{0x07, 0x81, 0}, Bytes{0x07, 0x82, 3}, Bytes{0x07, 0x09, 255},
                                         Bytes{0x07, 0x0A, 1}, Bytes{0x09, 0, 0}));
    EXPECT_EQ(attempts, (std::vector<int>{20, 20, 1, 1, 20}));
    // What was saved is what the keyboard powers up with.
    k.reload_rgb();
    EXPECT_EQ(k.image().underglow_effect, 0);
    EXPECT_EQ(k.image().underglow_color, std::make_pair(85, 170));
    EXPECT_THROW(k.set_qmk_rgblight_brightness(256), std::runtime_error);
}

TEST_F(LightingSim, EveryNoltRGBChangeSendsTheWholeModeRecord)
{
    Keyboard &k = load(lighting_devices(), 1);
    k.set_noltrgb_mode(0x0102);
    k.set_noltrgb_speed(7);
    k.set_noltrgb_brightness(99);
    k.set_noltrgb_color(10, 20, 30);
    EXPECT_THAT(requests(8), ElementsAre(Bytes{0x07, 0x41, 0x02, 0x01, 90, 200, 255, 150},
                                         Bytes{0x07, 0x41, 0x02, 0x01, 7, 200, 255, 150},
                                         Bytes{0x07, 0x41, 0x02, 0x01, 7, 200, 255, 99},
                                         Bytes{0x07, 0x41, 0x02, 0x01, 7, 10, 20, 30}));
    EXPECT_EQ(attempts, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(k.image().rgb_hsv, std::make_tuple(10, 20, 30));
}

TEST(OfflineLighting, ChangesStayInMemoryAndSaveStillRefuses)
{
    DummyKeyboard k;
    const Json def = {{"matrix", {{"rows", 1}, {"cols", 1}}},
                      {"lighting", "qmk_backlight_rgblight"},
                      {"layouts", {{"keymap", Json::array({Json::array({"0,0"})})}}}};
    k.reload(&def);
    EXPECT_EQ(k.image().underglow_brightness, 128);
    k.set_qmk_rgblight_color(1, 2, 3);
    k.set_qmk_backlight_brightness(9);
    EXPECT_EQ(k.image().underglow_brightness, 3);
    EXPECT_EQ(k.image().underglow_color, std::make_pair(1, 2));
    EXPECT_EQ(k.image().backlight_brightness, 9);
    EXPECT_THAT([&] { k.save_rgb(); }, ::testing::ThrowsMessage<std::runtime_error>(
                                           ::testing::StrEq("usb_send - should not be called!")));

    DummyKeyboard rgb;
    Json rgb_def = def;
    rgb_def["lighting"] = "noltrgb";
    rgb.reload(&rgb_def);
    rgb.set_noltrgb_color(4, 5, 6);
    rgb.set_noltrgb_mode(3);
    EXPECT_EQ(rgb.image().rgb_hsv, std::make_tuple(4, 5, 6));
    EXPECT_EQ(rgb.image().rgb_mode, 3);
    EXPECT_EQ(rgb.exchange_count, 0u);
}

} // namespace
