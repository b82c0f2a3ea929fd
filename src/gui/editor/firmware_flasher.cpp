#include "gui/editor/firmware_flasher.h"

#include "core/file_read.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_backup.h"
#include "core/protocol/layout_file.h"
#include "gui/error_text.h"
#include "gui/i18n.h"
#include "gui/keyboard_session.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include <chrono>
#include <ctime>

namespace nolt
{
namespace
{
constexpr char CONTEXT[] = "Flasher";

// Local date and time to the microsecond.
QString timestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return QString::asprintf("%s.%06lld", buf, static_cast<long long>(micros));
}

void default_backup_offer(FirmwareFlasher &flasher, const QString &message)
{
    auto *box =
        new QMessageBox(QMessageBox::Warning, QString(),
                        message + QStringLiteral("\n\n") +
                            nolt::tr(CONTEXT, "The layout saved before flashing is kept. Save it to a "
                                              "file, to load it later from the File menu?"),
                        QMessageBox::Save | QMessageBox::Close, &flasher);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<FirmwareFlasher> guard(&flasher);
    QObject::connect(box, &QMessageBox::finished, box, [guard](int result) {
        if (guard && result == QMessageBox::Save)
            guard->on_click_save_backup();
    });
    box->open();
}
} // namespace

FirmwareFlasher::FirmwareFlasher(KeyboardSession *session_, QWidget *parent)
    : BasicEditor(parent), session(session_)
{
    unlock = [](Keyboard &kb) { Unlocker::unlock(kb); };

    txt_firmware_file = new QLineEdit();
    txt_firmware_file->setReadOnly(true);
    btn_select_file = new QToolButton();
    btn_select_file->setText(nolt::tr(CONTEXT, "Select file..."));
    connect(btn_select_file, &QToolButton::clicked, this, &FirmwareFlasher::on_click_select_file);
    auto *file_row = new QHBoxLayout();
    file_row->addWidget(txt_firmware_file);
    file_row->addWidget(btn_select_file);
    box()->addLayout(file_row);

    txt_logger = new QPlainTextEdit();
    txt_logger->setReadOnly(true);
    txt_logger->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    box()->addWidget(txt_logger);

    chk_restore_keymap = new QCheckBox(nolt::tr(CONTEXT, "Restore current layout after flashing"));
    chk_restore_keymap->setChecked(true);
    box()->addWidget(chk_restore_keymap);

    progress_bar = new QProgressBar();
    progress_bar->setRange(0, 100);
    progress_bar->setValue(0);
    btn_flash = new QToolButton();
    btn_flash->setText(nolt::tr(CONTEXT, "Flash"));
    connect(btn_flash, &QToolButton::clicked, this, &FirmwareFlasher::on_click_flash);
    btn_save_backup = new QToolButton();
    btn_save_backup->setText(nolt::tr(CONTEXT, "Save layout backup..."));
    btn_save_backup->hide();
    connect(btn_save_backup, &QToolButton::clicked, this, &FirmwareFlasher::on_click_save_backup);
    auto *flash_row = new QHBoxLayout();
    flash_row->addWidget(progress_bar);
    flash_row->addWidget(btn_save_backup);
    flash_row->addWidget(btn_flash);
    box()->addLayout(flash_row);

    connect(this, &FirmwareFlasher::log_signal, this, &FirmwareFlasher::on_log, Qt::QueuedConnection);
    connect(this, &FirmwareFlasher::progress_signal, this, &FirmwareFlasher::on_progress,
            Qt::QueuedConnection);
    connect(this, &FirmwareFlasher::complete_signal, this, &FirmwareFlasher::on_complete,
            Qt::QueuedConnection);
    connect(this, &FirmwareFlasher::error_signal, this, &FirmwareFlasher::on_error, Qt::QueuedConnection);
}

FirmwareFlasher::~FirmwareFlasher()
{
    join_thread();
}

void FirmwareFlasher::join_thread()
{
    if (thread_.joinable())
        thread_.join();
}

