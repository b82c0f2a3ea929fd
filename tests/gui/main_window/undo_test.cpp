// Undo and redo from the Edit menu: each editor's change taken back and made
// again on the simulated keyboard, the menu's words, a failed undo, the
// history dropped with the device, unsaved page edits, and the shortcuts in
// and out of text fields.
#include "gui/main_window/window_on_sim.h"

#include "core/protocol/edit_history.h"
#include "core/protocol/layout_file.h"
#include "gui/editor/basic_editor.h"
#include "gui/editor/combos.h"
#include "gui/editor/qmk_settings.h"
#include "gui/editor/rgb_configurator.h"
#include "gui/editor/tap_dance.h"
#include "gui/widgets/key_widget.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

using namespace nolt;
using namespace nolt::test;

namespace
{

class Undo : public WindowOnSim
{
  public:
    void start_knob()
    {
        start({with(KNOB, {{"tap_dance_count", 4}, {"combo_count", 4}})});
        ASSERT_NE(shown_keyboard(), nullptr);
    }

    // What the keyboard holds, read through a handle of its own.
    KeyboardImage fresh_image()
    {
        auto handle = hidproxy::device();
        handle->open_path(sim->desc(0).path);
        Keyboard again(handle.get());
        again.reload();
        handle->close();
        return again.image();
    }

    BasicEditor *editor(const char *label) const
    {
        for (const auto &row : window->pages)
            if (QString::fromLatin1(row.title) == QLatin1String(label))
                return row.page;
        return nullptr;
    }

    // Assigns `code` to drawn key `index` of the current layer, as a palette click does.
    void assign(size_t index, const char *code)
    {
        KeyboardWidget *container = window->keymap_editor->container;
        container->active_key = container->widgets.at(index);
        container->active_mask = false;
        window->keymap_editor->on_key_clicked();
        window->keymap_editor->on_keycode_changed(QString::fromLatin1(code));
        settle();
    }

    // The index of the first drawn key that is not an encoder.
    size_t first_key() const
    {
        const auto &widgets = window->keymap_editor->container->widgets;
        for (size_t i = 0; i < widgets.size(); ++i)
            if (widgets[i]->desc.row && widgets[i]->desc.col && !widgets[i]->desc.encoder_idx)
                return i;
        return 0;
    }
    // Every drawn label, in order.
    std::string labels() const
    {
        std::string out;
        for (const auto *w : window->keymap_editor->container->widgets)
            out += w->text.toStdString() + "|";
        return out;
    }

    // The drawn label of key `index`.
    QString label(size_t index) const { return window->keymap_editor->container->widgets.at(index)->text; }

    void undo()
    {
        window->undo_act->trigger();
        settle();
    }
    void redo()
    {
        window->redo_act->trigger();
        settle();
    }

