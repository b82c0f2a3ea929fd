// The "QMK Settings" tab against the simulated keyboard: pages from the
// schema, change tracking, Save, Undo and Reset, and what goes to the keyboard.
#include "editor_fixture.h"

#include "gui/i18n_dict.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <climits>

using namespace nolt;
using ::testing::ElementsAre;

namespace
{

QStringList tab_titles(const QmkSettings &e)
{
    QStringList out;
    for (int i = 0; i < e.tabs_widget->count(); ++i)
        out << e.tabs_widget->tabText(i);
    return out;
}

template <typename Option> Option *option(QmkSettings &e, const char *title)
{
    for (const auto &o : e.options)
        if (o->field.title == title)
            if (auto *typed = dynamic_cast<Option *>(o.get()))
                return typed;
    ADD_FAILURE() << "no option " << title;
    return nullptr;
}

TEST(ShippedSchema, EveryTabNameAndTitleHasAChineseTranslation)
{
    const auto schema = SettingsSchema::load_file(std::string(NOLT_RESOURCES) + "/" + QMK_SETTINGS_FILE);
    const auto dict = i18n_dict();
    std::vector<std::string> texts;
    for (const SettingsTab &t : schema.tabs) {
        texts.push_back(t.name);
        for (const SettingField &f : t.fields)
            texts.push_back(f.title);
    }
    ASSERT_EQ(texts.size(), 49u);
    for (const std::string &text : texts)
        EXPECT_TRUE(dict.contains(QString::fromStdString(text))) << text;
}

using SettingsEditor = EditorTest;

TEST_F(SettingsEditor, EveryTabWithASupportedSettingGetsAPage)
{
    start("lumo60_knob.json");
    ASSERT_TRUE(settings_editor->valid());
    EXPECT_EQ(tab_titles(*settings_editor), (QStringList{"Magic", "Grave Escape", "Tap-Hold", "Auto Shift",
                                                         "Combo", "One Shot Keys", "Mouse keys"}));
    EXPECT_EQ(settings_editor->options.size(), 42u);
    EXPECT_EQ(option<IntegerOption>(*settings_editor, "Tapping Term")->spinbox->value(), 200);
    EXPECT_FALSE(settings_editor->btn_save->isEnabled());
    EXPECT_FALSE(settings_editor->btn_undo->isEnabled());
}

TEST_F(SettingsEditor, OlderProtocolOffersNoTab)
{
    start("lumo60_knob.json", {{"nolt_protocol", 3}});
    EXPECT_FALSE(settings_editor->valid());
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_QUERY}), 0u);
}

TEST_F(SettingsEditor, SaveSendsEveryShownQsidInItsWidth)
{
    // Tapping term 300 (width 2), one-shot tap toggle, and a qsid the schema lacks.
    start("lumo60_knob.json", {{"settings",
                                {{{"qsid", 7}, {"width", 2}, {"value", 300}},
                                 {{"qsid", 5}, {"value", 5}},
                                 {{"qsid", 300}, {"value", 1}}}}});
    EXPECT_EQ(tab_titles(*settings_editor), (QStringList{"Tap-Hold", "One Shot Keys"}));
    EXPECT_EQ(settings_editor->options.size(), 2u);

    option<IntegerOption>(*settings_editor,
                          "Tapping this number of times holds the key until tapped once again")
        ->spinbox->setValue(4);
    EXPECT_EQ(tab_titles(*settings_editor), (QStringList{"Tap-Hold", "One Shot Keys*"}));
    EXPECT_TRUE(settings_editor->btn_save->isEnabled());
    EXPECT_TRUE(sim->exchanges().empty()); // an edit alone sends nothing

    settings_editor->btn_save->click();
    EXPECT_THAT(requests(6), ElementsAre(Bytes{0xFE, 0x0B, 5, 0, 4, 0}, Bytes{0xFE, 0x0B, 7, 0, 0x2C, 0x01}));
    EXPECT_EQ(tab_titles(*settings_editor), (QStringList{"Tap-Hold", "One Shot Keys"}));
    EXPECT_FALSE(settings_editor->btn_save->isEnabled());
    EXPECT_EQ(kb().image().settings.at(5), 4u);
}

