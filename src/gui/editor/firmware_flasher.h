// The "Firmware updater" tab: picks a firmware package and writes it through
// the Nolt bootloader. For a running keyboard it backs up the layout, checks
// the package's UID, asks for an unlock, reboots the keyboard into its
// bootloader and finds it; a background thread then writes the firmware and
// reports through four queued signals; afterwards the rebooted keyboard gets
// its layout back and is locked.
#pragma once

#include "core/protocol/firmware_flash.h"
#include "gui/editor/basic_editor.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;

namespace nolt
{

class Keyboard;
class KeyboardSession;

class FirmwareFlasher : public BasicEditor
{
    Q_OBJECT
  public:
    // The session is told of runs (its UI lock, a refresh after them, warnings).
    explicit FirmwareFlasher(KeyboardSession *session, QWidget *parent = nullptr);
    ~FirmwareFlasher() override;

    bool valid() override;
    void rebuild(std::shared_ptr<NoltDevice> device) override;

    void on_click_select_file();
    void on_click_flash();
    // Writes the layout kept after a failed run to a file the user picks.
    void on_click_save_backup();
    void lock_ui();
    void unlock_ui(bool force_refresh = true);
    // Appends "[date time.microseconds] line" to the log.
    void log(const QString &line);

    // Whether a run is under way (from the lock of the UI until it is released).
    bool busy() const { return busy_; }
    // Waits for the flashing thread to end and delivers what it reported (tests).
    void wait_for_thread();
    // The layout kept after a run that could not restore it, or none.
    const std::optional<Bytes> &kept_layout() const { return state.layout_restore; }

    QString selected_firmware_path;
    FlashState state;
    LayoutKeeper keeper = default_layout_keeper();
    // Asked before the keyboard reboots; Unlocker::unlock unless replaced.
    std::function<void(Keyboard &)> unlock;

    QLineEdit *txt_firmware_file;
    QToolButton *btn_select_file;
    QPlainTextEdit *txt_logger;
    QCheckBox *chk_restore_keymap;
    QProgressBar *progress_bar;
    QToolButton *btn_flash;
    QToolButton *btn_save_backup;

  signals:
    void log_signal(const QString &line);
    void progress_signal(double fraction);
    void complete_signal(const QString &message);
    void error_signal(const QString &message);

  private slots:
    void on_log(const QString &line);
    void on_progress(double fraction);
    void on_complete(const QString &message);
    void on_error(const QString &message);

  private:
    FlashHooks hooks();
    // Ends a failed run: the UI is released without a device pass, and the
    // user hears about the message when the tab may be gone or a backup is kept.
    void fail();
    void join_thread();

    QPointer<KeyboardSession> session;
    std::thread thread_;
    bool busy_ = false;
    QString last_error_;
    std::optional<Error> thread_failure_; // the flashing thread's failure, read once it is joined
};

} // namespace nolt
