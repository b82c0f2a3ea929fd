// A main window over simulated keyboards whose device passes the test runs,
// with warnings collected: the fixture of the window's device-list tests.
#pragma once

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "gui/app_context.h"
#include "gui/autorefresh.h"
#include "gui/editor/keymap_editor.h"
#include "gui/editor/layout_editor.h"
#include "gui/i18n.h"
#include "gui/i18n_dict.h"
#include "gui/links.h"
#include "gui/main_window.h"
#include "gui/prompts.h"
#include "gui/temp_settings.h"
#include "gui/widgets/clickable_widget.h"
#include "gui/widgets/keyboard_widget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace nolt::test
{

inline const Json KNOB = {{"type", "keyboard"},
                          {"definition", "../defs/lumo60_knob.json"},
                          {"product_id", 0x60},
                          {"product_string", "60 Knob"},
                          {"layers", 4},
                          {"layout_options", 3},
                          {"uid", "0x60A1B2C3D4E5F601"}};
inline const Json DEMO = {{"type", "keyboard"}, {"definition", "../defs/demo40.json"},
                          {"product_id", 0x42}, {"product_string", "Demo 40"},
                          {"layers", 4},        {"uid", "0x1122334455667788"}};
inline const Json BOOT = {{"type", "bootloader"}, {"product_id", 0x43}, {"uid", "0x1122334455667788"}};

inline Json with(Json device, const Json &overrides)
{
    for (auto &[k, v] : overrides.items())
        device[k] = v;
    return device;
}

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

class WindowOnSim : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        clear_settings();
        set_language("en");
        reset_keycodes();
        install_protocol();
        nolt::prompts().warning = [this](const QString &text) { warnings << text; };
    }
    void TearDown() override
    {
        window.reset();
        settle();
        nolt::prompts().warning = nullptr;
        hidproxy::set_backend(nullptr);
        set_keyboard_loader(nullptr);
        reset_keycodes();
    }

    void start(const std::vector<Json> &devices)
    {
        start(sim::SimBackend::from_json({{"devices", Json(devices)}},
                                         std::string(NOLT_FIXTURES) + "/scenarios"));
    }
    void start(std::shared_ptr<sim::SimBackend> backend)
    {
        window.reset();
        settle();
        sim = std::move(backend);
        hooked = std::make_shared<HookedBackend>(sim);
        hidproxy::set_backend(hooked);
        window =
            std::make_unique<MainWindow>(ApplicationContext(QCoreApplication::applicationDirPath()), false);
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
    size_t requests(size_t device, uint8_t command) const { return sim->count_requests(device, {command}); }

    // The window shows the keyboard of sim device `device` in its editors, with tabs `labels`.
    void expect_keyboard_shown(size_t device, const QStringList &labels)
    {
        EXPECT_EQ(current_path(), sim->desc(device).path);
        EXPECT_EQ(tab_labels(), labels);
        EXPECT_FALSE(window->tabs->isHidden());
        EXPECT_TRUE(window->no_device_page->isHidden());
        auto *kb = dynamic_cast<NoltKeyboard *>(window->session->autorefresh->current_device.get());
        ASSERT_NE(kb, nullptr);
        ASSERT_NE(kb->keyboard, nullptr);
        EXPECT_EQ(window->keymap_editor->keyboard, kb->keyboard);
        EXPECT_FALSE(window->keymap_editor->container->widgets.empty());
        EXPECT_TRUE(window->keymap_editor->container->isEnabled());
        EXPECT_EQ(window->tabs->widget(0), window->keymap_editor);
    }
    void expect_no_device()
    {
        EXPECT_EQ(current_path(), "");
        EXPECT_EQ(window->combobox_devices->count(), 0);
        EXPECT_TRUE(window->tabs->isHidden());
        EXPECT_FALSE(window->no_device_page->isHidden());
        EXPECT_EQ(tab_labels(), SHOWCASE_ONLY);
    }

    // The seller's tab applies to every device, so it is listed even when no editor is.
    const QStringList SHOWCASE_ONLY{"Buy Keyboard"};
    // The keyboards here declare lighting, have firmware settings and keep
    // eight entries in each dynamic-entry table.
    const QStringList KEYMAP_AND_LAYOUT{"Keymap",       "Layout",        "Macros",           "Lighting",
                                        "Tap Dance",    "Combos",        "Key Overrides",    "Alt Repeat Key",
                                        "QMK Settings", "Matrix tester", "Firmware updater", "Buy Keyboard"};
    const QStringList KEYMAP_ONLY{"Keymap",        "Macros",           "Lighting",       "Tap Dance",
                                  "Combos",        "Key Overrides",    "Alt Repeat Key", "QMK Settings",
                                  "Matrix tester", "Firmware updater", "Buy Keyboard"};

    std::shared_ptr<sim::SimBackend> sim;
    std::shared_ptr<HookedBackend> hooked;
    std::unique_ptr<MainWindow> window;
    QStringList warnings;
    clock::ScopedSleeper sleeper{[](int) {}};
};

} // namespace nolt::test
