// The keymap editor against the simulated keyboard: what each assignment
// writes (read from the simulator's exchange log) and where the selection goes.
#include "editor_fixture.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"

#include "core/keycodes/keycode.h"
#include "gui/any_keycode_dialog.h"
#include "gui/widgets/clickable_widget.h"
#include "gui/widgets/square_button.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <optional>

using namespace nolt;

namespace
{

Bytes set_keycode_request(int layer, int row, int col, const std::string &code)
{
    const auto v = Keycode::deserialize(code);
    return {CMD_VIA_SET_KEYCODE,       static_cast<uint8_t>(layer),  static_cast<uint8_t>(row),
            static_cast<uint8_t>(col), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 0xFF)};
}

SquareButton *palette_button(FilteredTabbedKeycodes *tabs, const std::string &qmk_id)
{
    for (auto *b : tabs->findChildren<SquareButton *>())
        if (b->keycode && b->keycode->qmk_id() == qmk_id)
            return b;
    return nullptr;
}

} // namespace

using KeymapEditorSim = SimEditors;

TEST_F(KeymapEditorSim, PaletteClickWritesOnceAndMovesOnEvenWhenUnchanged)
{
    start();
    const auto run = matrix_run();
    drawn::KeyWidget *first = run[0];
    const int row = *first->desc.row, col = *first->desc.col;
    click(first);
    SquareButton *b = palette_button(keymap->tabbed_keycodes->all_keycodes, "KC_B");
    ASSERT_NE(b, nullptr);
    b->click();

    EXPECT_EQ(requests({CMD_VIA_SET_KEYCODE}), 1u);
    EXPECT_EQ(requests(set_keycode_request(0, row, col, "KC_B")), 1u);
    EXPECT_EQ(kb().image().layout.at({0, row, col}), "KC_B");
    EXPECT_EQ(first->text, KeycodeDisplay::appearance("KC_B").text);
    EXPECT_EQ(widget().active_key, run[1]);

    // The same keycode again: nothing goes out, the selection still moves on.
    click(first);
    b->click();
    EXPECT_EQ(requests({CMD_VIA_SET_KEYCODE}), 1u);
    EXPECT_EQ(widget().active_key, run[1]);
}

// Enter in the palette's search field assigns the first keycode it finds, as a
// click on it would; the inner part of a wrapping key finds basic keycodes only.
TEST_F(KeymapEditorSim, SearchEnterAssignsTheFirstResult)
{
    start();
    const auto run = matrix_run();
    QLineEdit *search = keymap->tabbed_keycodes->search_field;
    const int row = *run[0]->desc.row, col = *run[0]->desc.col;
    click(run[0]);
    QTest::keyClicks(search, "KC_KB_VOLUME_UP"); // QMK's current name
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(requests(set_keycode_request(0, row, col, "KC__VOLUP")), 1u);
    EXPECT_EQ(kb().image().layout.at({0, row, col}), "KC__VOLUP");
    EXPECT_EQ(widget().active_key, run[1]);

    drawn::KeyWidget *wrapping = run[3];
    const int wrow = *wrapping->desc.row, wcol = *wrapping->desc.col;
    kb().set_key(0, wrow, wcol, "LCTL(KC_A)");
    keymap->refresh_layer_display();
    click(wrapping, true);
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(kb().image().layout.at({0, wrow, wcol}), "LCTL(KC__VOLUP)");

    // A layer key cannot sit inside: nothing is found, and Enter writes nothing.
    kb().set_key(0, wrow, wcol, "LCTL(KC_A)");
    keymap->refresh_layer_display();
    click(wrapping, true);
    search->setText("MO(1)");
    sim->clear_exchanges();
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(sim->exchanges().empty());
    EXPECT_EQ(kb().image().layout.at({0, wrow, wcol}), "LCTL(KC_A)");
}

TEST_F(KeymapEditorSim, LastKeyWrapsToTheFirst)
{
    start();
    click(keys().back());
    keymap->set_key("KC_Z");
    EXPECT_EQ(widget().active_key, keys().front());
    EXPECT_FALSE(widget().active_mask);
}

TEST_F(KeymapEditorSim, NothingSelectedWritesNothing)
{
    start();
    keymap->set_key("KC_Z");
    keymap->on_any_keycode();
    EXPECT_TRUE(sim->exchanges().empty());
    EXPECT_TRUE(keymap->any_keycode_dialog.isNull());
}