TEST_F(SettingsEditor, BooleanFieldsOfOneQsidMakeItsValue)
{
    // Two flags of qsid 8 at bits 0 and 2; the keyboard also has bits 1 and 4 set.
    auto schema =
        std::make_shared<SettingsSchema>(SettingsSchema::parse(R"({"tabs": [{"name": "Tap-Hold", "fields": [
        {"qsid": 8, "type": "boolean", "bit": 0, "title": "Permissive Hold"},
        {"qsid": 8, "type": "boolean", "bit": 2, "title": "Tapping Force Hold"}]}]})",
                                                               "test schema"));
    set_settings_schema(schema);
    start("lumo60_knob.json", {{"settings", {{{"qsid", 8}, {"value", 0x12}}}}});
    auto *a = option<BooleanOption>(*settings_editor, "Permissive Hold");
    auto *b = option<BooleanOption>(*settings_editor, "Tapping Force Hold");
    EXPECT_FALSE(a->checkbox->isChecked());
    EXPECT_FALSE(b->checkbox->isChecked());
    // The bits no field shows already count as a change.
    EXPECT_EQ(tab_titles(*settings_editor), QStringList{"Tap-Hold*"});

    a->checkbox->setChecked(true);
    b->checkbox->setChecked(true);
    settings_editor->btn_save->click();
    EXPECT_THAT(requests(5), ElementsAre(Bytes{0xFE, 0x0B, 8, 0, 5}));
}

TEST_F(SettingsEditor, UndoReadsTheKeyboardAgain)
{
    start("lumo60_knob.json");
    auto *term = option<IntegerOption>(*settings_editor, "Tapping Term");
    term->spinbox->setValue(250);
    EXPECT_TRUE(tab_titles(*settings_editor).contains("Tap-Hold*"));
    settings_editor->btn_undo->click();
    EXPECT_EQ(option<IntegerOption>(*settings_editor, "Tapping Term")->spinbox->value(), 200);
    EXPECT_FALSE(tab_titles(*settings_editor).join("").contains("*"));
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_SET}), 0u);
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_GET}), 22u);
}

TEST_F(SettingsEditor, ResetAsksFirst)
{
    start("lumo60_knob.json");
    kb().qmk_settings_set(7, 180);
    sim->clear_exchanges();

    answer = false;
    settings_editor->btn_reset->click();
    EXPECT_EQ(questions, QStringList{"Reset all settings to default values?"});
    EXPECT_TRUE(sim->exchanges().empty());

    answer = true;
    settings_editor->btn_reset->click();
    ASSERT_FALSE(sim->exchanges().empty());
    EXPECT_EQ(requests(2).front(), (Bytes{0xFE, 0x0C}));
    EXPECT_EQ(kb().image().settings.at(7), 200u);
    EXPECT_EQ(option<IntegerOption>(*settings_editor, "Tapping Term")->spinbox->value(), 200);
}

TEST_F(SettingsEditor, ASettingThatCouldNotBeReadIsShownDisabledAndNotSaved)
{
    start("lumo60_knob.json", {{"faults", {{"settings_get_failures", {7}}}}});
    auto *term = option<IntegerOption>(*settings_editor, "Tapping Term");
    EXPECT_FALSE(term->spinbox->isEnabled());
    EXPECT_FALSE(term->lbl->isEnabled());
    EXPECT_EQ(term->spinbox->toolTip(), "This setting could not be read from the keyboard");
    EXPECT_FALSE(tab_titles(*settings_editor).join("").contains("*"));

    option<IntegerOption>(*settings_editor, "Quick Tap Term")->spinbox->setValue(120);
    settings_editor->btn_save->click();
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_SET}), 21u);
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_SET, 7, 0}), 0u);
    EXPECT_EQ(kb().image().settings.at(22), 120u);
}

