// Every screen of the program, in Chinese and in English, in a window the size
// of a 1280 x 800 screen: each visible label, button, tab title, group box
// title and menu entry must fit its rectangle by the font's metrics, and each
// window must fit the screen. With NOLT_SCREENSHOT_DIR set (`make screenshots`)
// every checked screen is also written there as a picture.
#include "gui/fit/text_fit.h"

#include "core/sim/sim_backend.h"
#include "gui/about_keyboard.h"
#include "gui/any_keycode_dialog.h"
#include "gui/custom_pages.h"
#include "gui/editor/keymap_editor.h"
#include "gui/flasher/flasher_fixture.h"
#include "gui/i18n.h"
#include "gui/qt_translations.h"
#include "gui/textbox_window.h"
#include "gui/themes.h"
#include "gui/unlocker.h"
#include "gui/util.h"
#include "gui/widgets/keyboard_widget.h"

#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <fstream>

using namespace nolt;
using namespace nolt::test;

namespace
{

// Widgets that shorten their text with an ellipsis on purpose, with why.
const std::set<QString> ELIDING = {};

class ScreensFit : public FlasherFixture, public ::testing::WithParamInterface<const char *>
{
  public:
    void SetUp() override
    {
        FlasherFixture::SetUp();
        // The offscreen platform's own screen is smaller.
        screen_override = QRect(QPoint(0, 0), QSize(1280, 800));
        set_language(GetParam());
        // Qt's own texts (file dialog, standard buttons) as the program loads them.
        ASSERT_TRUE(install_qt_translations(QCoreApplication::applicationDirPath()));
        Theme::set_theme("Dark");
        fit.eliding = ELIDING;
    }
    void TearDown() override
    {
        EXPECT_TRUE(fit.clips.isEmpty()) << fit.clips.join(QLatin1Char('\n')).toStdString();
        FlasherFixture::TearDown();
        install_qt_translations(QCoreApplication::applicationDirPath());
        screen_override = QRect();
    }

    QString lang() const { return QString::fromLatin1(GetParam()); }

    // The devices of a scenario file.
    static std::vector<Json> scenario(const char *name)
    {
        std::ifstream in(std::string(NOLT_FIXTURES) + "/scenarios/" + name);
        const Json doc = Json::parse(in);
        return doc.at("devices").get<std::vector<Json>>();
    }

    static void settle_layout()
    {
        // Size changes travel up the nested layouts one event round at a time.
        for (int i = 0; i < 6; ++i)
            settle();
    }

    void show_window()
    {
        window->show();
        settle_layout();
        window->resize(window_room() - (window->frameGeometry().size() - window->size()));
        settle_layout();
        fit.check_window_fits(window.get(), lang() + QStringLiteral(" main window"));
    }

    // The window as it stands, then every page of every tab widget in it
    // (the main tabs, and the tabs of the pages within them).
    void check_every_tab(const QString &screen)
    {
        QTabWidget *tabs = window->tabs;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            settle_layout();
            const QString tab = QStringLiteral("%1 tab %2 (%3)").arg(screen).arg(i).arg(tabs->tabText(i));
            fit.check(window.get(), tab);
            fit.check_window_fits(window.get(), tab);
            for (QTabWidget *inner : tabs->widget(i)->findChildren<QTabWidget *>()) {
                if (!inner->isVisible())
                    continue;
                for (int j = 1; j < inner->count(); ++j) {
                    inner->setCurrentIndex(j);
                    settle_layout();
                    fit.check(window.get(), QStringLiteral("%1 %2 page %3 (%4)")
                                                .arg(tab, inner->objectName())
                                                .arg(j)
                                                .arg(inner->tabText(j)));
                }
                inner->setCurrentIndex(0);
            }
        }
    }

    // A dialog the window opened, checked where it stands and closed.
    void check_dialog(QWidget *dialog, const QString &name)
    {
        ASSERT_NE(dialog, nullptr) << name.toStdString();
        settle_layout();
        fit.check(dialog, lang() + QLatin1Char(' ') + name);
        fit.check_window_fits(dialog, lang() + QLatin1Char(' ') + name);
        dialog->close();
        settle();
    }

