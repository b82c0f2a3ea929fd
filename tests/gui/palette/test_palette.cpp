// The keycode palette: its boards, the alternatives chosen by width, the tabs
// shown for a keyboard, what a click emits, and the tray.
#include "palette_fixture.h"

#include "gui/widgets/palette_boards.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <QScrollBar>

#include <memory>
#include <new>
#include <vector>

using namespace nolt;

namespace
{

Tab *tab_by_label(FilteredTabbedKeycodes &set, const QString &label)
{
    for (Tab *tab : set.tabs) {
        if (tab->label == label)
            return tab;
    }
    return nullptr;
}

bool shown(FilteredTabbedKeycodes &set, const QString &label)
{
    return set.indexOf(tab_by_label(set, label)) >= 0;
}

SquareButton *list_button(AlternativeDisplay *alternative, const std::string &qmk_id)
{
    for (SquareButton *button : alternative->buttons) {
        if (button->keycode->qmk_id() == qmk_id)
            return button;
    }
    return nullptr;
}

// Records what a palette emits.
struct Emitted {
    std::vector<QString> keycodes;
    int anykeys = 0;
    template <typename Palette> void listen(Palette *palette)
    {
        QObject::connect(palette, &Palette::keycode_changed,
                         [this](const QString &code) { keycodes.push_back(code); });
        QObject::connect(palette, &Palette::anykey, [this] { ++anykeys; });
    }
};

} // namespace

TEST_F(PaletteTest, BoardsHaveTheirKeysOnAQuarterUnitGrid)
{
    const std::vector<std::pair<const char *, size_t>> boards = {
        {palette_boards::ANSI_100, 106}, {palette_boards::ANSI_80, 87},     {palette_boards::ANSI_70, 74},
        {palette_boards::ISO_100, 112},  {palette_boards::ISO_80, 93},      {palette_boards::ISO_70, 80},
        {palette_boards::MODS, 62},      {palette_boards::MODS_NARROW, 62},
    };
    for (size_t i = 0; i < boards.size(); ++i) {
        SCOPED_TRACE(i);
        DisplayKeyboard board(boards[i].first);
        EXPECT_EQ(board.buttons.size(), boards[i].second);
    }

    // Every legend must name a keycode.
    EXPECT_THROW(DisplayKeyboard(R"([["KC_A", "KC_NOT_A_KEY"]])"), std::runtime_error);

    // The ISO enter spans two key rows; its grid cell starts 0.25 units right of "]".
    DisplayKeyboard iso(palette_boards::ISO_100);
    auto *grid = qobject_cast<QGridLayout *>(iso.layout());
    ASSERT_NE(grid, nullptr);
    int enter_row = -1, enter_col = -1, enter_rows = 0, enter_cols = 0;
    int rbr_row = -1, rbr_col = -1, rbr_rows = 0, rbr_cols = 0;
    for (SquareButton *button : iso.buttons) {
        const int index = grid->indexOf(button);
        if (button->keycode->qmk_id() == "KC_ENTER")
            grid->getItemPosition(index, &enter_row, &enter_col, &enter_rows, &enter_cols);
        if (button->keycode->qmk_id() == "KC_RBRACKET")
            grid->getItemPosition(index, &rbr_row, &rbr_col, &rbr_rows, &rbr_cols);
    }
    EXPECT_EQ(enter_rows, 8);
    EXPECT_EQ(enter_cols, 5);
    EXPECT_EQ(enter_row, rbr_row);
    EXPECT_EQ(enter_col, rbr_col + rbr_cols + 1);
}

TEST_F(PaletteTest, BoardButtonEmitsItsKeycode)
{
    DisplayKeyboard board(palette_boards::MODS);
    std::vector<QString> emitted;
    QObject::connect(&board, &DisplayKeyboard::keycode_changed,
                     [&](const QString &c) { emitted.push_back(c); });
    for (SquareButton *button : board.buttons) {
        if (button->keycode->qmk_id() == "OSM(MOD_LCTL|MOD_LSFT)")
            button->click();
    }
    EXPECT_EQ(emitted, std::vector<QString>{"OSM(MOD_LCTL|MOD_LSFT)"});
}