// A value the keyboard holds outside the schema's range is shown as it is,
// counts as unchanged, and "Save" sends it back as it was.
TEST_F(SettingsEditor, AValueOutsideTheUsualRangeIsShownAndSavedAsTheKeyboardHoldsIt)
{
    auto schema =
        std::make_shared<SettingsSchema>(SettingsSchema::parse(R"({"tabs": [{"name": "Tap-Hold", "fields": [
        {"qsid": 5, "type": "integer", "width": 1, "min": 0, "max": 50, "title": "Tap count"},
        {"qsid": 7, "type": "integer", "width": 2, "min": 1, "max": 10000, "title": "Tapping Term"},
        {"qsid": 22, "type": "integer", "width": 2, "min": 0, "max": 10000, "title": "Quick Tap Term"},
        {"qsid": 30, "type": "integer", "width": 4, "min": 0, "max": 1000, "title": "Wide"}]}]})",
                                                               "test schema"));
    set_settings_schema(schema);
    start("lumo60_knob.json", {{"settings",
                                {{{"qsid", 5}, {"value", 200}},
                                 {{"qsid", 7}, {"width", 2}, {"value", 0}},
                                 {{"qsid", 22}, {"width", 2}, {"value", 120}},
                                 {{"qsid", 30}, {"width", 4}, {"value", 0xFFFFFFF0u}}}}});
    struct Shown {
        const char *title;
        int value;
        bool outside;
    } shown[] = {{"Tap count", 200, true},
                 {"Tapping Term", 0, true},
                 {"Quick Tap Term", 120, false},
                 {"Wide", INT_MAX, true}};
    for (const Shown &s : shown) {
        SCOPED_TRACE(s.title);
        auto *o = option<IntegerOption>(*settings_editor, s.title);
        EXPECT_EQ(o->spinbox->value(), s.value);
        EXPECT_EQ(o->outside_range(), s.outside);
        EXPECT_EQ(o->note->isVisibleTo(settings_editor), s.outside);
    }
    EXPECT_EQ(option<IntegerOption>(*settings_editor, "Tap count")->note->text(),
              "outside the usual range (0 to 50)");
    EXPECT_EQ(tab_titles(*settings_editor), QStringList{"Tap-Hold"}) << "nothing changed by loading";
    EXPECT_FALSE(settings_editor->btn_save->isEnabled());
    EXPECT_FALSE(settings_editor->btn_undo->isEnabled());

    // Saved after an edit of another field: the untouched ones as the keyboard holds them.
    option<IntegerOption>(*settings_editor, "Quick Tap Term")->spinbox->setValue(150);
    EXPECT_EQ(tab_titles(*settings_editor), QStringList{"Tap-Hold*"});
    settings_editor->btn_save->click();
    EXPECT_THAT(requests(8),
                ElementsAre(Bytes{0xFE, 0x0B, 5, 0, 200, 0, 0, 0}, Bytes{0xFE, 0x0B, 7, 0, 0, 0, 0, 0},
                            Bytes{0xFE, 0x0B, 22, 0, 150, 0, 0, 0},
                            Bytes{0xFE, 0x0B, 30, 0, 0xF0, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(tab_titles(*settings_editor), QStringList{"Tap-Hold"});

    // Moved into the range by the user: the note goes, the new value is saved.
    auto *term = option<IntegerOption>(*settings_editor, "Tapping Term");
    term->spinbox->setValue(180);
    EXPECT_FALSE(term->note->isVisibleTo(settings_editor));
    sim->clear_exchanges();
    settings_editor->btn_save->click();
    EXPECT_EQ(count({0xFE, 0x0B, 7, 0, 180, 0}), 1u);
}

TEST_F(SettingsEditor, ChineseTitles)
{
    set_language("zh");
    start("lumo60_knob.json");
    EXPECT_EQ(settings_editor->tabs_widget->tabText(0), QString::fromUtf8("魔法键"));
    EXPECT_EQ(option<IntegerOption>(*settings_editor, "Tapping Term")->lbl->text(),
              QString::fromUtf8("点按时限"));
    EXPECT_EQ(settings_editor->btn_save->text(), QString::fromUtf8("保存"));
}

} // namespace
