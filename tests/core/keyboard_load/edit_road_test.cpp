// Keycodes are named as the keyboard reads them back (KC_A, not an alias), so
// that the image after a write equals a fresh load.
// Every kind of edit applied to a simulated keyboard and then undone by the
// edit apply() returned: the keyboard, read afresh, holds the change and then
// exactly what it held before; listeners hear of each change once.
#include "core/clock.h"
#include "core/protocol/edit.h"
#include "core/protocol/edit_history.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_file.h"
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
        const int id = kb->add_edit_listener(
            [&](const Edit &e, const Edit &, uint64_t, const StepText &) { heard.push_back(e); });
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

    // Each change through the undo history: undone, the keyboard read afresh
    // holds what it held before; redone, what the change made. At the end
    // every step is undone and the keyboard holds what it held when loaded.
    void run_history(const std::vector<EditCase> &cases)
    {
        EditHistory history(kb);
        const KeyboardImage loaded = kb->image();
        for (const EditCase &c : cases) {
            SCOPED_TRACE(c.name);
            if (c.prepare)
                c.prepare(*kb);
            const size_t steps = history.undo_count();
            const KeyboardImage before = kb->image();
            apply(c.make(*kb));
            const KeyboardImage after = kb->image();
            ASSERT_EQ(history.undo_count(), steps + 1);

            StepOutcome out = history.undo(unlocking());
            EXPECT_TRUE(out.complete());
            EXPECT_EQ(out.went.size(), 1u);
            EXPECT_EQ(kb->image(), before);
            EXPECT_EQ(fresh_image(), before) << "the undo did not put the keyboard back";
            EXPECT_EQ(history.undo_count(), steps);

            out = history.redo(unlocking());
            EXPECT_TRUE(out.complete());
            EXPECT_EQ(kb->image(), after);
            EXPECT_EQ(fresh_image(), after) << "the redo did not make the change again";
            EXPECT_EQ(history.undo_count(), steps + 1);
            EXPECT_FALSE(history.can_redo());
        }
        while (history.can_undo())
            ASSERT_TRUE(history.undo(unlocking()).complete());
        EXPECT_EQ(fresh_image(), loaded);
        EXPECT_EQ(kb->image(), loaded);
    }

    // The way the window applies: the unlock first where the edit needs it.
    static EditHistory::Applier unlocking()
    {
        return [](Keyboard &k, const Edit &e) {
            if (k.needs_unlock(e))
                test::hold_unlock_keys(k);
            return k.apply(e);
        };
    }

    // A key position of layer `layer` and a keycode other than the one it holds.
    static KeyEdit other_key(const Keyboard &k, int layer, const std::string &code)
    {
        for (const auto &[pos, held] : k.image().layout)
            if (std::get<0>(pos) == layer && held != code)
                return KeyEdit{layer, std::get<1>(pos), std::get<2>(pos), code};
        throw std::runtime_error("no key to change");
    }

    // An edit of every kind that changes something on lumo60_knob.
    static std::vector<EditCase> keyboard_cases()
    {
        return {
            {"key", [](Keyboard &k) -> Edit { return other_key(k, 1, "KC_B"); }},
            {"bootloader key (needs the unlock)",
             [](Keyboard &k) -> Edit { return other_key(k, 0, "QK_BOOT"); }},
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
                 return LightingEdit{LightingValue::RgbColor,
                                     std::get<0>(k.image().rgb_hsv) == 100 ? 90 : 100, 200, 50};
             }},
        };
    }

    // The lighting edits of lumo65_glow.
    static std::vector<EditCase> lighting_cases()
    {
        auto toggle = [](int held, int a, int b) { return held == a ? b : a; };
        return {
            {"underglow brightness",
             [toggle](Keyboard &k) -> Edit {
                 return LightingEdit{LightingValue::UnderglowBrightness,
                                     toggle(k.image().underglow_brightness, 10, 20)};
             }},
            {"underglow effect",
             [toggle](Keyboard &k) -> Edit {
                 return LightingEdit{LightingValue::UnderglowEffect,
                                     toggle(k.image().underglow_effect, 1, 2)};
             }},
            {"underglow speed",
             [toggle](Keyboard &k) -> Edit {
                 return LightingEdit{LightingValue::UnderglowEffectSpeed,
                                     toggle(k.image().underglow_effect_speed, 1, 2)};
             }},
            {"underglow colour",
             [toggle](Keyboard &k) -> Edit {
                 return LightingEdit{LightingValue::UnderglowColor,
                                     toggle(k.image().underglow_color.first, 30, 60), 128,
                                     toggle(k.image().underglow_brightness, 70, 80)};
             }},
            {"backlight brightness",
             [toggle](Keyboard &k) -> Edit {
                 return LightingEdit{LightingValue::BacklightBrightness,
                                     toggle(k.image().backlight_brightness, 85, 170)};
             }},
            {"backlight breathing",
             [toggle](Keyboard &k) -> Edit {
                 return LightingEdit{LightingValue::BacklightEffect,
                                     toggle(k.image().backlight_effect, 0, 1)};
             }},
        };
    }

    std::shared_ptr<Keyboard> kb;
    clock::ScopedSleeper sleeper{[](int) {}};
};

