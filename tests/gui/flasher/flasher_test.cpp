// The Firmware updater tab inside the window: what it shows for a keyboard
// and for a bootloader, a whole update from the tab, the refusals before the
// UI is locked, and the runs that fail, each ending with its message and the
// window usable.
#include "gui/flasher/flasher_fixture.h"
#include "gui/unlocker.h"
#include "gui/widgets/clickable_widget.h"

#include <QComboBox>
#include <QFileInfo>
#include <QTabWidget>

#include <atomic>
#include <condition_variable>

using namespace nolt;
using namespace nolt::test;

namespace
{

QStringList tab_titles(QTabWidget *tabs)
{
    QStringList t;
    for (int i = 0; i < tabs->count(); ++i)
        t << tabs->tabText(i);
    return t;
}

TEST_F(FlasherFixture, TheTabGreetsAKeyboardAndABootloader)
{
    Json boot = flash_bootloader();
    boot["present"] = true;
    start_flasher({flash_keyboard(), boot});
    const QStringList titles = tab_titles(window->tabs);
    ASSERT_TRUE(titles.contains(QStringLiteral("固件更新")));
    EXPECT_EQ(titles.indexOf(QStringLiteral("固件更新")) + 1, titles.indexOf(QStringLiteral("购买键盘")));
    EXPECT_EQ(log_lines(), QStringList{QStringLiteral("Nolt keyboard detected")});
    EXPECT_FALSE(flasher().chk_restore_keymap->isHidden());
    EXPECT_TRUE(flasher().chk_restore_keymap->isChecked());

    window->combobox_devices->setCurrentIndex(1);
    EXPECT_EQ(log_lines(), QStringList{QStringLiteral("Valid Nolt Bootloader device at sim:1:bootloader")});
    EXPECT_TRUE(flasher().chk_restore_keymap->isHidden());
}

TEST_F(FlasherFixture, AWholeUpdateKeepsKeymapAndMacrosAndLocksTheKeyboard)
{
    start_flasher({flash_keyboard(), flash_bootloader()});
    auto kb = std::static_pointer_cast<NoltKeyboard>(window->session->autorefresh->current_device)->keyboard;
    kb->set_key(0, 0, 0, "KC_Q");
    kb->set_key(2, 1, 5, "LSFT(KC_9)");
    Unlocker::unlock(*kb); // the macro buffer is written only once unlocked
    kb->restore_macros(
        Json::parse(R"([[["text", "Lumo"]], [["down", "KC_LCTL"], ["tap", "KC_V"], ["up", "KC_LCTL"]]])"));
    kb->lock();
    const sim::PersistentState before = keyboard_memory(*sim, 0);
    unlock_steps = 0;

    flash(make_package({payload_of(1000)}));

    EXPECT_EQ(backups, 1);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(bootloader_image(*sim, 1).size(), 1024u);
    EXPECT_EQ(kasu_commands(*sim, 1, 0x04), 1u) << "insecure start for the restore";
    const sim::PersistentState after = keyboard_memory(*sim, 0);
    EXPECT_EQ(after.keymap, before.keymap);
    EXPECT_EQ(after.macro_buffer, before.macro_buffer);
    EXPECT_TRUE(keyboard_locked(*sim, 0));
    EXPECT_EQ(flasher().progress_bar->value(), 100);
    EXPECT_FALSE(flasher().busy());
    EXPECT_EQ(window->session->ui_lock_count(), 0);
    EXPECT_TRUE(flasher().btn_flash->isEnabled());
    EXPECT_FALSE(flasher().kept_layout());
    // The forced pass at the end loaded the rebooted keyboard into the window.
    auto now = std::static_pointer_cast<NoltKeyboard>(window->session->autorefresh->current_device);
    ASSERT_TRUE(now && now->keyboard);
    EXPECT_EQ(now->keyboard->image().layout.at({0, 0, 0}), "KC_Q");
    EXPECT_EQ(now->keyboard->image().layout.at({2, 1, 5}), "LSFT(KC_9)");
    EXPECT_EQ(now->keyboard->save_macro()[0], Json::parse(R"([["text", "Lumo"]])"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

// The bar shows the pieces written so far while the flash runs: the thread is
// held at the pause after a piece write that failed once (piece 3 of 8).
TEST_F(FlasherFixture, ProgressShowsHowFarTheFlashGot)
{
    start_flasher({flash_keyboard({{"locked", false}}),
                   flash_bootloader({{"faults", {{"piece_failures", {{{"piece", 3}, {"times", 1}}}}}}})});
    FlashPause pause;
    flasher().selected_firmware_path = write_package(make_package({payload_of(8 * 64)}));
    flasher().on_click_flash();
    pause.wait_until_paused();
    QCoreApplication::processEvents();
    EXPECT_EQ(flasher().progress_bar->value(), 37);
    EXPECT_TRUE(flasher().busy());
    pause.release();
    flasher().wait_for_thread();
    EXPECT_EQ(flasher().progress_bar->value(), 100);
}

TEST_F(FlasherFixture, WithTheCheckBoxClearedNothingIsKeptNorWaitedFor)
{
    start_flasher({flash_keyboard(), flash_bootloader()});
    flasher().chk_restore_keymap->setChecked(false);
    flash(make_package());
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(restores, 0);
    EXPECT_EQ(kasu_commands(*sim, 1, 0x04), 0u);
    EXPECT_EQ(sleeps_of(1000), 1) << "one second before the bootloader was found, none after flashing";
    EXPECT_EQ(flasher().progress_bar->value(), 100);
    EXPECT_EQ(window->session->ui_lock_count(), 0);
    EXPECT_TRUE(keyboard_locked(*sim, 0)) << "a normal start keeps the lock";
}

TEST_F(FlasherFixture, ABootloaderSelectedDirectlyIsFlashedAtOnce)
{
    Json boot = flash_bootloader();
    boot["present"] = true;
    start_flasher({flash_keyboard({{"present", false}}), boot});
    ASSERT_EQ(window->session->autorefresh->current_device->kind(), NoltDevice::Kind::Bootloader);
    EXPECT_TRUE(flasher().chk_restore_keymap->isHidden());
    flasher().selected_firmware_path = write_package(make_package());
    flasher().on_click_flash();
    flasher().wait_for_thread();
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(sleeps_of(1000), 0);
    EXPECT_EQ(kasu_commands(*sim, 1, 0x04), 0u);
    EXPECT_EQ(bootloader_image(*sim, 1).size(), 128u);
    EXPECT_EQ(window->session->ui_lock_count(), 0);
    // The forced pass found the keyboard the bootloader started.
    EXPECT_EQ(window->session->autorefresh->current_device->kind(), NoltDevice::Kind::Keyboard);
}

TEST_F(FlasherFixture, PackagesThatCannotBeFlashedAreRefusedBeforeTheUiIsLocked)
{
    struct Case {
        const char *what;
        size_t size;
        QString message;
    };
    const Case cases[] = {
        {"one byte over 10 MiB", FIRMWARE_MAX_FILE_SIZE + 1,
         QStringLiteral("Error: Firmware is too large. Check you've selected the correct file")},
        {"exactly 10 MiB: past the size check, over the piece limit", FIRMWARE_MAX_FILE_SIZE,
         QStringLiteral(
             "Error: Firmware image is too large for the bootloader: 163839 pieces of 64 bytes, at most "
             "65535 (4194240 bytes) can be sent. Check you've selected the correct file")},
        {"65536 pieces", 64 + 65536 * 64,
         QStringLiteral(
             "Error: Firmware image is too large for the bootloader: 65536 pieces of 64 bytes, at most "
             "65535 (4194240 bytes) can be sent. Check you've selected the correct file")},
    };
    start_flasher({flash_keyboard(), flash_bootloader()});
    int locks = 0;
    for (const Case &c : cases) {
        sim->clear_exchanges();
        flasher().selected_firmware_path = write_package(Bytes(c.size, 0x11));
        const bool was_locked_before = window->session->ui_lock_count() > 0;
        flasher().on_click_flash();
        locks += window->session->ui_lock_count();
        EXPECT_FALSE(was_locked_before);
        EXPECT_EQ(log_lines().last(), c.message) << c.what;
        EXPECT_EQ(window->session->ui_lock_count(), 0) << c.what;
        EXPECT_TRUE(flasher().btn_flash->isEnabled()) << c.what;
        EXPECT_TRUE(sim->exchanges().empty()) << c.what;
        EXPECT_FALSE(log_lines().contains(QStringLiteral("Preparing to flash..."))) << c.what;
    }
    EXPECT_EQ(locks, 0);
    flasher().selected_firmware_path.clear();
    flasher().on_click_flash();
    EXPECT_EQ(log_lines().last(), QStringLiteral("Error: Please select a firmware update package"));
}

TEST_F(FlasherFixture, FailedRunsEndWithTheirMessageAndTheWindowUsable)
{
    // The log keeps the English line; the box says it in the window's language (Chinese here).
    struct Case {
        const char *what;
        std::vector<Json> devices;
        bool restore;
        QString message;
        QString shown;
    };
    const Case cases[] = {
        {"the bootloader never appears",
         {flash_keyboard({{"locked", false}})},
         false,
         QStringLiteral(
             "Error: No Nolt Bootloader appeared within 30 s after the restart. Nothing was written; "
             "replug the keyboard and try again."),
         QStringLiteral("错误：重启后 30 秒内未出现 Nolt 引导程序。未写入任何内容；请重新插拔键盘后重试。")},
        {"no reply comes",
         {flash_keyboard({{"locked", false}}), flash_bootloader({{"faults", {{"hang_after", 1}}}})},
         false,
         QStringLiteral("Error: The bootloader did not answer the version request within 5 s. Nothing was "
                        "written; replug the keyboard and try again."),
         QStringLiteral(
             "错误：引导程序未回应 version 请求（已等待 5 秒）。未写入任何内容；请重新插拔键盘后重试。")},
        {"a piece fails 200 times",
         {flash_keyboard({{"locked", false}}),
          flash_bootloader({{"faults", {{"piece_failures", {{{"piece", 1}, {"times", 200}}}}}}})},
         false,
         QStringLiteral("Error while sending data, firmware is corrupted"),
         QStringLiteral("发送数据时出错，固件已损坏")},
    };
    for (const Case &c : cases) {
        warnings.clear();
        start_flasher(c.devices);
        flasher().chk_restore_keymap->setChecked(c.restore);
        flash(make_package({payload_of(200)}));
        EXPECT_EQ(log_lines().last(), c.message) << c.what;
        EXPECT_FALSE(flasher().busy()) << c.what;
        EXPECT_EQ(window->session->ui_lock_count(), 0) << c.what;
        EXPECT_TRUE(flasher().btn_flash->isEnabled() && flasher().btn_select_file->isEnabled()) << c.what;
        EXPECT_TRUE(window->combobox_devices->isEnabled() && window->tabs->isEnabled()) << c.what;
        // The keyboard left the list, and the tab may go with it: the message is in a box too.
        EXPECT_EQ(warnings, QStringList{c.shown}) << c.what;
        EXPECT_TRUE(offers.isEmpty()) << c.what;
        // Usable: the device list follows the bus again.
        window->on_click_refresh();
        EXPECT_EQ(window->combobox_devices->count(), static_cast<int>(sim->enumerate().size())) << c.what;
    }
}

TEST_F(FlasherFixture, ALayoutThatCannotBeRestoredIsKeptAndOfferedForSaving)
{
    // Offered in the window's language (Chinese here).
    struct Case {
        const char *what;
        std::vector<Json> devices;
        QString message;
    };
    const Case cases[] = {
        {"the bootloader never appears",
         {flash_keyboard({{"locked", false}})},
         QStringLiteral("错误：重启后 30 秒内未出现 Nolt 引导程序。未写入任何内容；请重新插拔键盘后重试。")},
        {"the keyboard never comes back",
         {flash_keyboard({{"locked", false}}),
          flash_bootloader({{"faults", {{"keyboard_stays_away", true}}}})},
         QStringLiteral("错误：刷写后 30 "
                        "秒内键盘未重新出现。固件已写入，保存的键位已保留：请重新插拔键盘，然后恢复键位。")},
    };
    for (const Case &c : cases) {
        offers.clear();
        start_flasher(c.devices);
        flash(make_package());
        EXPECT_EQ(offers, QStringList{c.message}) << c.what;
        ASSERT_TRUE(flasher().kept_layout()) << c.what;
        EXPECT_FALSE(flasher().btn_save_backup->isHidden()) << c.what;
        EXPECT_EQ(window->session->ui_lock_count(), 0) << c.what;
        const std::string kept(flasher().kept_layout()->begin(), flasher().kept_layout()->end());
        EXPECT_NE(kept.find("\"layout\""), std::string::npos) << c.what;
    }
}

TEST_F(FlasherFixture, TheWindowRefusesToCloseWhileAFlashRuns)
{
    start_flasher({flash_keyboard(), flash_bootloader()});
    window->show();
    flasher().selected_firmware_path = write_package(make_package({payload_of(1000)}));
    flasher().on_click_flash();
    ASSERT_TRUE(flasher().busy());
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], QString::fromUtf8("固件更新正在进行。请等待其结束后再关闭窗口。"));

    // The run ends as it would have: the layout back, the keyboard locked.
    flasher().wait_for_thread();
    EXPECT_EQ(restores, 1);
    EXPECT_TRUE(keyboard_locked(*sim, 0));
    EXPECT_FALSE(flasher().busy());
    EXPECT_TRUE(window->close());
}

TEST_F(FlasherFixture, TheLogShowsWhereTheBackupWasWritten)
{
    start_flasher({flash_keyboard(), flash_bootloader()});
    flash(make_package());
    const QString path = QString::fromStdString(flasher().state.backup_path);
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Nolt/backups/")))
        << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).isFile());
    // The device pass at the end cleared the log; where the backup is stays shown.
    EXPECT_TRUE(log_lines().contains(QStringLiteral("The layout backup of the last update is in ") + path))
        << log_lines().join('\n').toStdString();
}

TEST_F(FlasherFixture, TheDefaultKeeperCarriesTheSavedLayoutFileAcrossTheFlash)
{
    start_flasher({flash_keyboard(), flash_bootloader()});
    flasher().keeper = default_layout_keeper();
    auto kb = std::static_pointer_cast<NoltKeyboard>(window->session->autorefresh->current_device)->keyboard;
    kb->set_key(1, 2, 3, "KC_Z");
    Unlocker::unlock(*kb); // the macro buffer is written only once unlocked
    kb->restore_macros(Json::parse(R"([[["text", "kept"]]])"));
    kb->lock();
    const sim::PersistentState before = keyboard_memory(*sim, 0);

    flash(make_package({payload_of(1000)}));

    const sim::PersistentState after = keyboard_memory(*sim, 0);
    EXPECT_EQ(after.keymap, before.keymap);
    EXPECT_EQ(after.macro_buffer, before.macro_buffer);
    EXPECT_TRUE(keyboard_locked(*sim, 0));
    EXPECT_FALSE(flasher().kept_layout());
    EXPECT_EQ(window->session->ui_lock_count(), 0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

} // namespace
