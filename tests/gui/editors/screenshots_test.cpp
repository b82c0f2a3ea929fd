// Pictures of the keymap and layout editors for a person to look at, step by
// step: written only when NOLT_SCREENSHOT_DIR names a folder (run under
// xvfb-run for the platform's own fonts).
#include "editor_fixture.h"
#include "gui/screenshot.h"

#include "gui/i18n.h"
#include "gui/themes.h"
#include "gui/widgets/clickable_widget.h"
#include "gui/widgets/square_button.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>

#include <memory>

using namespace nolt;
using nolt::test::save;
using nolt::test::screenshot_dir;

TEST_F(SimEditors, Screenshots)
{
    if (screenshot_dir().isEmpty())
        GTEST_SKIP() << "set NOLT_SCREENSHOT_DIR to write the pictures";
    set_language("zh");
    Theme::set_theme("Dark");
    QTemporaryDir state;
    const Json scenario = {{"layout_options", 3}, {"state_file", state.filePath("state.json").toStdString()}};
    start(scenario);
    QWidget *keymap_page = keymap;
    QWidget *layout_page = layout;
    keymap_page->resize(1300, 860);
    layout_page->resize(1100, 600);
    keymap_page->show();
    layout_page->show();
    save(*keymap_page, "keymap_1_loaded.png");

    auto run = matrix_run();
    click(run[0]);
    save(*keymap_page, "keymap_2_key_selected.png");

    for (auto *b : keymap->tabbed_keycodes->all_keycodes->findChildren<SquareButton *>())
        if (b->keycode && b->keycode->qmk_id() == "KC_CAPSLOCK") {
            b->click();
            break;
        }
    ASSERT_EQ(widget().active_key, run[1]);
    save(*keymap_page, "keymap_3_keycode_assigned.png");

    keymap->set_key("LCTL(KC_A)");
    click(run[1], true);
    save(*keymap_page, "keymap_4_inner_selected.png");

    keymap->layer_buttons[1]->click();
    save(*keymap_page, "keymap_5_layer_1.png");

    auto *split = dynamic_cast<BooleanChoice *>(layout->choices[0].get());
    split->widget->click();
    save(*layout_page, "layout_6_split_backspace.png");
    keymap->layer_buttons[0]->click();
    save(*keymap_page, "keymap_7_after_layout_change.png");

    keymap->layer_buttons[4]->click();
    keymap->layer_buttons[4]->click();
    save(*keymap_page, "keymap_8_zoomed.png");

    // A restart against the same keyboard memory shows the edits read back.
    TearDown();
    SetUp();
    start(scenario);
    keymap_page = keymap;
    layout_page = layout;
    keymap_page->resize(1300, 860);
    keymap_page->show();
    save(*keymap_page, "keymap_9_after_restart.png");
}