    void show_active()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

// Each editor's change: undone, the keyboard holds what it held before and
// the editor shows it as it did; redone, the change is back in both.
TEST_F(Undo, EveryEditorsChangeGoesBackAndComesAgain)
{
    struct Case {
        const char *name;
        std::function<void(Undo &)> change;
        std::string menu;                        // the Undo entry's text after the change ("" not checked)
        std::function<std::string(Undo &)> view; // what the editor shows of the change
    };
    auto tap_dance = [](Undo &t) { return static_cast<TapDance *>(t.editor("Tap Dance")); };
    auto settings = [](Undo &t) { return static_cast<QmkSettings *>(t.editor("QMK Settings")); };
    auto slider = [](Undo &t) {
        auto *rgb = static_cast<RGBConfigurator *>(t.editor("Lighting"));
        for (BasicHandler *h : rgb->handlers)
            for (QWidget *w : h->widgets)
                if (h->valid() && qobject_cast<QSlider *>(w))
                    return qobject_cast<QSlider *>(w);
        return static_cast<QSlider *>(nullptr);
    };
    const std::vector<Case> cases = {
        {"key from the palette", [](Undo &t) { t.assign(0, t.label(0) == "B" ? "KC_C" : "KC_B"); }, "",
         [](Undo &t) { return t.label(0).toStdString(); }},
        {"layout option",
         [](Undo &t) {
             LayoutEditor *layout = t.window->layout_editor;
             layout->choices.at(0)->change(layout->get_choice(0) == 0 ? 1 : 0);
             t.settle();
         },
         "Undo Layout options", [](Undo &t) { return std::to_string(t.window->layout_editor->pack()); }},
        {"tap dance save",
         [&](Undo &t) {
             TapDanceEntry e = t.shown_keyboard()->tap_dance_get(2);
             e.on_tap = "KC_C";
             e.tapping_term = 333;
             tap_dance(t)->entry(2)->load(e);
             tap_dance(t)->on_save();
             t.settle();
         },
         "Undo Tap dance 2",
         [&](Undo &t) {
             const TapDanceEntry e = tap_dance(t)->entry(2)->save();
             return e.on_tap + " " + std::to_string(e.tapping_term);
         }},
        {"settings save",
         [&](Undo &t) {
             std::map<uint16_t, uint32_t> values = t.shown_keyboard()->image().settings;
             auto it = values.begin();
             it->second = it->second == 0 ? 1 : 0;
             for (const auto &option : settings(t)->options)
                 option->reload(values);
             settings(t)->save_settings();
             t.settle();
         },
         "Undo QMK settings",
         [&](Undo &t) {
             std::string out;
             for (const auto &[qsid, value] : settings(t)->prepare_settings())
                 out += std::to_string(qsid) + "=" + std::to_string(value) + " ";
             return out;
         }},
        {"lighting slider dragged",
         [&](Undo &t) {
             QSlider *s = slider(t);
             ASSERT_NE(s, nullptr);
             const int start = s->value();
             emit s->sliderPressed();
             for (int v = 1; v <= 4; ++v)
                 s->setValue((start + v * 20) % 256);
             emit s->sliderReleased();
             t.settle();
             EXPECT_EQ(t.window->session->history()->next_undo().parts.size(), 1u) << "one step, one write";
         },
         "", [&](Undo &t) { return std::to_string(slider(t)->value()); }},
        {"layout file restored",
         [](Undo &t) {
             Json doc = Json::parse(t.shown_keyboard()->save_layout());
             for (auto &layer : doc["layout"])
                 for (auto &row : layer)
                     for (auto &code : row)
                         if (code.is_string() && code != "QK_BOOT")
                             code = "KC_Y";
             QTemporaryDir dir;
             const QString path = dir.filePath(QStringLiteral("mine.nlt"));
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray::fromStdString(doc.dump()));
             f.close();
             t.window->load_layout_file(path);
             t.settle();
         },
         "Undo Restore of layout file mine.nlt", [](Undo &t) { return t.labels(); }},
    };
    start_knob();
    prompts().ask = [](const QString &) { return true; };
    prompts().notice = [](const QString &) {};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        const KeyboardImage before = fresh_image();
        const std::string shown_before = c.view(*this);
        c.change(*this);
        const KeyboardImage after = fresh_image();
        const std::string shown_after = c.view(*this);
        ASSERT_NE(after, before) << "the change changed nothing";
        ASSERT_NE(shown_after, shown_before);
        ASSERT_TRUE(window->undo_act->isEnabled());
        if (!c.menu.empty())
            EXPECT_EQ(window->undo_act->text().toStdString(), c.menu);

        undo();
        EXPECT_EQ(fresh_image(), before);
        EXPECT_EQ(shown_keyboard()->image(), before);
        EXPECT_EQ(c.view(*this), shown_before);
        EXPECT_TRUE(window->redo_act->isEnabled());

        redo();
        EXPECT_EQ(fresh_image(), after);
        EXPECT_EQ(c.view(*this), shown_after);
        EXPECT_FALSE(window->redo_act->isEnabled());
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }
}

TEST_F(Undo, TheMenuNamesTheStepInTheUsersLanguage)
{
    start_knob();
    EXPECT_FALSE(window->undo_act->isEnabled());
    EXPECT_EQ(window->undo_act->text(), "Undo");
    const size_t key = first_key();
    const kle::Key &desc = window->keymap_editor->container->widgets.at(key)->desc;
    const std::string held = shown_keyboard()->image().layout.at({0, *desc.row, *desc.col});
    assign(key, held == "KC_A" ? "KC_B" : "KC_A");
    const std::string now = held == "KC_A" ? "KC_B" : "KC_A";
    EXPECT_EQ(window->undo_act->text().toStdString(),
              format("Undo layer 0, key {},{}: {} → {}", *desc.row, *desc.col, held, now));
    set_language("zh");
    window->update_edit_menu();
    EXPECT_EQ(window->undo_act->text().toStdString(),
              format("撤销更改：第 0 层 {},{} 键：{} → {}", *desc.row, *desc.col, held, now));
    undo();
    EXPECT_EQ(window->redo_act->text().toStdString(),
              format("重做更改：第 0 层 {},{} 键：{} → {}", *desc.row, *desc.col, held, now));
    set_language("en");
}