// The inner field of a wrapping key: the chosen keycode replaces the wrapped one,
// and anything that cannot sit inside is refused without a write.
TEST_F(KeymapEditorSim, InnerPartOfAWrappingKey)
{
    struct Case {
        const char *stored, *chosen;
        std::optional<const char *> written;
    } cases[] = {
        {"LCTL(KC_A)", "KC_SPACE", "LCTL(KC_SPACE)"},
        {"LSFT(KC_A)", "KC_B", "LSFT(KC_B)"},
        {"LCTL(KC_A)", "MO(1)", std::nullopt},            // not basic
        {"LCTL(KC_A)", "LSFT(KC_B)", std::nullopt},       // not basic either
        {"LT(1, KC_A)", "KC_ESCAPE", "LT(1, KC_ESCAPE)"}, // a template with a number in front
    };
    start();
    const auto run = matrix_run();
    drawn::KeyWidget *key = run[3];
    const int row = *key->desc.row, col = *key->desc.col;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " <- " + c.chosen);
        const std::string stored =
            Keycode::serialize(Keycode::deserialize(c.stored)); // as the registry names it
        kb().set_key(0, row, col, stored);
        keymap->refresh_layer_display();
        ASSERT_TRUE(key->masked);
        click(key, true);
        // The palette offers basic keycodes only.
        EXPECT_TRUE(keymap->tabbed_keycodes->basic_keycodes->isVisible());
        EXPECT_FALSE(keymap->tabbed_keycodes->all_keycodes->isVisible());
        sim->clear_exchanges();

        keymap->set_key(c.chosen);
        if (c.written) {
            EXPECT_EQ(requests({CMD_VIA_SET_KEYCODE}), 1u);
            EXPECT_EQ(kb().image().layout.at({0, row, col}),
                      Keycode::serialize(Keycode::deserialize(*c.written)));
        } else {
            EXPECT_TRUE(sim->exchanges().empty());
            EXPECT_EQ(kb().image().layout.at({0, row, col}), stored);
        }
        EXPECT_EQ(widget().active_key, run[4]);
        EXPECT_FALSE(widget().active_mask);
        EXPECT_TRUE(keymap->tabbed_keycodes->all_keycodes->isVisible()); // the next key takes anything
    }

    // A click beside the keyboard drops the selection and the filter.
    sim->clear_exchanges();
    click(key, true);
    QTest::mouseClick(keymap->keyboard_page, Qt::LeftButton, {},
                      QPoint(2, keymap->keyboard_page->height() - 2));
    EXPECT_EQ(widget().active_key, nullptr);
    EXPECT_TRUE(keymap->tabbed_keycodes->all_keycodes->isVisible());
    keymap->set_key("KC_A");
    EXPECT_TRUE(sim->exchanges().empty());
}

TEST_F(KeymapEditorSim, AnyKeycodeDialogStartsFromTheInnerKeycodeAndKeepsTheMaskRule)
{
    start();
    const auto run = matrix_run();
    drawn::KeyWidget *key = run[2];
    const int row = *key->desc.row, col = *key->desc.col;
    kb().set_key(0, row, col, "LCTL(KC_A)");
    keymap->refresh_layer_display();
    sim->clear_exchanges();

    click(key, true);
    keymap->on_any_keycode();
    ASSERT_FALSE(keymap->any_keycode_dialog.isNull());
    auto *entry = keymap->any_keycode_dialog->findChild<QLineEdit *>("expression");
    EXPECT_EQ(entry->text(), "KC_A");
    entry->setText("MO(2)"); // not basic: refused inside a wrapping key
    keymap->any_keycode_dialog->accept();
    EXPECT_TRUE(sim->exchanges().empty());
    EXPECT_EQ(widget().active_key, run[3]);

    // Double-clicking the whole key opens it with the full keycode; OK writes it.
    click(key);
    QTest::mouseDClick(&widget(), Qt::LeftButton, {}, point_of(key, false));
    ASSERT_FALSE(keymap->any_keycode_dialog.isNull());
    entry = keymap->any_keycode_dialog->findChild<QLineEdit *>("expression");
    EXPECT_EQ(entry->text(), "LCTL(KC_A)");
    entry->setText("LT(2, KC_SPACE)");
    keymap->any_keycode_dialog->accept();
    EXPECT_EQ(requests(set_keycode_request(0, row, col, "LT(2, KC_SPACE)")), 1u);

    // Cancel writes nothing.
    click(key);
    keymap->on_any_keycode();
    keymap->any_keycode_dialog->findChild<QLineEdit *>("expression")->setText("KC_Q");
    keymap->any_keycode_dialog->reject();
    EXPECT_EQ(requests({CMD_VIA_SET_KEYCODE}), 1u);
}

