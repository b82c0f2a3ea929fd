// The unlock dialog inside the window: it holds the window's UI lock while it
// waits, finishes an unlock the keyboard reports in progress, and guards the
// bootloader keycode written from the keymap editor.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"
#include "gui/app_context.h"
#include "gui/application.h"
#include "gui/autorefresh.h"
#include "gui/editor/keymap_editor.h"
#include "gui/editor/matrix_test.h"
#include "gui/i18n.h"
#include "gui/keyboard_session.h"
#include "gui/main_window.h"
#include "gui/prompts.h"
#include "gui/temp_settings.h"
#include "gui/unlocker.h"
#include "gui/widgets/keyboard_widget.h"
#include "gui/window_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace nolt;

namespace
{

class WindowUnlock : public test::WindowFixture
{
  protected:
    WindowUnlock() : WindowFixture("en") {}

    void start(const Json &overrides = Json::object(), const std::function<void()> &before = nullptr)
    {
        Json dev = {{"type", "keyboard"},  {"definition", "../defs/lumo60_knob.json"},
                    {"layers", 2},         {"locked", true},
                    {"unlock_counter", 3}, {"uid", "0x60A1B2C3D4E5F601"}};
        for (auto &[k, v] : overrides.items())
            dev[k] = v;
        WindowFixture::start(std::vector<Json>{dev}, before);
    }

    // Each wait step of the dialog: records the window's state, then polls
    // once (in place of the fixture's polling).
    clock::ScopedSleeper recording_sleeper{[this](int ms) {
        if (ms != 50 || !Unlocker::active())
            return;
        ++steps;
        // The window may still be under construction: reach it as the dialog does.
        KeyboardSession *s = Unlocker::global_session;
        auto *w = s ? qobject_cast<MainWindow *>(s->parent()) : nullptr;
        locked_during_wait = locked_during_wait && w && s->ui_lock_count() == 1 && !w->tabs->isEnabled() &&
                             !w->combobox_devices->isEnabled();
        Unlocker::active()->poller();
    }};

    int steps = 0;
    bool locked_during_wait = true;
};

TEST_F(WindowUnlock, BootKeycodeFromTheKeymapEditorWaitsForTheUnlockWithTheWindowLocked)
{
    start();
    auto *kb = dynamic_cast<NoltKeyboard *>(window->session->autorefresh->current_device.get());
    ASSERT_TRUE(kb && kb->keyboard);
    KeyboardWidget &drawing = *window->keymap_editor->container;
    drawn::KeyWidget *key = nullptr;
    for (drawn::KeyWidget *w : drawing.widgets)
        if (w->desc.row && !w->desc.encoder_idx) {
            key = w;
            break;
        }
    ASSERT_NE(key, nullptr);
    drawing.active_key = key;
    sim->clear_exchanges();

    window->keymap_editor->set_key(RESET_KEYCODE);
    EXPECT_GE(steps, 3);
    EXPECT_TRUE(locked_during_wait);
    EXPECT_EQ(window->session->ui_lock_count(), 0);
    EXPECT_TRUE(window->tabs->isEnabled());
    EXPECT_TRUE(window->combobox_devices->isEnabled());
    EXPECT_EQ(kb->keyboard->image().layout.at({0, *key->desc.row, *key->desc.col}), RESET_KEYCODE);
    EXPECT_EQ(sim->count_requests(0, {CMD_VIA_SET_KEYCODE, 0, static_cast<uint8_t>(*key->desc.row),
                                      static_cast<uint8_t>(*key->desc.col)}),
              1u);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();

    // Unlocked now: the next protected write asks nothing.
    steps = 0;
    drawing.active_key = key;
    window->keymap_editor->set_key("KC_A");
    drawing.active_key = key;
    window->keymap_editor->set_key(RESET_KEYCODE);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(window->session->ui_lock_count(), 0);
}

TEST_F(WindowUnlock, AKeyboardThatVanishesMidUnlockEndsInTheWarningWithTheWindowUnlocked)
{
    start();
    QStringList errors;
    nolt::prompts().error = [&](const QString &text) { errors << text; };
    KeyboardWidget &drawing = *window->keymap_editor->container;
    drawing.active_key = drawing.widgets.back();
    ASSERT_TRUE(drawing.active_key->desc.row);
    // Status, unlock keys and start go through; the keyboard is gone at the first poll.
    sim->set_faults(0, {0, 0, 0, 4});
    sim->clear_exchanges();
    // As a click would: the error leaves the event handler and reaches the user.
    QMetaObject::invokeMethod(
        window->keymap_editor, [this] { window->keymap_editor->set_key(RESET_KEYCODE); },
        Qt::QueuedConnection);
    QCoreApplication::processEvents();
    nolt::prompts().error = nullptr;

    EXPECT_EQ(steps, 1);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Unlocker::active(), nullptr);
    EXPECT_EQ(window->session->ui_lock_count(), 0);
    EXPECT_TRUE(window->tabs->isEnabled());
    EXPECT_TRUE(window->combobox_devices->isEnabled());
    EXPECT_EQ(sim->count_requests(0, {CMD_VIA_SET_KEYCODE}), 0u);

    // The list refreshes afterwards: the vanished keyboard is gone.
    window->session->autorefresh->update();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->combobox_devices->count(), 0);
}

TEST_F(WindowUnlock, AKeyboardFoundInTheMiddleOfAnUnlockFinishesItAndIsReadAgain)
{
    start(Json::object(), [this] {
        // An unlock started before the program came up (a replug in the middle of one).
        auto handle = sim->device();
        handle->open_path(sim->desc(0).path);
        Bytes start(33, 0);
        start[1] = CMD_VIA_NOLT_PREFIX;
        start[2] = CMD_NOLT_UNLOCK_START;
        handle->write(start);
        handle->read(32, 0);
        handle->close();
        sim->clear_exchanges();
    });
    EXPECT_GE(steps, 3);
    EXPECT_TRUE(locked_during_wait);
    EXPECT_EQ(window->session->ui_lock_count(), 0);
    EXPECT_EQ(sim->count_requests(0, {CMD_VIA_GET_LAYER_COUNT}), 2u) << "loaded, then read again";
    auto *kb = dynamic_cast<NoltKeyboard *>(window->session->autorefresh->current_device.get());
    ASSERT_TRUE(kb && kb->keyboard);
    EXPECT_EQ(kb->keyboard->get_unlock_status(), 1);
    EXPECT_FALSE(window->tabs->isHidden());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(WindowUnlock, MatrixTesterTabPollsOnlyWhileItIsShown)
{
    start({{"locked", false}});
    int index = -1;
    for (int i = 0; i < window->tabs->count(); ++i)
        if (window->tabs->tabText(i) == "Matrix tester")
            index = i;
    ASSERT_GE(index, 0);
    EXPECT_FALSE(window->matrix_test->timer.isActive());
    window->tabs->setCurrentIndex(index);
    EXPECT_TRUE(window->matrix_test->timer.isActive());
    window->tabs->setCurrentIndex(0);
    EXPECT_FALSE(window->matrix_test->timer.isActive());
}

} // namespace
