// A main window over simulated devices, with warnings collected and the
// unlock dialog polled by the test instead of its timer.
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

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace nolt::test
{

// The 60% keyboard of the gallery, unlocked unless a test says otherwise.
inline Json sixty_knob()
{
    return {{"type", "keyboard"},
            {"definition", "../defs/lumo60_knob.json"},
            {"vendor_id", 22081},
            {"product_id", 96},
            {"manufacturer_string", "Lumo"},
            {"product_string", "60 Knob"},
            {"uid", "0x60A1B2C3D4E5F601"},
            {"layers", 4},
            {"locked", false},
            {"unlock_counter", 3}};
}

inline Json bootloader()
{
    return {{"type", "bootloader"}, {"vendor_id", 22081}, {"product_id", 67}, {"uid", "0x60A1B2C3D4E5F601"}};
}

class WindowFixture : public ::testing::Test
{
  public:
    void SetUp() override
    {
        clear_settings();
        set_language("zh");
        reset_keycodes();
        install_protocol();
        nolt::prompts().warning = [this](const QString &text) { warnings << text; };
        Unlocker::poll_interval_ms = 1000000; // the wait steps below poll, not the timer
    }
    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Unlocker::poll_interval_ms = 200;
        nolt::prompts().warning = nullptr;
        nolt::prompts().unlock = nullptr;
        hidproxy::set_backend(nullptr);
        set_keyboard_loader(nullptr);
        reset_keycodes();
        set_language("zh");
    }

    // Builds the window over these devices; `before` runs once the backend is in place.
    void start(const std::vector<Json> &devices, const std::function<void()> &before = nullptr)
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sim = sim::SimBackend::from_json({{"devices", Json(devices)}},
                                         std::string(NOLT_FIXTURES) + "/scenarios");
        hidproxy::set_backend(sim);
        if (before)
            before();
        window =
            std::make_unique<MainWindow>(ApplicationContext(QCoreApplication::applicationDirPath()), false);
        QCoreApplication::processEvents();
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

    // Each wait step of the unlock dialog polls it once.
    clock::ScopedSleeper sleeper{[this](int ms) {
        if (ms != 50 || !Unlocker::active())
            return;
        ++unlock_steps;
        Unlocker::active()->poller();
    }};

    std::shared_ptr<sim::SimBackend> sim;
    std::unique_ptr<MainWindow> window;
    QStringList warnings;
    int unlock_steps = 0;
};

} // namespace nolt::test