void FirmwareFlasher::wait_for_thread()
{
    join_thread();
    QCoreApplication::sendPostedEvents(this);
}

bool FirmwareFlasher::valid()
{
    if (!device)
        return false;
    if (device->kind() == NoltDevice::Kind::Bootloader)
        return true;
    if (device->kind() != NoltDevice::Kind::Keyboard)
        return false;
    const auto &kb = static_cast<NoltKeyboard &>(*device).keyboard;
    return kb && kb->kasu;
}

void FirmwareFlasher::rebuild(std::shared_ptr<NoltDevice> d)
{
    BasicEditor::rebuild(d);
    txt_logger->clear();
    btn_save_backup->setVisible(state.layout_restore.has_value());
    if (!valid())
        return;
    if (device->kind() == NoltDevice::Kind::Bootloader) {
        log(QString::fromStdString("Valid Nolt Bootloader device at " + device->desc.path));
        chk_restore_keymap->hide();
    } else {
        log(QStringLiteral("Nolt keyboard detected"));
        chk_restore_keymap->show();
    }
    // The device pass after an update clears the log: the backup's place stays shown.
    if (!state.backup_path.empty())
        log(QStringLiteral("The layout backup of the last update is in %1")
                .arg(QString::fromStdString(state.backup_path)));
}

void FirmwareFlasher::log(const QString &line)
{
    if (line.startsWith(QLatin1String("Error")))
        last_error_ = line;
    txt_logger->appendPlainText(QStringLiteral("[%1] %2").arg(timestamp(), line));
}

