// The shared window fixture in English, with the gallery's keyboards and
// what the window shows for them: the device-list tests' fixture.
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
#include "gui/window_fixture.h"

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

class WindowOnSim : public WindowFixture
{
  protected:
    WindowOnSim() : WindowFixture("en") {}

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
};

} // namespace nolt::test
