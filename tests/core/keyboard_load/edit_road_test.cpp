// Keycodes are named as the keyboard reads them back (KC_A, not an alias), so
// that the image after a write equals a fresh load.
// Every kind of edit applied to a simulated keyboard and then undone by the
// edit apply() returned: the keyboard, read afresh, holds the change and then
// exactly what it held before; listeners hear of each change once.
#include "core/clock.h"
#include "core/protocol/edit.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/settings.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace nolt;

namespace
{

struct EditCase {
    const char *name;
    // The edit to apply, made from the keyboard as loaded (so it changes something).
    std::function<Edit(Keyboard &)> make;
    // Run before the edit, to give it something to change.
    std::function<void(Keyboard &)> prepare = nullptr;
};

class EditRoad : public test::SimFixture
{
  protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        set_settings_schema(std::make_shared<SettingsSchema>(
            SettingsSchema::load_file(std::string(NOLT_RESOURCES) + "/qmk_settings.json")));
    }
    void TearDown() override
    {
        set_settings_schema(nullptr);
        SimFixture::TearDown();
    }

    void start(const std::string &definition)
    {
        const Json device = {{"type", "keyboard"},      {"definition", "../defs/" + definition},
                             {"locked", true},          {"unlock_counter", 2},
                             {"tap_dance_count", 2},    {"combo_count", 2},
                             {"key_override_count", 2}, {"alt_repeat_key_count", 2}};
        open_scenario({{"devices", Json::array({device})}}, std::string(NOLT_FIXTURES) + "/scenarios");
        kb = std::make_unique<Keyboard>(handle.get());
        kb->reload();
    }

    // What a new load of the keyboard reads.
    KeyboardImage fresh_image()
    {
        Keyboard again(handle.get());
        again.reload();
        return again.image();
    }

    // As a caller must: the unlock first where the edit needs it.
    Edit apply(const Edit &edit)
    {
        if (kb->needs_unlock(edit))
            test::hold_unlock_keys(*kb);
        return kb->apply(edit);
    }

    void run(const std::vector<EditCase> &cases)
    {
        std::vector<Edit> heard;
        const int id = kb->add_edit_listener([&](const Edit &e) { heard.push_back(e); });
        for (const EditCase &c : cases) {
            SCOPED_TRACE(c.name);
            if (c.prepare)
                c.prepare(*kb);
            heard.clear();
            const KeyboardImage before = kb->image();
            const Edit edit = c.make(*kb);
            const Edit inverse = apply(edit);
            EXPECT_NE(kb->image(), before) << "the edit changed nothing";
            EXPECT_EQ(fresh_image(), kb->image()) << "the keyboard does not hold what the image says";
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_TRUE(heard[0] == edit);

            apply(inverse);
            EXPECT_EQ(kb->image(), before);
            EXPECT_EQ(fresh_image(), before) << "the inverse did not put the keyboard back";
            EXPECT_EQ(heard.size(), 2u);
        }
        kb->remove_edit_listener(id);
        apply(KeyEdit{0, std::get<1>(kb->image().layout.begin()->first),
                      std::get<2>(kb->image().layout.begin()->first), "KC_Z"});
        EXPECT_EQ(heard.size(), 2u) << "a removed listener was called";
    }

    // A key position of layer `layer` and a keycode other than the one it holds.
    static KeyEdit other_key(const Keyboard &k, int layer, const std::string &code)
    {
        for (const auto &[pos, held] : k.image().layout)
            if (std::get<0>(pos) == layer && held != code)
                return KeyEdit{layer, std::get<1>(pos), std::get<2>(pos), code};
        throw std::runtime_error("no key to change");
    }

    std::unique_ptr<Keyboard> kb;
    clock::ScopedSleeper sleeper{[](int) {}};
};