TEST_F(KeymapEditorSim, LayerButtonsOfAFourLayerKeyboard)
{
    start();
    QStringList texts;
    for (auto *b : keymap->layer_buttons)
        texts << b->text();
    EXPECT_EQ(texts, (QStringList{"0", "1", "2", "3", "+", "-"}));

    const auto run = matrix_run();
    drawn::KeyWidget *key = run[0];
    click(key);
    keymap->layer_buttons[2]->click();
    EXPECT_EQ(widget().active_key, nullptr); // switching drops the selection
    EXPECT_EQ(keymap->current_layer, 2);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keymap->layer_buttons[i]->isChecked(), i == 2);
        EXPECT_EQ(keymap->layer_buttons[i]->isEnabled(), i != 2);
    }
    // Keys show layer 2, and assignments go there.
    const int row = *key->desc.row, col = *key->desc.col;
    EXPECT_EQ(key->text, KeycodeDisplay::appearance(kb().image().layout.at({2, row, col})).text);
    click(key);
    keymap->set_key("KC_F5");
    EXPECT_EQ(requests(set_keycode_request(2, row, col, "KC_F5")), 1u);
    EXPECT_NE(kb().image().layout.at({0, row, col}), "KC_F5");
}

TEST_F(KeymapEditorSim, ZoomSurvivesARebuildButTheLayerDoesNot)
{
    start();
    const double before = widget().get_scale();
    const int width = widget().sizeHint().width();
    keymap->layer_buttons[4]->click(); // "+"
    keymap->layer_buttons[4]->click();
    keymap->layer_buttons[5]->click(); // "-"
    EXPECT_NEAR(widget().get_scale(), before + 0.1, 1e-9);
    EXPECT_GT(widget().sizeHint().width(), width);
    keymap->layer_buttons[3]->click();

    rebuild(device);
    EXPECT_EQ(keymap->current_layer, 0);
    EXPECT_NEAR(widget().get_scale(), before + 0.1, 1e-9);
    EXPECT_EQ(keymap->layer_buttons.size(), 6u); // the old buttons are gone
}

// Another keyboard keeps the buttons of the layers both have; the row shows
// exactly its own layers, each button switching to its layer, then the zoom pair.
TEST_F(KeymapEditorSim, LayerRowFollowsTheLayerCountAcrossKeyboards)
{
    start();
    SquareButton *zoom_in = keymap->layer_buttons[4];
    QPointer<SquareButton> layer_3 = keymap->layer_buttons[3];
    for (int layers : {2, 6, 4}) {
        SCOPED_TRACE(layers);
        const Json scenario = {{"devices", Json::array({Json{{"type", "keyboard"},
                                                             {"definition", "../defs/lumo60_knob.json"},
                                                             {"layers", layers},
                                                             {"locked", false}}})}};
        auto other = sim::SimBackend::from_json(scenario, std::string(NOLT_FIXTURES) + "/scenarios");
        hidproxy::set_backend(other);
        auto next = std::make_shared<NoltKeyboard>(other->desc(0));
        next->open();
        rebuild(next);
        QApplication::processEvents(); // new buttons show, old ones go
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QStringList texts;
        for (auto *b : keymap->layer_buttons)
            texts << b->text();
        QStringList expected;
        for (int i = 0; i < layers; ++i)
            expected << QString::number(i);
        expected << "+"
                 << "-";
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(keymap->layer_buttons[static_cast<size_t>(layers)], zoom_in);
        if (layers == 2) {
            EXPECT_TRUE(layer_3.isNull()) << "a layer the keyboard lacks loses its button";
        }
        for (int i = 0; i < layers; ++i)
            EXPECT_FALSE(keymap->layer_buttons[static_cast<size_t>(i)]->isHidden()) << i;

        keymap->layer_buttons[static_cast<size_t>(layers - 1)]->click();
        EXPECT_EQ(keymap->current_layer, layers - 1);
        for (int i = 0; i < layers; ++i)
            EXPECT_EQ(keymap->layer_buttons[static_cast<size_t>(i)]->isChecked(), i == layers - 1) << i;
        next->close();
    }
    hidproxy::set_backend(sim);
}

TEST_F(KeymapEditorSim, EncoderPathWritesTheEncoderMap)
{
    start();
    drawn::KeyWidget *enc = nullptr;
    for (auto *w : keys())
        if (dynamic_cast<drawn::EncoderWidget *>(w))
            enc = w;
    ASSERT_NE(enc, nullptr);
    const int idx = *enc->desc.encoder_idx, dir = *enc->desc.encoder_dir;
    click(enc);
    keymap->set_key("KC_MUTE");
    EXPECT_EQ(requests({CMD_VIA_NOLT_PREFIX, CMD_NOLT_SET_ENCODER}), 1u);
    EXPECT_EQ(requests({CMD_VIA_SET_KEYCODE}), 0u);
    EXPECT_EQ(kb().image().encoder_layout.at({0, idx, dir}), "KC_MUTE");
    EXPECT_EQ(enc->text, KeycodeDisplay::appearance("KC_MUTE").text);
}

