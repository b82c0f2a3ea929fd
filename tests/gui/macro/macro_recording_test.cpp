// Recording into a page: the optimiser's passes, and the whole flow from the
// recorder's keys to action lines (append, replace, failures).
#include "macro_fixture.h"

#include "gui/macro/macro_key.h"

#include <QAction>
#include <QTabBar>

using namespace nolt;

namespace
{

// "+h" is a press of the key whose recorder alias is "h", "-h" its release.
KeyList keys_of(const std::vector<std::string> &events)
{
    KeyList out;
    for (const std::string &e : events) {
        const KeycodePtr k = Keycode::find_by_recorder_alias(e.substr(1));
        EXPECT_TRUE(k) << e;
        if (e[0] == '+')
            out.push_back(std::make_shared<KeyDown>(k));
        else
            out.push_back(std::make_shared<KeyUp>(k));
    }
    return out;
}

std::vector<std::string> reprs(const KeyList &keys)
{
    std::vector<std::string> out;
    for (const auto &k : keys)
        out.push_back(k->repr());
    return out;
}

class Optimizer : public ::testing::Test
{
  protected:
    void SetUp() override { reset_keycodes(); }
    void TearDown() override { reset_keycodes(); }
};

} // namespace

TEST_F(Optimizer, ThreePassesCondenseKeysIntoTapsAndTexts)
{
    struct Case {
        const char *name;
        std::vector<std::string> events;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"auto-repeat", {"+h", "+h", "+h", "-h"}, {"Tap(KC_H)"}},
        {"hi", {"+h", "+h", "-h", "+i", "-i"}, {"String(hi)"}},
        {"one letter stays a tap", {"+a", "-a"}, {"Tap(KC_A)"}},
        {"shift around a letter",
         {"+shift", "+h", "-h", "-shift"},
         {"Down(KC_LSHIFT)", "Tap(KC_H)", "Up(KC_LSHIFT)"}},
        {"arrows are not printable",
         {"+left", "-left", "+right", "-right"},
         {"Tap(KC_LEFT)", "Tap(KC_RIGHT)"}},
        {"a key inside another", {"+a", "+b", "-b", "-a"}, {"Down(KC_A)", "Tap(KC_B)", "Up(KC_A)"}},
        {"overlapping presses",
         {"+a", "+b", "-a", "-b"},
         {"Down(KC_A)", "Down(KC_B)", "Up(KC_A)", "Up(KC_B)"}},
        {"text, then enter, then text",
         {"+o", "-o", "+k", "-k", "+enter", "-enter", "+1", "-1", "+.", "-."},
         {"String(ok)", "Tap(KC_ENTER)", "String(1.)"}},
        {"a release without its press", {"-a", "-a", "+b", "-b"}, {"Up(KC_A)", "Tap(KC_B)"}},
        {"nothing", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reprs(macro_optimize(keys_of(c.events))), c.want);
    }
}

TEST_F(Optimizer, EachPassOnItsOwn)
{
    const KeyList repeat = keys_of({"+a", "+a", "-a", "-a", "+a"});
    EXPECT_EQ(reprs(remove_repeats(repeat)),
              (std::vector<std::string>{"Down(KC_A)", "Up(KC_A)", "Down(KC_A)"}));
    // The pair is consumed: scanning goes on after it.
    EXPECT_EQ(reprs(replace_with_tap(keys_of({"+a", "-a", "-a"}))),
              (std::vector<std::string>{"Tap(KC_A)", "Up(KC_A)"}));
    EXPECT_EQ(reprs(replace_with_tap(keys_of({"+a", "-b"}))),
              (std::vector<std::string>{"Down(KC_A)", "Up(KC_B)"}));
    // Taps of different keys are not repeats.
    const KeyList taps = replace_with_tap(keys_of({"+x", "-x", "+x", "-x"}));
    EXPECT_EQ(reprs(replace_with_string(taps)), (std::vector<std::string>{"String(xx)"}));
}

class Recording : public MacroEditorSim
{
  protected:
    // Records `events` into page 0 and stops.
    void record(const std::vector<std::string> &events, bool append)
    {
        (append ? page(0).record_append_act : page(0).record_replace_act)->trigger();
        ASSERT_TRUE(recorder->is_recording());
        for (const std::string &e : events)
            recorder->key(e[0] == '+', e.substr(1));
        recorder->stop();
        flush();
    }
};

