// The one window fixture of the GUI tests: a main window over simulated
// devices (or none), with warnings collected, device passes and the unlock
// dialog's polls run by the test instead of a thread and a timer, and every
// prompt, setting and global the window touches put back afterwards.
#pragma once

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "gui/app_context.h"
#include "gui/autorefresh.h"
#include "gui/i18n.h"
#include "gui/main_window.h"
#include "gui/prompts.h"
#include "gui/temp_settings.h"
#include "gui/themes.h"
#include "gui/unlocker.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nolt::test
{

// The simulator behind a hook that runs once, in the middle of the next
// enumeration (after the devices were listed), to interleave two passes.
class HookedBackend : public HidBackend
{
  public:
    explicit HookedBackend(std::shared_ptr<HidBackend> inner) : inner_(std::move(inner)) {}
    std::vector<DeviceDesc> enumerate() override
    {
        auto list = inner_->enumerate();
        if (auto hook = std::exchange(during_next_enumeration, nullptr))
            hook();
        return list;
    }
    std::unique_ptr<HidDevice> device() override { return inner_->device(); }
    std::function<void()> during_next_enumeration;

  private:
    std::shared_ptr<HidBackend> inner_;
};

class WindowFixture : public ::testing::Test
{
  public:
    // The language the window is opened in.
    explicit WindowFixture(const char *language = "zh") : language_(language) {}

    void SetUp() override
    {
        previous_language_ = get_language();
        clear_settings();
        set_language(language_);
        reset_keycodes();
        install_protocol();
        prompts().warning = [this](const QString &text) { warnings << text; };
        Unlocker::poll_interval_ms = 1000000; // the wait steps poll, not the timer
    }
    void TearDown() override
    {
        window.reset();
        settle();
        Unlocker::poll_interval_ms = 200;
        reset_prompts();
        hidproxy::set_backend(nullptr);
        set_keyboard_loader(nullptr);
        reset_keycodes();
        set_language(previous_language_);
    }

    // Builds the window over these devices (a scenario's "devices"); `before`
    // runs once the backend is in place; `base` is where the window finds its
    // resources.
    void start(const std::vector<Json> &devices, const std::function<void()> &before = nullptr,
               const QString &base = QCoreApplication::applicationDirPath())
    {
        start_on(sim::SimBackend::from_json({{"devices", Json(devices)}},
                                            std::string(NOLT_FIXTURES) + "/scenarios"),
                 before, base);
    }
    // The same over a backend made by the test.
    void start_on(std::shared_ptr<sim::SimBackend> backend, const std::function<void()> &before = nullptr,
                  const QString &base = QCoreApplication::applicationDirPath())
    {
        window.reset();
        settle();
        sim = std::move(backend);
        hooked = std::make_shared<HookedBackend>(sim);
        hidproxy::set_backend(hooked);
        if (before)
            before();
        window = std::make_unique<MainWindow>(ApplicationContext(base), false);
        settle();
    }

    // What the event loop does between two user actions: queued signals and
    // the deletions asked for with deleteLater.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A periodic pass of the refresh thread, run here so the test decides when.
    void pass()
    {
        window->session->autorefresh->update();
        settle();
    }
    void choose(int index)
    {
        window->combobox_devices->setCurrentIndex(index);
        settle();
    }

    // Loads the definition stack of the gallery and runs a forced pass, so
    // that VIA-only keyboards are found.
    void load_via_stack()
    {
        QFile f(QStringLiteral(NOLT_FIXTURES "/scenarios/via_stack.json"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        window->session->autorefresh->load_via_stack(f.readAll());
        window->on_click_refresh();
    }

    QStringList tab_labels() const
    {
        QStringList out;
        for (int i = 0; i < window->tabs->count(); ++i)
            out << window->tabs->tabText(i);
        return out;
    }
    QStringList chooser() const
    {
        QStringList out;
        for (int i = 0; i < window->combobox_devices->count(); ++i)
            out << window->combobox_devices->itemText(i);
        return out;
    }
    std::string current_path() const
    {
        const auto &d = window->session->autorefresh->current_device;
        return d ? d->desc.path : "";
    }
    // The keyboard shown, or none.
    Keyboard *shown_keyboard() const { return window->session->shown_keyboard().get(); }

    size_t requests(size_t device, uint8_t command) const { return sim->count_requests(device, {command}); }
    bool firmware_locked(size_t device)
    {
        bool locked = false;
        sim->with_firmware(
            device, [&](sim::Firmware &f) { locked = dynamic_cast<sim::KeyboardFirmware &>(f).locked(); });
        return locked;
    }
    int bootloader_jumps(size_t device)
    {
        int jumps = 0;
        sim->with_firmware(device, [&](sim::Firmware &f) {
            jumps = dynamic_cast<sim::KeyboardFirmware &>(f).bootloader_jumps();
        });
        return jumps;
    }

    // Each wait step of the unlock dialog polls it once; other waits are instant.
    clock::ScopedSleeper sleeper{[this](int ms) {
        if (ms != 50 || !Unlocker::active())
            return;
        ++unlock_steps;
        Unlocker::active()->poller();
    }};

    std::shared_ptr<sim::SimBackend> sim;
    std::shared_ptr<HookedBackend> hooked;
    std::unique_ptr<MainWindow> window;
    QStringList warnings;
    int unlock_steps = 0;

  private:
    std::string language_;
    std::string previous_language_;
};

} // namespace nolt::test
