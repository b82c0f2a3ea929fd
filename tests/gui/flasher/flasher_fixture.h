// The main window over a keyboard and its bootloader, with the Firmware
// updater's layout keeper replaced by the stand-in and packages written to a
// temporary folder.
#pragma once

#include "core/firmware/firmware_fixture.h"
#include "gui/editor/firmware_flasher.h"
#include "gui/menus/window_fixture.h"
#include "gui/prompts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace nolt::test
{

// Holds the flashing thread at its first 10 ms retry pause (after a piece
// write that failed) until release(), so that a test sees the tab mid-flash.
class FlashPause
{
  public:
    // Waits, handling the window's events, until the thread reached the pause.
    void wait_until_paused()
    {
        while (!paused_)
            QCoreApplication::processEvents();
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            released_ = true;
        }
        cv_.notify_all();
    }

  private:
    std::mutex m_;
    std::condition_variable cv_;
    std::atomic<bool> paused_{false};
    bool released_ = false;
    clock::ScopedSleeper sleeper_{[this](int ms) {
        if (ms != 10 || paused_)
            return;
        paused_ = true;
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait(lock, [this] { return released_; });
    }};
};

class FlasherFixture : public WindowFixture
{
  public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        nolt::prompts().offer_backup = [this](FirmwareFlasher &, const QString &message) {
            offers << message;
        };
    }
    void TearDown() override
    {
        nolt::prompts().offer_backup = nullptr;
        WindowFixture::TearDown();
    }

    FirmwareFlasher &flasher() { return *window->firmware_flasher; }

    // The window with the flasher's keeper replaced; device 0 is selected.
    void start_flasher(const std::vector<Json> &devices)
    {
        start(devices);
        flasher().keeper = stand_in_keeper(&backups, &restores);
    }

    QString write_package(const Bytes &data, const QString &name = QStringLiteral("fw.npk"))
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(data.data()), static_cast<qint64>(data.size()));
        return path;
    }

    // Chooses the package and presses Flash, then lets the thread finish and
    // its signals arrive.
    void flash(const Bytes &package)
    {
        flasher().selected_firmware_path = write_package(package);
        flasher().on_click_flash();
        flasher().wait_for_thread();
    }

    QStringList log_lines() const
    {
        QStringList lines;
        for (const QString &l : window->firmware_flasher->txt_logger->toPlainText().split('\n'))
            lines << l.section(QStringLiteral("] "), 1); // without the time stamp
        return lines;
    }

    int sleeps_of(int ms)
    {
        std::lock_guard<std::mutex> lock(sleeps_mutex);
        return static_cast<int>(std::count(sleeps.begin(), sleeps.end(), ms));
    }

    // Records every wait (the flashing thread's included) and polls the unlock dialog.
    clock::ScopedSleeper recording{[this](int ms) {
        {
            std::lock_guard<std::mutex> lock(sleeps_mutex);
            sleeps.push_back(ms);
        }
        if (ms != 50 || !Unlocker::active())
            return;
        Unlocker::active()->poller();
    }};

    QTemporaryDir dir;
    int backups = 0, restores = 0;
    QStringList offers;
    std::mutex sleeps_mutex;
    std::vector<int> sleeps;
};

} // namespace nolt::test