TEST_F(PaletteTest, AlternativeChosenByWidth)
{
    FilteredTabbedKeycodes set;
    Tab *basic = tab_by_label(set, "Basic");
    ASSERT_NE(basic, nullptr);
    ASSERT_EQ(basic->alternatives.size(), 4u);
    const int scroll_bar = basic->verticalScrollBar()->width();
    const int w100 = basic->alternatives[0]->required_width();
    const int w80 = basic->alternatives[1]->required_width();
    const int w70 = basic->alternatives[2]->required_width();
    ASSERT_GT(w100, w80);
    ASSERT_GT(w80, w70);
    EXPECT_EQ(basic->alternatives[3]->required_width(), 0);

    struct Case {
        int width;
        size_t expected;
    };
    const std::vector<Case> cases = {
        {w100 + scroll_bar + 1, 0}, // wide: the full-size board
        {w100 + scroll_bar, 1},     // the required width must be strictly less
        {w80 + scroll_bar + 1, 1},  // medium: tenkeyless
        {w70 + scroll_bar + 1, 2},  // narrow: the compact board
        {w70 + scroll_bar, 3},      // narrower still: the plain list
        {scroll_bar / 2, 3},        // narrower than the scroll bar: still the list
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        basic->resize(c.width, 400);
        basic->select_alternative();
        for (size_t i = 0; i < basic->alternatives.size(); ++i)
            EXPECT_EQ(basic->alternatives[i]->isVisibleTo(basic), i == c.expected) << "alternative " << i;
    }
}

TEST_F(PaletteTest, TabsWithoutEntriesAreLeftOut)
{
    FilteredTabbedKeycodes set;
    EXPECT_FALSE(shown(set, "Tap Dance"));
    EXPECT_FALSE(shown(set, "MIDI"));
    EXPECT_TRUE(shown(set, "Macro"));
    EXPECT_FALSE(tab_by_label(set, "Tap Dance")->isVisibleTo(&set));

    // A keyboard with tap dance and MIDI: the simple tabs read the refilled lists.
    load_keyboard(3, "basic");
    set.recreate_keycode_buttons();
    EXPECT_TRUE(shown(set, "Tap Dance"));
    EXPECT_TRUE(shown(set, "MIDI"));
    EXPECT_EQ(tab_by_label(set, "Tap Dance")->alternatives[0]->buttons.size(), 3u);

    load_keyboard(0, {});
    set.recreate_keycode_buttons();
    EXPECT_FALSE(shown(set, "Tap Dance"));
    EXPECT_FALSE(shown(set, "MIDI"));
}

TEST_F(PaletteTest, HiddenKeycodesAreLeftOut)
{
    // The keyboard reports no "layer_lock", so QK_LAYER_LOCK is hidden.
    FilteredTabbedKeycodes set;
    AlternativeDisplay *layers = tab_by_label(set, "Layers")->alternatives[0];
    EXPECT_EQ(list_button(layers, "QK_LAYER_LOCK"), nullptr);
    EXPECT_NE(list_button(layers, "MO(3)"), nullptr);

    KeycodeKeyboardInfo info;
    info.nolt_protocol = 6;
    info.layers = 4;
    info.supported_features = {"layer_lock"};
    recreate_keyboard_keycodes(info);
    set.recreate_keycode_buttons();
    EXPECT_NE(list_button(tab_by_label(set, "Layers")->alternatives[0], "QK_LAYER_LOCK"), nullptr);
}

