// The Edit menu's names of steps in Chinese: every kind of edit has its entry,
// and the values go in after the lookup.
#include "core/protocol/edit_history.h"
#include "core/protocol/keyboard_comm.h"
#include "gui/i18n.h"
#include "gui/i18n_dict.h"
#include "gui/temp_settings.h"
#include "gui/undo_text.h"

#include <gtest/gtest.h>

using namespace nolt;

namespace
{

TEST(StepText, EveryKindOfEditIsNamedInChinese)
{
    clear_settings();
    set_language("zh");
    Keyboard kb(nullptr);
    kb.macro_count = 4;
    Bytes two_macros{'a', 0, 'b', 0, 0, 0};
    std::vector<EditPair> pairs = {
        {KeyEdit{1, 0, 3, "KC_A"}, KeyEdit{1, 0, 3, "KC_B"}},
        {EncoderEdit{0, 1, 0, "KC_VOLU"}, EncoderEdit{0, 1, 0, "KC_NO"}},
        {EncoderEdit{0, 1, 1, "KC_VOLD"}, EncoderEdit{0, 1, 1, "KC_NO"}},
        {LayoutOptionsEdit{1}, LayoutOptionsEdit{0}},
        {MacroBufferEdit{two_macros}, MacroBufferEdit{{'a', 0, 0, 0, 0}}},
        {MacroBufferEdit{two_macros}, MacroBufferEdit{{0, 0, 0, 0}}},
        {MacroBufferEdit{two_macros}, MacroBufferEdit{two_macros}},
        {TapDanceEdit{2, {}}, TapDanceEdit{2, {}}},
        {ComboEdit{2, {}}, ComboEdit{2, {}}},
        {KeyOverrideEdit{2, {}}, KeyOverrideEdit{2, {}}},
        {AltRepeatKeyEdit{2, {}}, AltRepeatKeyEdit{2, {}}},
        {SettingsEdit{}, SettingsEdit{}},
        {SettingsResetEdit{}, SettingsEdit{}},
    };
    for (int v = 0; v <= static_cast<int>(LightingValue::RgbColor); ++v)
        pairs.push_back(
            {LightingEdit{static_cast<LightingValue>(v)}, LightingEdit{static_cast<LightingValue>(v)}});
    const auto dict = i18n_dict();
    for (const EditPair &pair : pairs) {
        const StepText text = describe_edit(kb, pair);
        SCOPED_TRACE(text.english());
        EXPECT_TRUE(dict.contains(QString::fromStdString(text.templ)));
    }
    for (const char *templ : {"Restore of a layout file", "Restore of layout file {}", "{} changes"})
        EXPECT_TRUE(dict.contains(QString::fromUtf8(templ))) << templ;

    struct Case {
        StepText text;
        const char *zh;
    };
    const Case cases[] = {
        {describe_edit(kb, pairs[0]), "第 1 层 0,3 键：KC_B → KC_A"},
        {describe_edit(kb, pairs[4]), "宏 M1"},
        {describe_edit(kb, pairs[5]), "宏 M0, M1"},
        {{"Restore of layout file {}", {"x.nlt"}}, "恢复布局文件 x.nlt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(step_text(c.text).toStdString(), c.zh);
    set_language("en");
    EXPECT_EQ(step_text(describe_edit(kb, pairs[0])).toStdString(), "layer 1, key 0,3: KC_B → KC_A");
    clear_settings();
}

} // namespace