    // The next modal dialog that runs its own loop, checked and rejected.
    void check_next_modal(const QString &name)
    {
        QTimer::singleShot(0, [this, name] {
            QWidget *modal = QApplication::activeModalWidget();
            settle_layout();
            if (!modal) {
                fit.clips << name + QStringLiteral(": no dialog opened");
                return;
            }
            fit.check(modal, lang() + QLatin1Char(' ') + name);
            fit.check_window_fits(modal, lang() + QLatin1Char(' ') + name);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
    }

    FitCheck fit;
};

TEST_P(ScreensFit, EveryTabOfKeyboardsWithEveryFeature)
{
    // The 60% with every editor (macros, the four entry tables, settings,
    // per-key lighting, encoders, layout options), then backlight and underglow.
    std::vector<Json> devices = scenario("sixty_knob.json");
    for (const Json &d : scenario("lighting.json"))
        devices.push_back(d);
    start(devices);
    show_window();
    for (int device = 0; device < 3; ++device) {
        choose(device);
        settle_layout();
        ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        check_every_tab(QStringLiteral("%1 keyboard %2").arg(lang()).arg(device));
    }
}

TEST_P(ScreensFit, NoDevicePageAndTheOfflineKeyboard)
{
    start(std::vector<Json>{});
    show_window();
    ASSERT_FALSE(window->no_device_page->isHidden());
    fit.check(window.get(), lang() + QStringLiteral(" no device"));

    window->btn_experience_virtual->click();
    settle_layout();
    ASSERT_EQ(window->combobox_devices->count(), 1);
    check_every_tab(lang() + QStringLiteral(" offline keyboard"));
}

TEST_P(ScreensFit, EveryMenu)
{
    start({sixty_knob()});
    show_window();
    QMenuBar *bar = window->menuBar();
    int n = 0;
    for (QAction *title : bar->actions()) {
        QMenu *menu = title->menu();
        if (!menu || !title->isVisible())
            continue;
        menu->popup(bar->mapToGlobal(bar->actionGeometry(title).bottomLeft()));
        settle_layout();
        const QString screen = QStringLiteral("%1 menu %2 (%3)").arg(lang()).arg(++n).arg(title->text());
        fit.check_menu(menu, screen);
        fit.save_picture(window.get(), menu, screen);
        menu->hide();
        settle();
    }
    EXPECT_GE(n, 6);
}

TEST_P(ScreensFit, EveryDialog)
{
    start({sixty_knob()});
    show_window();

    window->about_keyboard_act->trigger();
    check_dialog(window->about_keyboard_dlg, QStringLiteral("about keyboard"));
    window->about_lumo_act->trigger();
    check_dialog(window->about_lumo_dlg, QStringLiteral("about lumo"));
    window->about_nolt_act->trigger();
    check_dialog(window->about_nolt_box, QStringLiteral("about nolt"));

    // A message box of the program's own, in the language chosen.
    for (QAction *a : window->language_group->actions())
        if (a->data().toString() == lang())
            window->on_language_changed(a);
    check_dialog(window->message_box, QStringLiteral("message box"));
    prompts().warning = nullptr;
    window->show_warning(nolt::tr("MainWindow", "A firmware update is running. Wait until it ends before "
                                                "closing the window."));
    settle();
    QMessageBox *warning = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            warning = box;
    check_dialog(warning, QStringLiteral("warning box"));

    {
        AnyKeycodeDialog any("LCTL(KC_A)", window.get());
        any.show();
        check_dialog(&any, QStringLiteral("any keycode"));
    }
    {
        TextboxWindow text(QStringLiteral(R"([["text", "Lumo"], ["delay", 250]])"), QStringLiteral("nlm"),
                           QStringLiteral("Nolt macro"), QStringLiteral("utf-8"), window.get());
        text.show();
        check_dialog(&text, QStringLiteral("macro text editor"));
    }

    // Qt's file dialog, as the Firmware updater opens it.
    check_next_modal(QStringLiteral("file dialog"));
    flasher().on_click_select_file();
}

TEST_P(ScreensFit, UnlockDialogHalfWay)
{
    Json dev = sixty_knob();
    dev["locked"] = true;
    dev["unlock_counter"] = 10;
    dev["unlock_keys"] = Json::array({{0, 0}, {2, 0}, {4, 12}});
    start({dev});
    show_window();
    int polls = 0;
    bool checked = false;
    clock::ScopedSleeper halfway([&](int ms) {
        Unlocker *dialog = Unlocker::active();
        if (ms != 50 || !dialog)
            return;
        dialog->poller();
        if (++polls == 5) {
            settle_layout();
            fit.check(dialog, lang() + QStringLiteral(" unlock dialog"));
            fit.check_window_fits(dialog, lang() + QStringLiteral(" unlock dialog"));
            checked = true;
        }
    });
    window->security_unlock_act->trigger();
    settle();
    EXPECT_TRUE(checked);
}

TEST_P(ScreensFit, FirmwareUpdaterDuringAFlash)
{
    // A piece write that fails once makes the thread wait (10 ms) part way.
    start_flasher({flash_keyboard({{"locked", false}}),
                   flash_bootloader({{"faults", {{"piece_failures", {{{"piece", 3}, {"times", 1}}}}}}})});
    show_window();
    for (int i = 0; i < window->tabs->count(); ++i)
        if (window->tabs->widget(i) == &flasher())
            window->tabs->setCurrentIndex(i);

    // The flashing thread waits at that pause until the screen was checked.
    FlashPause pause;
    flasher().selected_firmware_path = write_package(
        make_package({payload_of(8 * 64)}), QStringLiteral("a-firmware-package-with-a-long-name.npk"));
    flasher().txt_firmware_file->setText(flasher().selected_firmware_path);
    flasher().on_click_flash();
    pause.wait_until_paused();
    settle_layout();
    const int progress = flasher().progress_bar->value();
    EXPECT_GT(progress, 0);
    EXPECT_LT(progress, 100);
    fit.check(window.get(), lang() + QStringLiteral(" flasher during a flash"));
    pause.release();
    flasher().wait_for_thread();
    EXPECT_EQ(flasher().progress_bar->value(), 100);
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreensFit, ::testing::Values("zh", "en"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });

} // namespace
