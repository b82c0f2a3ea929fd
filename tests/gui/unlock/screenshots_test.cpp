// Pictures of the unlock dialog and the matrix tester for a person to look at:
// written only when NOLT_SCREENSHOT_DIR names a folder (run under xvfb-run for
// the platform's own fonts).
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "gui/app_context.h"
#include "gui/autorefresh.h"
#include "gui/editor/keymap_editor.h"
#include "gui/editor/matrix_test.h"
#include "gui/i18n.h"
#include "gui/main_window.h"
#include "gui/prompts.h"
#include "gui/screenshot.h"
#include "gui/themes.h"
#include "gui/unlocker.h"
#include "gui/widgets/keyboard_widget.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace nolt;
using nolt::test::save;
using nolt::test::screenshot_dir;

namespace
{

TEST(UnlockScreenshots, DialogHalfFullAndMatrixTesterWithKeysHeld)
{
    if (screenshot_dir().isEmpty())
        GTEST_SKIP() << "set NOLT_SCREENSHOT_DIR to write the pictures";
    set_language("zh");
    Theme::set_theme("Dark");
    reset_keycodes();
    install_protocol();
    Json dev = {{"type", "keyboard"},
                {"definition", "../defs/lumo60_knob.json"},
                {"layers", 4},
                {"locked", true},
                {"unlock_counter", 10},
                {"unlock_keys", Json::array({{0, 0}, {2, 0}, {4, 12}})},
                {"product_string", "60 Knob"}};
    auto sim = sim::SimBackend::from_json({{"devices", Json::array({dev})}},
                                          std::string(NOLT_FIXTURES) + "/scenarios");
    hidproxy::set_backend(sim);
    nolt::prompts().warning = [](const QString &) {};
    Unlocker::poll_interval_ms = 1000000;
    {
        MainWindow window(ApplicationContext(QCoreApplication::applicationDirPath()), false);
        window.resize(1280, 860);
        window.show();

        int polls = 0;
        clock::ScopedSleeper sleeper([&](int ms) {
            Unlocker *dialog = Unlocker::active();
            if (ms != 50 || !dialog)
                return;
            dialog->poller();
            if (++polls == 6) {
                save(window, "unlock_1_window_locked.png");
                save(*dialog, "unlock_2_dialog_half_full.png");
            }
        });
        KeyboardWidget &drawing = *window.keymap_editor->container;
        drawing.active_key = drawing.widgets.front();
        window.keymap_editor->set_key(RESET_KEYCODE);
        save(window, "unlock_3_after_boot_keycode.png");

        sim->with_firmware(0, [](sim::Firmware &f) {
            dynamic_cast<sim::KeyboardFirmware &>(f).set_matrix_script({{{{0, 1}, {2, 3}, {3, 6}}, 1}});
        });
        for (int i = 0; i < window.tabs->count(); ++i)
            if (window.tabs->tabText(i) == nolt::tr("MainWindow", "Matrix tester"))
                window.tabs->setCurrentIndex(i);
        window.matrix_test->matrix_poller();
        sim->with_firmware(0, [](sim::Firmware &f) {
            dynamic_cast<sim::KeyboardFirmware &>(f).set_matrix_script({{{{0, 1}, {1, 5}}, 1}});
        });
        window.matrix_test->matrix_poller();
        window.matrix_test->timer.stop();
        save(window, "matrix_4_keys_held.png");
    }
    Unlocker::poll_interval_ms = 200;
    nolt::prompts().warning = nullptr;
    nolt::prompts().unlock = nullptr;
    hidproxy::set_backend(nullptr);
    set_keyboard_loader(nullptr);
    reset_keycodes();
}

} // namespace
