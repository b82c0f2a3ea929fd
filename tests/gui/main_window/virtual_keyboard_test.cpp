// The virtual keyboard of the no-device page, end to end: the button opens the
// built-in 40% board without hardware, and its keymap and layout options can
// be edited in memory.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/log.h"
#include "core/protocol/dummy_keyboard.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"
#include "gui/app_context.h"
#include "gui/autorefresh.h"
#include "gui/editor/keymap_editor.h"
#include "gui/editor/layout_editor.h"
#include "gui/i18n.h"
#include "gui/main_window.h"
#include "gui/prompts.h"
#include "gui/temp_settings.h"
#include "gui/themes.h"
#include "gui/widgets/clickable_widget.h"
#include "gui/widgets/keyboard_widget.h"
#include "gui/widgets/square_button.h"
#include "gui/widgets/tabbed_keycodes.h"
#include "gui/window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace nolt;

namespace
{

class VirtualKeyboard : public test::WindowFixture
{
  protected:
    VirtualKeyboard() : WindowFixture("en") {}

    // No keyboard on the bus.
    void open_window(const QString &base = QCoreApplication::applicationDirPath())
    {
        start(std::vector<Json>{}, nullptr, base);
        window->resize(1200, 860);
        window->show();
        settle();
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    Keyboard &keyboard()
    {
        auto *device = dynamic_cast<NoltKeyboard *>(window->session->autorefresh->current_device.get());
        EXPECT_NE(device, nullptr);
        EXPECT_NE(device->keyboard, nullptr);
        return *device->keyboard;
    }

    // Clicks a drawn key of the keymap editor on its face.
    void click_key(drawn::KeyWidget *key)
    {
        KeyboardWidget &w = *window->keymap_editor->container;
        const QRectF face = key->polygon.boundingRect();
        const QPointF p(face.center().x(), face.top() + face.height() * 0.3);
        QTest::mouseClick(&w, Qt::LeftButton, {}, (p * w.get_scale()).toPoint());
        ASSERT_EQ(w.active_key, key);
    }

    // Presses the keymap palette's button of a keycode.
    void press_palette(const char *qmk_id)
    {
        for (auto *b : window->keymap_editor->tabbed_keycodes->all_keycodes->findChildren<SquareButton *>())
            if (b->keycode && b->keycode->qmk_id() == qmk_id) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no palette button for " << qmk_id;
    }
};

} // namespace

TEST_F(VirtualKeyboard, NoDevicePageButtonOpensTheBuiltInBoardAndItsEditors)
{
    open_window();
    EXPECT_FALSE(window->no_device_page->isHidden());
    EXPECT_FALSE(window->btn_experience_virtual->isHidden());

    window->btn_experience_virtual->click();
    settle();
    ASSERT_EQ(window->combobox_devices->count(), 1);
    EXPECT_EQ(window->combobox_devices->itemText(0), "Lumo 42%");
    EXPECT_TRUE(window->no_device_page->isHidden());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    EXPECT_EQ(tab_labels(), (QStringList{"Keymap", "Layout", "Macros", "Buy Keyboard"}));
    Keyboard &kb = keyboard();
    ASSERT_NE(dynamic_cast<DummyKeyboard *>(&kb), nullptr);
    EXPECT_EQ(window->keymap_editor->keyboard.get(), &kb);
    EXPECT_TRUE(window->layout_editor->valid());
    ASSERT_FALSE(window->layout_editor->choices.empty());
    EXPECT_EQ(window->layout_editor->pack(), 0u) << "every option starts at choice 0";

    // A key edited through the palette, as a user would.
    auto &drawn_keys = window->keymap_editor->container->widgets;
    drawn::KeyWidget *first = nullptr;
    for (auto *k : drawn_keys)
        if (k->desc.row == 1 && k->desc.col == 1)
            first = k;
    ASSERT_NE(first, nullptr);
    click_key(first);
    press_palette("KC_A");
    press_palette("KC_S");
    EXPECT_EQ(kb.image().layout.at({0, 1, 1}), "KC_A");
    EXPECT_EQ(kb.image().layout.at({0, 1, 2}), "KC_S");
    EXPECT_EQ(kb.image().layout.at({1, 1, 1}), "KC_NO");

    // A layout option changed: the keymap editor hands the new word to the keyboard.
    auto *split = dynamic_cast<BooleanChoice *>(window->layout_editor->choices.at(0).get());
    ASSERT_NE(split, nullptr);
    window->tabs->setCurrentIndex(1);
    split->widget->click();
    settle();
    EXPECT_TRUE(split->choice);
    EXPECT_NE(kb.image().layout_options, 0);
    EXPECT_EQ(kb.image().layout_options, static_cast<int64_t>(window->layout_editor->pack()));

    window->tabs->setCurrentIndex(0);
    EXPECT_EQ(kb.exchange_count, 0u);

    // A periodic pass with still no keyboard keeps the offline board as it is.
    window->session->autorefresh->update();
    settle();
    EXPECT_EQ(&keyboard(), &kb);
    EXPECT_EQ(kb.image().layout.at({0, 1, 1}), "KC_A");
}

TEST_F(VirtualKeyboard, MissingResourceIsLoggedAndNothingElseHappens)
{
    set_language("en");
    std::vector<std::string> logged;
    log::set_sink([&](log::Level, const std::string &m) { logged.push_back(m); });
    // A program folder with the settings schema (which the start needs) and nothing else.
    QTemporaryDir base;
    QDir(base.path()).mkpath("resources/base");
    ASSERT_TRUE(
        QFile::copy(NOLT_RESOURCES "/qmk_settings.json", base.filePath("resources/base/qmk_settings.json")));
    open_window(base.path());
    window->btn_experience_virtual->click();
    settle();
    log::set_sink({});
    EXPECT_EQ(logged, std::vector<std::string>{"on_experience_virtual: 内置 40% 配列资源缺失"});
    EXPECT_EQ(window->combobox_devices->count(), 0);
    EXPECT_FALSE(window->no_device_page->isHidden());
}