// Switching back to a keyboard shown before selects the set it made when it
// loaded: its own records and what it offers, with no record made again.
TEST_F(PaletteTest, SelectingAnEarlierKeyboardsSetBackShowsItsKeycodes)
{
    const KeycodeSetPtr first = current_keycode_set(); // generation 6, 4 layers, 4 macros, no layer lock
    KeycodeKeyboardInfo other;
    other.nolt_protocol = 5;
    other.layers = 2;
    other.macro_count = 1;
    other.supported_features = {"layer_lock"};
    recreate_keyboard_keycodes(other);
    FilteredTabbedKeycodes set;
    EXPECT_EQ(list_button(tab_by_label(set, "Layers")->alternatives[0], "MO(3)"), nullptr);
    EXPECT_NE(list_button(tab_by_label(set, "Layers")->alternatives[0], "QK_LAYER_LOCK"), nullptr);
    EXPECT_EQ(list_button(tab_by_label(set, "Macro")->alternatives[0], "M3"), nullptr);

    const size_t records = Keycode::qmk_id_to_keycode().size();
    select_keycode_set(first);
    set.recreate_keycode_buttons();
    AlternativeDisplay *layers = tab_by_label(set, "Layers")->alternatives[0];
    ASSERT_NE(list_button(layers, "MO(3)"), nullptr);
    EXPECT_EQ(list_button(layers, "MO(3)")->keycode, first->find("MO(3)"));
    EXPECT_EQ(list_button(layers, "QK_LAYER_LOCK"), nullptr);
    EXPECT_NE(list_button(tab_by_label(set, "Macro")->alternatives[0], "M3"), nullptr);
    EXPECT_EQ(Keycode::qmk_id_to_keycode().size(), records);
}

// A generation-5 keyboard cannot take the few numbers above 16 bits: no button
// of any tab, list or board, offers one, whatever features the keyboard reports.
TEST_F(PaletteTest, Generation5IsOfferedNoKeycodeAbove16Bits)
{
    KeycodeKeyboardInfo info;
    info.nolt_protocol = 5;
    info.layers = 4;
    info.supported_features = {"layer_lock", "persistent_default_layer", "caps_word", "repeat_key"};
    recreate_keyboard_keycodes(info);
    TabbedKeycodes palette;
    size_t offered = 0;
    for (Tab *tab : palette.all_keycodes->tabs) {
        for (AlternativeDisplay *alternative : tab->alternatives) {
            std::vector<SquareButton *> buttons = alternative->buttons;
            if (alternative->kb_display)
                buttons.insert(buttons.end(), alternative->kb_display->buttons.begin(),
                               alternative->kb_display->buttons.end());
            for (SquareButton *button : buttons) {
                EXPECT_LE(Keycode::deserialize(button->keycode->qmk_id()), KEYCODE_MAX)
                    << button->keycode->qmk_id();
                ++offered;
            }
        }
    }
    EXPECT_GT(offered, 500u);
    for (AlternativeDisplay *alternative : tab_by_label(*palette.all_keycodes, "Quantum")->alternatives) {
        EXPECT_EQ(list_button(alternative, "MAGIC_TOGGLE_GUI"), nullptr);
        EXPECT_NE(list_button(alternative, "MAGIC_NO_GUI"), nullptr);
    }
    EXPECT_EQ(list_button(tab_by_label(*palette.all_keycodes, "Layers")->alternatives[0], "PDF(1)"), nullptr);

    // The same keycodes on generation 6 fit and are offered.
    info.nolt_protocol = 6;
    recreate_keyboard_keycodes(info);
    palette.recreate_keycode_buttons();
    EXPECT_NE(
        list_button(tab_by_label(*palette.all_keycodes, "Quantum")->alternatives.back(), "MAGIC_TOGGLE_GUI"),
        nullptr);
    EXPECT_NE(list_button(tab_by_label(*palette.all_keycodes, "Layers")->alternatives[0], "PDF(1)"), nullptr);
}

TEST_F(PaletteTest, BasicOnlySetOffersBasicKeycodesAndWholeBoards)
{
    FilteredTabbedKeycodes set(nullptr, keycode_filter_masked);
    EXPECT_TRUE(shown(set, "Basic"));
    EXPECT_TRUE(shown(set, "ISO/JIS"));
    EXPECT_TRUE(shown(set, "App, Media and Mouse"));
    EXPECT_FALSE(shown(set, "Layers"));
    EXPECT_FALSE(shown(set, "Quantum"));
    EXPECT_FALSE(shown(set, "Macro"));
    for (Tab *tab : set.tabs) {
        for (AlternativeDisplay *alternative : tab->alternatives) {
            for (SquareButton *button : alternative->buttons)
                EXPECT_TRUE(Keycode::is_basic(button->keycode->qmk_id())) << button->keycode->qmk_id();
        }
    }
    EXPECT_EQ(tab_by_label(set, "Basic")->alternatives[0]->kb_display->buttons.size(), 106u);
}