// A failed undo says so, keeps the step, and the window shows what the keyboard holds.
TEST_F(Undo, AFailedUndoKeepsTheStepAndSaysSo)
{
    start_knob();
    assign(0, "KC_B");
    assign(0, "KC_C");
    const QString text = window->undo_act->text();
    sim::Faults faults;
    faults.drop_replies = 1000;
    sim->set_faults(0, faults);
    undo();
    sim->set_faults(0, sim::Faults{});
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Could not undo layer 0")) << warnings[0].toStdString();
    EXPECT_EQ(window->undo_act->text(), text);
    EXPECT_FALSE(window->redo_act->isEnabled());
    EXPECT_EQ(fresh_image(), shown_keyboard()->image());
    EXPECT_EQ(label(0), "C");
    undo();
    EXPECT_EQ(label(0), "B");
}

// Another device, or the same one read afresh from a replug, starts with no
// history; a restore's own reads keep it.
TEST_F(Undo, TheHistoryBelongsToTheKeyboardWhileItStaysSelected)
{
    start({with(KNOB, {{"tap_dance_count", 4}}), DEMO});
    assign(0, "KC_B");
    ASSERT_TRUE(window->undo_act->isEnabled());
    choose(1);
    EXPECT_FALSE(window->undo_act->isEnabled());
    choose(0);
    EXPECT_FALSE(window->undo_act->isEnabled()) << "the history went with the other selection";

    assign(0, "KC_C");
    ASSERT_TRUE(window->undo_act->isEnabled());
    window->rebuild(); // as after a restore: the pages read again, the keyboard stays
    EXPECT_TRUE(window->undo_act->isEnabled());

    sim->unplug(0);
    pass();
    sim->plug(0);
    pass();
    EXPECT_FALSE(window->undo_act->isEnabled());
    EXPECT_EQ(window->undo_act->text(), "Undo");
}

// While a page holds edits not yet saved, the Edit menu waits, saying why.
TEST_F(Undo, UnsavedPageEditsDisableUndoWithAReason)
{
    start_knob();
    assign(0, "KC_B");
    auto *td = static_cast<TapDance *>(editor("Tap Dance"));
    TapDanceEntry e = shown_keyboard()->tap_dance_get(1);
    e.tapping_term = e.tapping_term == 250 ? 260 : 250;
    td->entry(1)->load(e);
    td->update_modified_state();
    EXPECT_FALSE(window->undo_act->isEnabled());
    EXPECT_EQ(window->undo_act->toolTip(),
              "Save or revert the unsaved changes on the \"Tap Dance\" tab first.");
    td->on_revert();
    EXPECT_TRUE(window->undo_act->isEnabled());
    EXPECT_FALSE(window->undo_act->toolTip().contains("unsaved"));
}

// Ctrl+Z and the redo keys reach the keyboard, except in a text field, which
// keeps them for its own text.
TEST_F(Undo, ShortcutsActOnTheKeyboardOutsideTextFields)
{
    start_knob();
    show_active();
    const QString first = label(0);
    assign(0, first == "B" ? "KC_C" : "KC_B");
    const QString changed = label(0);

    window->keymap_editor->container->setFocus();
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(label(0), first);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(label(0), changed);
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    settle();
    EXPECT_EQ(label(0), changed);

    auto *field = new QLineEdit(window->keymap_editor);
    field->show();
    field->setFocus();
    settle();
    field->insert("abc");
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    settle();
    EXPECT_EQ(field->text(), "") << "the field's own undo";
    EXPECT_EQ(label(0), changed) << "the keyboard was not touched";
    delete field;
}

// An undo or redo unlocks where the edit did: putting the bootloader key back
// on a locked keyboard runs the unlock first; putting another key back does not.
TEST_F(Undo, TheBootloaderKeyComesBackOnlyThroughTheUnlock)
{
    start({with(KNOB, {{"locked", true}, {"unlock_counter", 2}})});
    const size_t key = first_key();
    const kle::Key &desc = window->keymap_editor->container->widgets.at(key)->desc;
    assign(key, "QK_BOOT");
    ASSERT_FALSE(firmware_locked(0));
    window->lock_keyboard();
    settle();
    ASSERT_TRUE(firmware_locked(0));

    int steps = unlock_steps;
    undo();
    EXPECT_EQ(unlock_steps, steps) << "putting an ordinary key back needs no unlock";
    EXPECT_TRUE(firmware_locked(0));
    EXPECT_NE(fresh_image().layout.at({0, *desc.row, *desc.col}), "QK_BOOT");

    steps = unlock_steps;
    redo();
    EXPECT_GT(unlock_steps, steps) << "the redo ran the unlock";
    EXPECT_FALSE(firmware_locked(0));
    EXPECT_EQ(fresh_image().layout.at({0, *desc.row, *desc.col}), "QK_BOOT");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

} // namespace
