// The palette's search field: what it finds in place of the tabs, Enter, Esc,
// the basic-only filter, the national layout and Ctrl+F.
#include "palette_fixture.h"

#include "gui/widgets/keycode_search_results.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <string>
#include <vector>

using namespace nolt;

namespace
{

class PaletteSearch : public PaletteTest
{
  protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        set_language("en");
        palette = std::make_unique<TabbedKeycodes>();
        QObject::connect(palette.get(), &TabbedKeycodes::keycode_changed,
                         [this](const QString &code) { emitted.push_back(code.toStdString()); });
        palette->resize(1000, 500);
        palette->show();
    }
    void TearDown() override
    {
        palette.reset();
        PaletteTest::TearDown();
    }

    void type(const QString &text)
    {
        palette->search_field->clear();
        QTest::keyClicks(palette->search_field, text);
    }
    // The ids of the result buttons, in order.
    std::vector<std::string> shown_ids() const
    {
        std::vector<std::string> ids;
        for (SquareButton *b : palette->search_results->display->buttons)
            ids.push_back(b->keycode->qmk_id());
        return ids;
    }

    std::unique_ptr<TabbedKeycodes> palette;
    std::vector<std::string> emitted;
};

TEST_F(PaletteSearch, TypingShowsWhatItFindsInPlaceOfTheTabsAndEnterAssignsTheFirst)
{
    struct Case {
        const char *query;
        const char *first;   // the first button
        const char *emitted; // what Enter emits
    };
    const Case cases[] = {
        {"esc", "KC_ESCAPE", "KC_ESCAPE"},
        {"KC_KB_VOLUME_UP", "KC__VOLUP", "KC__VOLUP"},      // QMK's current name
        {"静音", "KC_MUTE", "KC_MUTE"},                     // the Chinese label
        {"rollover", "MAGIC_HOST_NKRO", "MAGIC_HOST_NKRO"}, // a word of the description
        {"KC_PERC", "KC_PERC", "LSFT(KC_5)"},               // emitted as a click emits it
        {"lsft_t", "LSFT_T(kc)", "LSFT_T(KC_NO)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        emitted.clear();
        palette->search_field->setText(QString::fromUtf8(c.query));
        ASSERT_NE(palette->search_results, nullptr);
        EXPECT_TRUE(palette->search_results->isVisible());
        EXPECT_FALSE(palette->all_keycodes->isVisible());
        ASSERT_FALSE(shown_ids().empty());
        EXPECT_EQ(shown_ids().front(), c.first);
        QTest::keyClick(palette->search_field, Qt::Key_Return);
        EXPECT_EQ(emitted, std::vector<std::string>{c.emitted});
    }
    // A click on a result emits what Enter does for the first one.
    emitted.clear();
    type("KC_PERC");
    palette->search_results->display->buttons.front()->click();
    EXPECT_EQ(emitted, std::vector<std::string>{"LSFT(KC_5)"});
}

TEST_F(PaletteSearch, EscEmptiesTheFieldAndBringsTheTabsBack)
{
    type("vol");
    ASSERT_TRUE(palette->search_results->isVisible());
    QTest::keyClick(palette->search_field, Qt::Key_Escape);
    EXPECT_TRUE(palette->search_field->text().isEmpty());
    EXPECT_FALSE(palette->search_results->isVisible());
    EXPECT_TRUE(palette->all_keycodes->isVisible());
    // Enter with nothing to search emits nothing.
    QTest::keyClick(palette->search_field, Qt::Key_Return);
    EXPECT_TRUE(emitted.empty());
}

TEST_F(PaletteSearch, NothingFoundAndTooManyFoundAreSaid)
{
    type("no such keycode");
    EXPECT_TRUE(shown_ids().empty());
    EXPECT_TRUE(palette->search_results->note->isVisible());
    EXPECT_EQ(palette->search_results->note->text(), "No keycode matches");
    QTest::keyClick(palette->search_field, Qt::Key_Return);
    EXPECT_TRUE(emitted.empty());

    // "k" is in nearly every name: the first ones are shown, the rest counted.
    type("k");
    const int total = palette->search_results->total();
    ASSERT_GT(total, KeycodeSearchResults::MAX_SHOWN);
    EXPECT_EQ(static_cast<int>(shown_ids().size()), KeycodeSearchResults::MAX_SHOWN);
    EXPECT_EQ(palette->search_results->note->text().toStdString(),
              std::to_string(total - KeycodeSearchResults::MAX_SHOWN) +
                  " more keycodes match; type more to narrow the search");
    type("kc_a");
    EXPECT_FALSE(palette->search_results->note->isVisible());
}

TEST_F(PaletteSearch, TheBasicOnlyPaletteFindsBasicKeycodesOnly)
{
    type("lctl");
    EXPECT_EQ(shown_ids().front(), "LCTL(kc)");
    // Editing the inner part of a wrapping key: only what fits inside it.
    palette->set_keycode_filter(keycode_filter_masked);
    EXPECT_TRUE(palette->search_results->isVisible());
    EXPECT_FALSE(palette->basic_keycodes->isVisible());
    EXPECT_EQ(shown_ids().front(), "KC_LCTRL");
    for (const std::string &id : shown_ids())
        EXPECT_TRUE(Keycode::is_basic(id)) << id;
    palette->set_keycode_filter(keycode_filter_any);
    EXPECT_EQ(shown_ids().front(), "LCTL(kc)");
    palette->search_field->clear();
    EXPECT_TRUE(palette->all_keycodes->isVisible());
}

TEST_F(PaletteSearch, FollowsTheNationalLayoutAndTheKeyboard)
{
    type("z");
    EXPECT_EQ(shown_ids().front(), "KC_Z");
    use_layout("German (QWERTZ)");
    EXPECT_EQ(shown_ids().front(), "KC_Y"); // the key that shows Z
    EXPECT_EQ(palette->search_results->display->buttons.front()->text(), "Z");

    type("TD(");
    EXPECT_TRUE(shown_ids().empty());
    load_keyboard(2, {});
    palette->recreate_keycode_buttons();
    EXPECT_EQ(shown_ids(), (std::vector<std::string>{"TD(0)", "TD(1)"}));
}

TEST_F(PaletteSearch, CtrlFFocusesTheFieldOfThePaletteOnScreen)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *hidden = new TabbedKeycodes(nullptr, true); // a closed tray
    auto *shown = new TabbedKeycodes(nullptr, true);
    layout->addWidget(hidden);
    layout->addWidget(shown);
    hidden->hide();
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    shown->search_field->setText("esc");
    QTest::keySequence(&window, QKeySequence::Find);
    EXPECT_TRUE(shown->search_field->hasFocus());
    EXPECT_EQ(shown->search_field->selectedText(), "esc"); // typing replaces it
}

} // namespace
