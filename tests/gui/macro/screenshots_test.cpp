// Pictures of the Macros tab for a person to look at: written only when
// NOLT_SCREENSHOT_DIR names a folder (run under xvfb-run for real fonts).
#include "gui/screenshot.h"
#include "macro_fixture.h"

#include "gui/macro/macro_action_ui.h"
#include "gui/textbox_window.h"
#include "gui/themes.h"
#include "gui/widgets/clickable_widget.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

using namespace nolt;
using nolt::test::save;
using nolt::test::screenshot_dir;

TEST_F(MacroEditorSim, Screenshots)
{
    if (screenshot_dir().isEmpty())
        GTEST_SKIP() << "set NOLT_SCREENSHOT_DIR to write the pictures";
    // The 60% scenario as it is shipped.
    sim = sim::SimBackend::from_file(std::string(NOLT_FIXTURES) + "/scenarios/sixty_knob.json");
    hidproxy::set_backend(sim);
    device = std::make_shared<NoltKeyboard>(sim->desc(0));
    device->open();
    set_language("zh");
    Theme::set_theme("Dark");
    editor = new MacroRecorder(std::make_unique<StandInRecorder>());
    editor->rebuild(device);
    QWidget *page = editor;
    page->resize(1100, 640);
    page->show();

    ASSERT_EQ(
        editor->macro_tabs[1]->apply_text(QStringLiteral(
            R"j([["text", "你好, Lumo!"], ["down", "KC_LSHIFT"], ["tap", "KC_H", "KC_I", "LCTL(KC_C)"],)j"
            R"j( ["up", "KC_LSHIFT"], ["delay", 250], ["tap", "KC_ENTER"]])j")),
        QString());
    editor->tabs->setCurrentIndex(1);
    save(*page, "macros_1_each_action.png");

    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TextboxWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        save(*dialog, "macros_2_text_editor.png");
        dialog->editor->setPlainText(QStringLiteral(R"([["tap", "KC_A"], ["delay"]])"));
        dialog->btn_apply->click();
        save(*dialog, "macros_3_text_editor_refusal.png");
        dialog->reject();
    });
    editor->macro_tabs[1]->on_text_window();

    editor->macro_tabs[2]->on_add_action();
    dynamic_cast<ActionTextUI &>(*editor->macro_tabs[2]->lines[0]->action_ui)
        .text->setText(QString(1100, QLatin1Char('x')));
    editor->tabs->setCurrentIndex(2);
    save(*page, "macros_4_memory_over.png");

    // Bytes the editor cannot show exactly, and a key it cannot write, refused in Chinese.
    Bytes hostile = {0xC3, 0x28, 0x61, 0x01, 0x09, 0x62, 0};
    hostile.resize(static_cast<size_t>(kb().macro_count) + 6, 0);
    kb().set_macro(hostile);
    editor->rebuild(device);
    editor->macro_tabs[2]->on_tap_enter();
    dynamic_cast<ActionSequenceUI &>(*editor->macro_tabs[2]->lines[0]->action_ui)
        .widgets[0]
        ->set_keycode("0xff01");
    editor->tabs->setCurrentIndex(0);
    save(*page, "macros_5_kept_exactly_and_refusal.png");
    set_language("en");
}
