// Pictures of the settings and lighting tabs in Chinese for a person to look
// at: written only when NOLT_SCREENSHOT_DIR names a folder (run under
// xvfb-run for the platform's own fonts).
#include "editor_fixture.h"
#include "gui/screenshot.h"

#include "gui/themes.h"

#include <QDir>
#include <QTabWidget>

using namespace nolt;
using nolt::test::save;
using nolt::test::screenshot_dir;

namespace
{

using Screenshots = EditorTest;

TEST_F(Screenshots, SettingsAndLightingInChinese)
{
    if (screenshot_dir().isEmpty())
        GTEST_SKIP() << "set NOLT_SCREENSHOT_DIR to write the pictures";
    set_language("zh");
    Theme::set_theme("Dark");
    start("lumo65_glow.json", {{"lighting_state",
                                {{"backlight_brightness", 200},
                                 {"backlight_effect", 1},
                                 {"rgblight_brightness", 150},
                                 {"rgblight_effect", 1},
                                 {"rgblight_hue", 20},
                                 {"rgblight_sat", 240}}},
                               {"faults", {{"settings_get_failures", {19}}}}});
    settings_editor->tabs_widget->setCurrentIndex(2); // Tap-Hold
    save(settings_editor, "qmk_settings_1_tap_hold.png");
    settings_editor->tabs_widget->setCurrentIndex(6); // Mouse keys
    save(settings_editor, "qmk_settings_2_mouse_keys.png");
    save(lighting_editor, "lighting_1_backlight_underglow.png");

    device->close();
    start("lumo65_prism.json",
          {{"noltrgb_max_brightness", 180},
           {"noltrgb_supported_effects", {1, 2, 3, 6, 13, 14, 19, 24, 28, 29, 30, 31, 32, 39, 40, 43, 44}},
           {"lighting_state",
            {{"rgb_mode", 24}, {"rgb_speed", 90}, {"rgb_hue", 200}, {"rgb_sat", 255}, {"rgb_val", 150}}}});
    save(lighting_editor, "lighting_2_noltrgb.png");
    set_language("en");
}

} // namespace