TEST_F(PaletteTest, CurrentTabSurvivesRegeneration)
{
    FilteredTabbedKeycodes set;
    Tab *quantum = tab_by_label(set, "Quantum");
    set.setCurrentWidget(quantum);
    load_keyboard(2, {}); // the tab bar changes: "Tap Dance" comes in before "User"
    set.recreate_keycode_buttons();
    EXPECT_EQ(set.currentWidget(), quantum);
    EXPECT_EQ(set.tabText(set.currentIndex()), tr("TabbedKeycodes", "Quantum"));
}

TEST_F(PaletteTest, ChoosingAKeycodeEmitsItsCanonicalForm)
{
    TabbedKeycodes palette;
    Emitted emitted;
    emitted.listen(&palette);
    AlternativeDisplay *list = tab_by_label(*palette.all_keycodes, "Basic")->alternatives[0];

    list_button(list, "KC_PERC")->click();
    EXPECT_EQ(emitted.keycodes, std::vector<QString>{"LSFT(KC_5)"});

    // A template comes out wrapping KC_NO.
    emitted.keycodes.clear();
    AlternativeDisplay *layers = tab_by_label(*palette.all_keycodes, "Layers")->alternatives[0];
    list_button(layers, "LT1(kc)")->click();
    EXPECT_EQ(emitted.keycodes, std::vector<QString>{"LT1(KC_NO)"});
    EXPECT_EQ(emitted.anykeys, 0);
}

TEST_F(PaletteTest, AnyEmitsOnlyAnykey)
{
    TabbedKeycodes palette;
    Emitted emitted;
    emitted.listen(&palette);
    AlternativeDisplay *list = tab_by_label(*palette.all_keycodes, "ISO/JIS")->alternatives[3];
    // The prefix button stands first in the flow layout and is not a list button.
    auto *any = qobject_cast<QPushButton *>(list->key_layout->itemAt(0)->widget());
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(std::find(list->buttons.begin(), list->buttons.end(), any), list->buttons.end());
    any->click();
    EXPECT_EQ(emitted.anykeys, 1);
    EXPECT_TRUE(emitted.keycodes.empty());
}

TEST_F(PaletteTest, FilterChoosesTheTabSet)
{
    TabbedKeycodes palette;
    struct Case {
        KeycodeFilter filter;
        bool basic_shown;
    };
    for (const Case &c :
         {Case{keycode_filter_masked, true}, Case{keycode_filter_any, false}, Case{nullptr, false}}) {
        palette.set_keycode_filter(c.filter);
        EXPECT_EQ(palette.basic_keycodes->isVisibleTo(&palette), c.basic_shown);
        EXPECT_EQ(palette.all_keycodes->isVisibleTo(&palette), !c.basic_shown);
    }
}

TEST_F(PaletteTest, NationalLayoutRelabelsAndQwertyRestoresEveryButton)
{
    TabbedKeycodes palette;
    Tab *basic = tab_by_label(*palette.all_keycodes, "Basic");
    DisplayKeyboard *board = basic->alternatives[0]->kb_display;
    auto board_button = [&](const std::string &id) {
        for (SquareButton *b : board->buttons) {
            if (b->keycode->qmk_id() == id)
                return b;
        }
        return static_cast<SquareButton *>(nullptr);
    };

    use_layout("German (QWERTZ)");
    EXPECT_EQ(board_button("KC_Y")->text(), "Z");
    EXPECT_NE(board_button("KC_Y")->styleSheet(), QString());

    use_layout("QWERTY");
    for (FilteredTabbedKeycodes *set : {palette.all_keycodes, palette.basic_keycodes}) {
        for (Tab *tab : set->tabs) {
            for (AlternativeDisplay *alternative : tab->alternatives) {
                std::vector<SquareButton *> all = alternative->buttons;
                if (alternative->kb_display)
                    all.insert(all.end(), alternative->kb_display->buttons.begin(),
                               alternative->kb_display->buttons.end());
                for (SquareButton *button : all) {
                    EXPECT_EQ(button->text(), translated(button->keycode->label()).replace("&", "&&"));
                    EXPECT_EQ(button->styleSheet(), QString());
                }
            }
        }
    }
}