TEST_F(EditRoad, EveryKindOfEditAndItsInversePutTheKeyboardBack)
{
    start("lumo60_knob.json");
    ASSERT_FALSE(kb->image().encoder_layout.empty());
    ASSERT_GE(kb->image().layout_options, 0);
    ASSERT_FALSE(kb->image().settings.empty());
    const std::vector<EditCase> cases = {
        {"key", [](Keyboard &k) -> Edit { return other_key(k, 1, "KC_B"); }},
        {"bootloader key (needs the unlock)", [](Keyboard &k) -> Edit { return other_key(k, 0, "QK_BOOT"); }},
        {"encoder",
         [](Keyboard &k) -> Edit {
             const auto &[pos, code] = *k.image().encoder_layout.begin();
             return EncoderEdit{std::get<0>(pos), std::get<1>(pos), std::get<2>(pos),
                                code == "KC_VOLU" ? "KC_VOLD" : "KC_VOLU"};
         }},
        {"layout options",
         [](Keyboard &k) -> Edit {
             const auto word = static_cast<uint32_t>(k.image().layout_options);
             return LayoutOptionsEdit{word ^ 1u};
         }},
        {"macro buffer",
         [](Keyboard &k) -> Edit {
             std::vector<MacroActions> macros(static_cast<size_t>(k.macro_count));
             macros[0] = {std::make_shared<ActionText>("hello")};
             macros[1] = {std::make_shared<ActionTap>(std::vector<std::string>{"KC_A", "KC_B"})};
             return MacroBufferEdit{k.macros_serialize(macros)};
         }},
        {"tap dance",
         [](Keyboard &k) -> Edit {
             TapDanceEntry e = k.tap_dance_get(1);
             e.on_tap = "KC_C";
             e.on_hold = "QK_BOOT";
             e.tapping_term = 321;
             return TapDanceEdit{1, e};
         }},
        {"combo",
         [](Keyboard &k) -> Edit {
             ComboEntry e = k.combo_get(0);
             e.keys = {"KC_J", "KC_K", "KC_NO", "KC_NO"};
             e.output = "KC_L";
             return ComboEdit{0, e};
         }},
        {"key override",
         [](Keyboard &) -> Edit {
             return KeyOverrideEdit{1, KeyOverrideEntry("KC_M", "KC_N", 0xFFFF, 0x02, 0, 0x02, 0x80)};
         }},
        {"alt repeat key",
         [](Keyboard &) -> Edit {
             return AltRepeatKeyEdit{0, AltRepeatKeyEntry("KC_O", "KC_P", 0, 0x08)};
         }},
        {"settings",
         [](Keyboard &k) -> Edit {
             auto it = k.image().settings.begin();
             auto next = std::next(it);
             return SettingsEdit{
                 {{it->first, it->second == 0 ? 1u : 0u}, {next->first, next->second == 1 ? 0u : 1u}}};
         }},
        {"settings reset", [](Keyboard &) -> Edit { return SettingsResetEdit{}; },
         [](Keyboard &k) {
             const auto &[qsid, value] = *k.image().settings.begin();
             k.qmk_settings_set(qsid, value == 0 ? 1 : 0);
         }},
        {"RGB effect",
         [](Keyboard &k) -> Edit {
             return LightingEdit{LightingValue::RgbMode, k.image().rgb_mode == 1 ? 2 : 1};
         }},
        {"RGB speed",
         [](Keyboard &k) -> Edit {
             return LightingEdit{LightingValue::RgbSpeed, k.image().rgb_speed == 10 ? 20 : 10};
         }},
        {"RGB brightness",
         [](Keyboard &k) -> Edit {
             return LightingEdit{LightingValue::RgbBrightness,
                                 std::get<2>(k.image().rgb_hsv) == 30 ? 40 : 30};
         }},
        {"RGB colour",
         [](Keyboard &k) -> Edit {
             return LightingEdit{LightingValue::RgbColor, std::get<0>(k.image().rgb_hsv) == 100 ? 90 : 100,
                                 200, 50};
         }},
    };
    run(cases);
}

TEST_F(EditRoad, UnderglowAndBacklightEditsAndTheirInversesPutTheKeyboardBack)
{
    start("lumo65_glow.json");
    auto toggle = [](int held, int a, int b) { return held == a ? b : a; };
    const std::vector<EditCase> cases = {
        {"underglow brightness",
         [&](Keyboard &k) -> Edit {
             return LightingEdit{LightingValue::UnderglowBrightness,
                                 toggle(k.image().underglow_brightness, 10, 20)};
         }},
        {"underglow effect",
         [&](Keyboard &k) -> Edit {
             return LightingEdit{LightingValue::UnderglowEffect, toggle(k.image().underglow_effect, 1, 2)};
         }},
        {"underglow speed",
         [&](Keyboard &k) -> Edit {
             return LightingEdit{LightingValue::UnderglowEffectSpeed,
                                 toggle(k.image().underglow_effect_speed, 1, 2)};
         }},
        {"underglow colour",
         [&](Keyboard &k) -> Edit {
             return LightingEdit{LightingValue::UnderglowColor,
                                 toggle(k.image().underglow_color.first, 30, 60), 128,
                                 toggle(k.image().underglow_brightness, 70, 80)};
         }},
        {"backlight brightness",
         [&](Keyboard &k) -> Edit {
             return LightingEdit{LightingValue::BacklightBrightness,
                                 toggle(k.image().backlight_brightness, 85, 170)};
         }},
        {"backlight breathing",
         [&](Keyboard &k) -> Edit {
             return LightingEdit{LightingValue::BacklightEffect, toggle(k.image().backlight_effect, 0, 1)};
         }},
    };
    run(cases);
}

} // namespace