void FirmwareFlasher::on_click_select_file()
{
    QFileDialog dialog(this);
    dialog.setDefaultSuffix(QStringLiteral("npk"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters({QStringLiteral("Nolt Firmware (*.npk)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    selected_firmware_path = dialog.selectedFiles().first();
    txt_firmware_file->setText(selected_firmware_path);
    log(QStringLiteral("Firmware update package: ") + selected_firmware_path);
}

void FirmwareFlasher::on_click_save_backup()
{
    if (!state.layout_restore)
        return;
    QFileDialog dialog(this);
    dialog.setDefaultSuffix(QStringLiteral("nlt"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("Nolt layout (*.nlt)")});
    // A dated name, so that accepting the dialog does not replace an older backup.
    dialog.selectFile(state.backup_path.empty()
                          ? QString::fromStdString(layout_backup_name("layout", std::time(nullptr)))
                          : QFileInfo(QString::fromStdString(state.backup_path)).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    try {
        write_file_atomically(QFile::encodeName(path).toStdString(),
                              std::string(state.layout_restore->begin(), state.layout_restore->end()));
    } catch (const std::exception &e) {
        log(QStringLiteral("Error: %1").arg(QString::fromStdString(e.what())));
        return;
    }
    log(QStringLiteral("Saved layout written to %1").arg(path));
}

FlashHooks FirmwareFlasher::hooks()
{
    FlashHooks h;
    h.log = [this](const std::string &line) { log(QString::fromStdString(line)); };
    h.idle = [] { QCoreApplication::processEvents(); };
    h.failed = [this](const Error &e) { last_error_ = error_text(e); };
    return h;
}

void FirmwareFlasher::on_click_flash()
{
    if (busy_)
        return;
    if (selected_firmware_path.isEmpty()) {
        log(QStringLiteral("Error: Please select a firmware update package"));
        return;
    }
    // The size first, so that a huge file is never read into memory.
    std::string data;
    try {
        data = read_regular_file(QFile::encodeName(selected_firmware_path).toStdString(),
                                 FIRMWARE_MAX_FILE_SIZE);
    } catch (const FileReadError &e) {
        if (e.reason == FileReadError::Reason::TooLarge)
            log(QStringLiteral("Error: Firmware is too large. Check you've selected the correct file"));
        else
            log(QStringLiteral("Error: Cannot read %1: %2")
                    .arg(selected_firmware_path, QString::fromUtf8(e.what())));
        return;
    }
    const Bytes package(data.begin(), data.end());
    const std::string refused = check_firmware_file(package);
    if (!refused.empty()) {
        log(QString::fromStdString(refused));
        return;
    }

    log(QStringLiteral("Preparing to flash..."));
    lock_ui();
    state = FlashState();
    btn_save_backup->hide();
    last_error_.clear();
    thread_failure_.reset();
    progress_bar->setValue(0);

    std::shared_ptr<NoltDevice> target = device;
    if (target && target->kind() == NoltDevice::Kind::Keyboard) {
        auto keyboard = std::static_pointer_cast<NoltKeyboard>(target);
        target = prepare_keyboard_flash(*keyboard, package, chk_restore_keymap->isChecked(), keeper, unlock,
                                        hooks(), state);
        if (!target) {
            fail();
            return;
        }
        device = target;
    }
    if (!target) {
        log(QStringLiteral("Error: No device to flash"));
        fail();
        return;
    }

    join_thread();
    const bool enable_insecure = state.layout_restore.has_value();
    // The thread touches no widget: everything it reports goes through queued signals.
    thread_ = std::thread([this, target, package, enable_insecure] {
        FlashCallbacks cb;
        cb.log = [this](const std::string &line) { emit log_signal(QString::fromStdString(line)); };
        cb.progress = [this](double fraction) { emit progress_signal(fraction); };
        cb.complete = [this](const std::string &msg) { emit complete_signal(QString::fromStdString(msg)); };
        cb.error = [this](const std::string &msg) { emit error_signal(QString::fromStdString(msg)); };
        // Read by on_error once the thread is joined.
        cb.failed = [this](const Error &e) { thread_failure_ = e; };
        cmd_flash(*target, package, enable_insecure, cb);
    });
}

void FirmwareFlasher::on_log(const QString &line)
{
    log(line);
}

void FirmwareFlasher::on_progress(double fraction)
{
    progress_bar->setValue(static_cast<int>(fraction * 100));
}

void FirmwareFlasher::on_complete(const QString &message)
{
    join_thread();
    log(message);
    progress_bar->setValue(100);
    if (state.layout_restore) {
        std::shared_ptr<NoltDevice> found;
        const bool restored = restore_after_flash(state, keeper, hooks(), &found);
        if (found)
            device = found;
        if (!restored) {
            fail();
            return;
        }
    }
    unlock_ui(true);
}

void FirmwareFlasher::on_error(const QString &message)
{
    join_thread();
    log(message);
    if (thread_failure_)
        last_error_ = error_text(*thread_failure_);
    fail();
}

void FirmwareFlasher::fail()
{
    unlock_ui(false);
    const QString message = last_error_;
    if (state.layout_restore) {
        btn_save_backup->show();
        log(QStringLiteral("The layout saved before flashing is kept: press \"%1\" to keep it in a file, and "
                           "load it later from the File menu.")
                .arg(btn_save_backup->text()));
        if (!state.backup_path.empty())
            log(QStringLiteral("The layout backup is also in %1")
                    .arg(QString::fromStdString(state.backup_path)));
        if (prompts().offer_backup)
            prompts().offer_backup(*this, message);
        else
            default_backup_offer(*this, message);
    } else if (state.rebooted && session) {
        // The keyboard left the list, and this tab with it: say it where it stays seen.
        session->warn(message);
    }
}

void FirmwareFlasher::lock_ui()
{
    busy_ = true;
    btn_select_file->setEnabled(false);
    btn_flash->setEnabled(false);
    if (session)
        session->lock_ui();
}

void FirmwareFlasher::unlock_ui(bool force_refresh)
{
    busy_ = false;
    btn_select_file->setEnabled(true);
    btn_flash->setEnabled(true);
    if (session) {
        session->unlock_ui();
        if (force_refresh)
            session->refresh();
    }
}

} // namespace nolt