TEST_F(EditRoad, EveryKindOfEditAndItsInversePutTheKeyboardBack)
{
    start("lumo60_knob.json");
    ASSERT_FALSE(kb->image().encoder_layout.empty());
    ASSERT_GE(kb->image().layout_options, 0);
    ASSERT_FALSE(kb->image().settings.empty());
    run(keyboard_cases());
}

TEST_F(EditRoad, UnderglowAndBacklightEditsAndTheirInversesPutTheKeyboardBack)
{
    start("lumo65_glow.json");
    run(lighting_cases());
}

TEST_F(EditRoad, EveryKindOfChangeIsUndoneAndRedoneThroughTheHistory)
{
    start("lumo60_knob.json");
    run_history(keyboard_cases());
}

TEST_F(EditRoad, LightingChangesAreUndoneAndRedoneThroughTheHistory)
{
    start("lumo65_glow.json");
    run_history(lighting_cases());
}

// What the Edit menu calls each step.
TEST_F(EditRoad, StepsAreNamedByWhatTheyChanged)
{
    start("lumo60_knob.json");
    EditHistory history(kb);
    const auto unlocked = unlocking();
    const KeyEdit key = other_key(*kb, 1, "KC_B");
    const std::string held = kb->image().layout.at({1, key.row, key.col});
    std::vector<MacroActions> macros(static_cast<size_t>(kb->macro_count));
    macros[2] = {std::make_shared<ActionText>("hi")};
    TapDanceEntry td = kb->tap_dance_get(1);
    td.on_tap = "KC_C";
    const auto qsid = kb->image().settings.begin()->first;
    const uint32_t setting = kb->image().settings.begin()->second;

    struct Named {
        Edit edit;
        std::string text;
    };
    const std::vector<Named> cases = {
        {key,
         "layer 1, key " + std::to_string(key.row) + "," + std::to_string(key.col) + ": " + held + " → KC_B"},
        {MacroBufferEdit{kb->macros_serialize(macros)}, "Macro M2"},
        {TapDanceEdit{1, td}, "Tap dance 1"},
        {SettingsEdit{{{qsid, setting == 0 ? 1u : 0u}}}, "QMK settings"},
        {SettingsResetEdit{}, "QMK settings reset"},
    };
    for (const Named &c : cases) {
        unlocked(*kb, c.edit);
        ASSERT_TRUE(history.can_undo());
        EXPECT_EQ(history.next_undo().text.english(), c.text);
    }
}