TEST_F(Recording, TypedKeysBecomeLinesAfterTheEncodeAndDecode)
{
    struct Case {
        const char *name;
        std::vector<std::string> events;
        const char *want;
    };
    const Case cases[] = {
        {"held letter", {"+a", "+a", "+a", "-a"}, R"([["tap","KC_A"]])"},
        {"hi", {"+h", "-h", "+i", "-i"}, R"([["text","hi"]])"},
        {"shift around h",
         {"+left shift", "+h", "-h", "-left shift"},
         R"([["down","KC_LSHIFT"],["tap","KC_H"],["up","KC_LSHIFT"]])"},
        {"two arrows join", {"+down", "-down", "+up", "-up"}, R"([["tap","KC_DOWN","KC_UP"]])"},
        {"keys without an alias are dropped",
         {"+right alt", "+print screen", "+x", "-x"},
         R"([["tap","KC_X"]])"},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        record(c.events, false);
        EXPECT_EQ(saved(0), c.want);
    }
    EXPECT_EQ(title(0).toStdString(), "M0*");
}

TEST_F(Recording, AppendKeepsTheLinesReplaceRemovesThem)
{
    start({{"macro_buffer", "Hey"}});
    record({"+enter", "-enter"}, true);
    EXPECT_EQ(saved(0), R"([["text","Hey"],["tap","KC_ENTER"]])");
    record({"+tab", "-tab"}, false);
    EXPECT_EQ(saved(0), R"([["tap","KC_TAB"]])");
    // A replacing recording that captured nothing leaves the page empty; an
    // appending one adds nothing.
    record({}, true);
    EXPECT_EQ(saved(0), R"([["tap","KC_TAB"]])");
    record({}, false);
    EXPECT_EQ(saved(0), "[]");
}

TEST_F(Recording, OnlyTheRecordingPageIsUsableMeanwhile)
{
    start();
    MacroTab &p = page(2);
    editor->tabs->setCurrentIndex(2);
    p.record_replace_act->trigger();
    EXPECT_TRUE(recorder->is_recording());
    for (int i = 0; i < editor->tabs->count(); ++i)
        EXPECT_EQ(editor->tabs->isTabEnabled(i), i == 2) << i;
    EXPECT_TRUE(p.btn_record->isHidden());
    EXPECT_TRUE(p.btn_add->isHidden());
    EXPECT_TRUE(p.btn_tap_enter->isHidden());
    EXPECT_TRUE(p.btn_text_window->isHidden());
    EXPECT_FALSE(p.btn_record_stop->isHidden());

    recorder->key(true, "z");
    recorder->key(false, "z");
    p.btn_record_stop->click();
    flush();
    EXPECT_FALSE(recorder->is_recording());
    for (int i = 0; i < editor->tabs->count(); ++i)
        EXPECT_TRUE(editor->tabs->isTabEnabled(i)) << i;
    EXPECT_FALSE(p.btn_record->isHidden());
    EXPECT_TRUE(p.btn_record_stop->isHidden());
    EXPECT_EQ(saved(2), R"([["tap","KC_Z"]])");
}

TEST_F(Recording, ARecorderThatCannotRunSaysSoAndLeavesThePage)
{
    start({{"macro_buffer", "Hey"}});
    page(0).record_replace_act->trigger();
    recorder->fail(QStringLiteral("Authentication was refused"));
    flush();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].toStdString(), "Authentication was refused");
    EXPECT_EQ(saved(0), R"([["text","Hey"]])");
    EXPECT_FALSE(page(0).btn_add->isHidden());
    EXPECT_TRUE(page(0).btn_record_stop->isHidden());
    for (int i = 0; i < editor->tabs->count(); ++i)
        EXPECT_TRUE(editor->tabs->isTabEnabled(i));
    // And it can record again.
    page(0).record_append_act->trigger();
    EXPECT_TRUE(recorder->is_recording());
    recorder->stop();
    flush();
}

TEST_F(Recording, SelectingAKeyboardMeanwhileEndsTheRecordingUnused)
{
    start();
    page(0).record_append_act->trigger();
    recorder->key(true, "a");
    recorder->key(false, "a");
    flush();
    editor->rebuild(device);
    EXPECT_FALSE(recorder->is_recording());
    flush();
    EXPECT_EQ(saved(0), "[]");
    EXPECT_TRUE(page(0).btn_record_stop->isHidden());
    for (int i = 0; i < editor->tabs->count(); ++i)
        EXPECT_TRUE(editor->tabs->isTabEnabled(i));
}

TEST(RecordButton, HiddenWithoutARecorder)
{
    MacroPageContext context;
    MacroTab without(context, false);
    MacroTab with(context, true);
    EXPECT_TRUE(without.btn_record->isHidden());
    EXPECT_FALSE(with.btn_record->isHidden());
    without.pre_record();
    without.post_record();
    EXPECT_TRUE(without.btn_record->isHidden());
}