namespace
{

// Counts the layout changes it is told of.
struct CountingClient : KeymapOverrideClient {
    int told = 0;
    void on_keymap_override() override { ++told; }
};

} // namespace

TEST_F(PaletteTest, DestroyedPaletteIsNoLongerTold)
{
    // The doomed set lives in storage the test owns. Once it is destroyed a
    // counting client is built at the very address the set registered, so a
    // registration left behind would reach the counter instead of freed memory.
    alignas(FilteredTabbedKeycodes) unsigned char storage[sizeof(FilteredTabbedKeycodes)];
    auto *doomed = new (storage) FilteredTabbedKeycodes;
    KeymapOverrideClient *registered = doomed;
    const auto offset = reinterpret_cast<unsigned char *>(registered) - storage;
    ASSERT_LE(offset + sizeof(CountingClient), sizeof(storage));

    FilteredTabbedKeycodes live;
    Tab *basic = tab_by_label(live, "Basic");
    ASSERT_NE(basic, nullptr);
    SquareButton *q = list_button(basic->alternatives.back(), "KC_Q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->text(), translated("Q"));

    doomed->~FilteredTabbedKeycodes();
    auto *stand_in = new (storage + offset) CountingClient;

    use_layout("French (AZERTY)");
    EXPECT_EQ(stand_in->told, 0) << "a destroyed palette is still told of layout changes";
    EXPECT_EQ(q->text(), "A") << "the live palette was not told";
    EXPECT_NE(q->styleSheet(), QString());

    use_layout("QWERTY");
    EXPECT_EQ(stand_in->told, 0);
    EXPECT_EQ(q->text(), translated("Q"));
    stand_in->~CountingClient();
}

namespace
{

struct FakeTarget : TrayTarget {
    int deselected = 0, anykeys = 0;
    std::vector<QString> keycodes;
    void deselect() override { ++deselected; }
    void on_keycode_changed(const QString &keycode) override { keycodes.push_back(keycode); }
    void on_anykey() override { ++anykeys; }
};

} // namespace

TEST_F(PaletteTest, TrayServesOneTargetAtATime)
{
    TabbedKeycodes tray;
    tray.hide();
    tray.make_tray();
    EXPECT_TRUE(tray.is_tray);
    EXPECT_EQ(TabbedKeycodes::tray, &tray);

    FakeTarget first, second;
    TabbedKeycodes::open_tray(&first, keycode_filter_masked);
    EXPECT_FALSE(tray.isHidden());
    EXPECT_TRUE(tray.basic_keycodes->isVisibleTo(&tray));
    TabbedKeycodes::open_tray(&first); // the same target again: nothing to deselect
    EXPECT_EQ(first.deselected, 0);
    EXPECT_TRUE(tray.all_keycodes->isVisibleTo(&tray));

    TabbedKeycodes::open_tray(&second);
    EXPECT_EQ(first.deselected, 1);
    EXPECT_EQ(second.deselected, 0);
    EXPECT_EQ(tray.target, &second);

    emit tray.keycode_changed("KC_B");
    emit tray.anykey();
    EXPECT_TRUE(first.keycodes.empty());
    EXPECT_EQ(second.keycodes, std::vector<QString>{"KC_B"});
    EXPECT_EQ(second.anykeys, 1);

    TabbedKeycodes::close_tray();
    EXPECT_EQ(second.deselected, 1);
    EXPECT_EQ(tray.target, nullptr);
    EXPECT_TRUE(tray.isHidden());

    // Nothing to deselect once closed; a closed tray passes nothing on.
    TabbedKeycodes::close_tray();
    emit tray.keycode_changed("KC_C");
    EXPECT_EQ(second.deselected, 1);
    EXPECT_EQ(second.keycodes.size(), 1u);
}

TEST_F(PaletteTest, TrayCallsAreHarmlessBeforeATrayExists)
{
    ASSERT_EQ(TabbedKeycodes::tray, nullptr);
    FakeTarget target;
    TabbedKeycodes::open_tray(&target);
    TabbedKeycodes::close_tray();
    EXPECT_EQ(target.deselected, 0);
}