// An encoder arrow whose label names a direction other than 0 or 1 is drawn
// with no keycode; assigning to it writes nothing and moves on.
TEST_F(KeymapEditorSim, EncoderArrowOfAnotherDirectionShowsNothingAndIsNotWritten)
{
    start({{"definition", Json::parse(R"({"name":"Knob 2","matrix":{"rows":1,"cols":2},"layouts":{"keymap":[
                ["0,0","0,1","0,0\n\n\n\n\n\n\n\n\ne","0,2\n\n\n\n\n\n\n\n\ne"]]}})")}});
    drawn::KeyWidget *odd = nullptr;
    for (auto *w : keys())
        if (dynamic_cast<drawn::EncoderWidget *>(w) && w->desc.encoder_dir == 2)
            odd = w;
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->text, "");
    click(odd);
    keymap->set_key("KC_MUTE");
    EXPECT_TRUE(sim->exchanges().empty());
    EXPECT_NE(widget().active_key, odd);
    EXPECT_EQ(odd->text, "");
    EXPECT_EQ(kb().image().encoder_layout.size(),
              kb().encoderpos.size() * 2 * static_cast<size_t>(kb().layers));
}

TEST_F(KeymapEditorSim, LayoutOptionChangeWritesThePackedWordOnceAndRedraws)
{
    start({{"layout_options", 3}});
    ASSERT_EQ(layout->choices.size(), 3u);
    EXPECT_EQ(layout->pack(), 3u);
    auto *split = dynamic_cast<BooleanChoice *>(layout->choices[0].get());
    ASSERT_NE(split, nullptr);
    const size_t drawn_before = keys().size();
    split->widget->click(); // Split Backspace: no -> yes, the top bit of three
    EXPECT_EQ(sim->exchanges().size(), 1u);
    EXPECT_EQ(requests({CMD_VIA_SET_KEYBOARD_VALUE, VIA_LAYOUT_OPTIONS, 0, 0, 0, 4 + 3}), 1u);
    EXPECT_EQ(kb().image().layout_options, 7);
    EXPECT_NE(keys().size(), drawn_before); // split backspace is two keys
}

// After a device that is not a keyboard, nothing can reach the previous one.
TEST_F(KeymapEditorSim, RebuildForNoKeyboardDropsIt)
{
    start();
    click(keys()[0]);
    rebuild(nullptr);
    EXPECT_FALSE(keymap->valid());
    EXPECT_FALSE(layout->valid());
    EXPECT_FALSE(widget().isEnabled());
    EXPECT_EQ(keymap->keyboard, nullptr);
    EXPECT_EQ(layout->keyboard, nullptr);
    keymap->set_key("KC_Q");
    keymap->on_layout_changed();
    EXPECT_TRUE(sim->exchanges().empty());
    EXPECT_FALSE(keys().empty()); // the drawing stays

    // The offline keyboard before its loader exists has no keyboard image.
    auto offline = std::make_shared<NoltDummyKeyboard>();
    rebuild(offline);
    EXPECT_FALSE(keymap->valid());
    EXPECT_FALSE(layout->valid());

    rebuild(device);
    EXPECT_TRUE(keymap->valid());
    EXPECT_TRUE(widget().isEnabled());
}

// Edits survive a restart of the program against a keyboard that keeps its memory.
TEST_F(KeymapEditorSim, EditsAreReadBackAfterARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string state = dir.filePath("state.json").toStdString();
    start({{"state_file", state}, {"layout_options", 0}});
    const auto run = matrix_run();
    const int row = *run[0]->desc.row, col = *run[0]->desc.col;
    click(run[0]);
    keymap->set_key("KC_B");
    keymap->set_key("LSFT(KC_Q)");
    keymap->layer_buttons[3]->click();
    click(run[0]);
    keymap->set_key("KC_F13");
    dynamic_cast<BooleanChoice *>(layout->choices[0].get())->widget->click();

    // A new program: new simulator, new device, new editors.
    TearDown();
    SetUp();
    start({{"state_file", state}, {"layout_options", 0}});
    const auto again = matrix_run();
    EXPECT_EQ(kb().image().layout.at({0, row, col}), "KC_B");
    EXPECT_EQ(kb().image().layout.at({3, row, col}), "KC_F13");
    EXPECT_EQ(layout->pack(), 4u);
    EXPECT_EQ(layout->get_choice(0), 1);
    keymap->refresh_layer_display();
    EXPECT_EQ(again[0]->text, KeycodeDisplay::appearance("KC_B").text);
    EXPECT_TRUE(again[1]->masked);
}