// A whole restore is one step; a slider drag within one step is undone to
// where it started and redone to where it ended, in one write each.
TEST_F(EditRoad, AStepOfManyEditsGoesBackAsOne)
{
    start("lumo60_knob.json");
    EditHistory history(kb);
    const KeyboardImage loaded = kb->image();
    Json doc = Json::parse(kb->save_layout());
    for (auto &layer : doc["layout"])
        for (auto &row : layer)
            for (auto &code : row)
                if (code.is_string() && code != "QK_BOOT")
                    code = "KC_X";
    test::hold_unlock_keys(*kb);
    const RestoreReport report = restore_layout_document(*kb, doc);
    ASSERT_GT(report.keys, 10u);
    ASSERT_EQ(history.undo_count(), 1u);
    EXPECT_EQ(history.next_undo().text.english(), "Restore of a layout file");
    const KeyboardImage restored = kb->image();
    ASSERT_TRUE(history.undo(unlocking()).complete());
    EXPECT_EQ(fresh_image(), loaded);
    ASSERT_TRUE(history.redo(unlocking()).complete());
    EXPECT_EQ(fresh_image(), restored);
    ASSERT_TRUE(history.undo(unlocking()).complete());

    {
        Keyboard::Step drag(*kb, {});
        for (int v = 1; v <= 5; ++v)
            kb->apply(LightingEdit{LightingValue::RgbBrightness, v * 10});
    }
    ASSERT_EQ(history.undo_count(), 1u);
    EXPECT_EQ(history.next_undo().text.english(), "Lighting: RGB brightness");
    ASSERT_EQ(history.next_undo().parts.size(), 1u) << "a drag is one write to undo";
    ASSERT_TRUE(history.undo().complete());
    EXPECT_EQ(std::get<2>(fresh_image().rgb_hsv), std::get<2>(loaded.rgb_hsv));
    ASSERT_TRUE(history.redo().complete());
    EXPECT_EQ(std::get<2>(fresh_image().rgb_hsv), 50);
}

// A failed undo changes nothing in the history and leaves the image as the
// keyboard holds it; one that fails part way keeps what is left to undo and
// offers what went back to redo.
TEST_F(EditRoad, AFailedUndoKeepsTheHistoryTrueToTheKeyboard)
{
    start("lumo60_knob.json");
    EditHistory history(kb);
    const KeyEdit first = other_key(*kb, 1, "KC_B");
    kb->apply(first);
    const KeyboardImage changed = kb->image();

    sim::Faults faults;
    faults.drop_replies = 1000;
    sim->set_faults(0, faults);
    StepOutcome out = history.undo();
    EXPECT_FALSE(out.complete());
    EXPECT_TRUE(out.went.empty());
    EXPECT_EQ(history.undo_count(), 1u);
    EXPECT_FALSE(history.can_redo());
    sim->set_faults(0, sim::Faults{});
    EXPECT_EQ(kb->image(), changed);
    EXPECT_EQ(fresh_image(), changed);

    // Three keys in one step; the second undo write fails.
    const KeyboardImage before = kb->image();
    {
        Keyboard::Step step(*kb, {"three keys", {}});
        for (const auto &[pos, held] : before.layout) {
            if (std::get<0>(pos) != 2)
                continue;
            kb->apply(KeyEdit{2, std::get<1>(pos), std::get<2>(pos), held == "KC_Q" ? "KC_W" : "KC_Q"});
            if (history.next_undo().parts.size() == 3)
                break;
        }
    }
    ASSERT_EQ(history.next_undo().parts.size(), 3u);
    int calls = 0;
    out = history.undo([&](Keyboard &k, const Edit &e) {
        if (++calls == 2)
            throw std::runtime_error("no reply");
        return k.apply(e);
    });
    EXPECT_FALSE(out.complete());
    EXPECT_EQ(out.parts, 3u);
    ASSERT_EQ(out.went.size(), 1u);
    EXPECT_EQ(history.next_undo().parts.size(), 2u) << "what is left to undo";
    ASSERT_TRUE(history.can_redo());
    EXPECT_EQ(history.next_redo().parts.size(), 1u) << "what went back";
    EXPECT_EQ(fresh_image(), kb->image());
    ASSERT_TRUE(history.undo().complete());
    EXPECT_EQ(fresh_image(), before);
    ASSERT_TRUE(history.undo().complete());
    EXPECT_EQ(fresh_image(), kb->image());
    EXPECT_FALSE(history.can_undo());
}

// The oldest steps go beyond the depth; a new change takes away what was undone.
TEST_F(EditRoad, TheHistoryKeepsItsDepthAndDropsRedoOnANewChange)
{
    start("lumo60_knob.json");
    EditHistory history(kb, 3);
    const char *codes[] = {"KC_1", "KC_2", "KC_3", "KC_4", "KC_5"};
    for (const char *code : codes)
        kb->apply(other_key(*kb, 1, code));
    EXPECT_EQ(history.undo_count(), 3u);
    history.undo();
    EXPECT_TRUE(history.can_redo());
    kb->apply(other_key(*kb, 2, "KC_6"));
    EXPECT_FALSE(history.can_redo());
    EXPECT_EQ(history.undo_count(), 3u);
}

} // namespace
