// A picture of the Firmware updater in the middle of a flash, for a person to
// look at: written only when NOLT_SCREENSHOT_DIR names a folder (run under
// xvfb-run for the platform's own fonts).
#include "gui/flasher/flasher_fixture.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include <atomic>
#include <condition_variable>

using namespace nolt;
using namespace nolt::test;

namespace
{

TEST_F(FlasherFixture, ScreenshotOfTheTabDuringAFlash)
{
    const QString out = qEnvironmentVariable("NOLT_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "set NOLT_SCREENSHOT_DIR to write the pictures";
    Theme::set_theme("Dark");
    start_flasher({flash_keyboard({{"locked", false}}),
                   flash_bootloader({{"faults", {{"piece_failures", {{{"piece", 3}, {"times", 1}}}}}}})});
    window->resize(1100, 760);
    window->show();
    for (int i = 0; i < window->tabs->count(); ++i)
        if (window->tabs->tabText(i) == QStringLiteral("固件更新"))
            window->tabs->setCurrentIndex(i);

    // The flashing thread stops at the first failed piece write until the picture is taken.
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> paused{false};
    bool released = false;
    clock::ScopedSleeper pause([&](int ms) {
        if (ms != 10 || paused)
            return;
        paused = true;
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return released; });
    });

    flasher().selected_firmware_path =
        write_package(make_package({payload_of(8 * 64)}), QStringLiteral("lumo.npk"));
    flasher().txt_firmware_file->setText(flasher().selected_firmware_path);
    flasher().on_click_flash();
    while (!paused)
        QCoreApplication::processEvents();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(flasher().progress_bar->value(), 37);
    EXPECT_TRUE(window->grab().save(QDir(out).filePath(QStringLiteral("flasher_during_flash.png"))));
    {
        std::lock_guard<std::mutex> lock(m);
        released = true;
    }
    cv.notify_all();
    flasher().wait_for_thread();
    EXPECT_EQ(flasher().progress_bar->value(), 100);
}

TEST_F(FlasherFixture, ScreenshotOfTheTabAfterTheKeyboardDidNotComeBack)
{
    const QString out = qEnvironmentVariable("NOLT_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "set NOLT_SCREENSHOT_DIR to write the pictures";
    Theme::set_theme("Dark");
    start_flasher({flash_keyboard({{"locked", false}}),
                   flash_bootloader({{"faults", {{"keyboard_stays_away", true}}}})});
    window->resize(1100, 760);
    window->show();
    for (int i = 0; i < window->tabs->count(); ++i)
        if (window->tabs->tabText(i) == QStringLiteral("固件更新"))
            window->tabs->setCurrentIndex(i);
    flash(make_package());
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_FALSE(flasher().btn_save_backup->isHidden());
    EXPECT_TRUE(window->grab().save(QDir(out).filePath(QStringLiteral("flasher_layout_kept.png"))));
}

} // namespace
