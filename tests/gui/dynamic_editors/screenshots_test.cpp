// Pictures of the four dynamic-entry tabs in Chinese for a person to look at:
// written only when NOLT_SCREENSHOT_DIR names a folder (run under xvfb-run for
// the platform's own fonts).
#include "dynamic_fixture.h"
#include "gui/screenshot.h"

#include "gui/i18n.h"
#include "gui/themes.h"
#include "gui/widgets/clickable_widget.h"

#include <QApplication>
#include <QDir>

using namespace nolt;
using nolt::test::save;
using nolt::test::screenshot_dir;

TEST_F(DynamicEditors, Screenshots)
{
    if (screenshot_dir().isEmpty())
        GTEST_SKIP() << "set NOLT_SCREENSHOT_DIR to write the pictures";
    set_language("zh");
    Theme::set_theme("Dark");
    // The editors were made before the language was chosen: make them again.
    TearDown();
    SetUp();
    start(Json::parse(R"({"tap_dance_entries": [[41, 53, 0, 0, 200], [4, 21025, 0, 0, 150]],
        "combo_entries": [[9, 10, 0, 0, 41]],
        "key_override_entries": [[42, 76, 65535, 2, 0, 2, 135]],
        "alt_repeat_key_entries": [[80, 79, 0, 8]]})"));
    const std::pair<DynamicEntryEditor *, const char *> shots[] = {
        {tap_dance, "dynamic_1_tap_dance.png"},
        {combos, "dynamic_2_combos.png"},
        {key_override, "dynamic_3_key_override.png"},
        {alt_repeat_key, "dynamic_4_alt_repeat_key.png"},
    };
    for (const auto &[editor, name] : shots) {
        editor->resize(1000, 720);
        editor->show();
        save(*editor, name);
    }
    // A pending tapping term on entry 1.
    tap_dance->tabs->setCurrentIndex(1);
    tap_dance->entry(1)->tapping_term->setValue(300);
    tap_dance->resize(1000, 720);
    tap_dance->show();
    save(*tap_dance, "dynamic_5_tap_dance_modified.png");
}
