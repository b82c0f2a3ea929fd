// Pictures of the menus, the about dialogs and the Buy Keyboard tab for a
// person to look at: written only when NOLT_SCREENSHOT_DIR names a folder (run
// under xvfb-run for the platform's own fonts).
#include "core/keymap/keymaps.h"
#include "gui/about_keyboard.h"
#include "gui/custom_pages.h"
#include "gui/keycode_display.h"
#include "gui/menus/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkReply>
#include <QPainter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>

using namespace nolt;
using namespace nolt::test;

namespace
{

QString screenshot_dir()
{
    return qEnvironmentVariable("NOLT_SCREENSHOT_DIR");
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void save(const QPixmap &picture, const QString &name)
{
    EXPECT_TRUE(picture.save(QDir(screenshot_dir()).filePath(name))) << name.toStdString();
}

using Screenshots = WindowFixture;

TEST_F(Screenshots, MenusDialogsAndTheBuyKeyboardTabInChinese)
{
    if (screenshot_dir().isEmpty())
        GTEST_SKIP() << "set NOLT_SCREENSHOT_DIR to write the pictures";
    Theme::set_theme("Dark");
    store_setting("keymap", "German (QWERTZ)");
    // A showcase address that refuses the connection, for the failure view.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    store_setting("links/showcase", QStringLiteral("http://127.0.0.1:%1/showcase").arg(closed.serverPort()));
    closed.close();

    ShowcasePage::network_enabled = true;
    start({sixty_knob()});
    ShowcasePage::network_enabled = false;
    window->resize(1200, 820);
    window->show();
    settle();

    // Each menu opened over the window.
    QMenuBar *bar = window->menuBar();
    const QList<QMenu *> menus = {window->file_menu,     window->keyboard_layout_menu, window->security_menu,
                                  window->language_menu, window->theme_menu,           window->about_menu};
    int n = 1;
    for (QMenu *menu : menus) {
        const QRect at = bar->actionGeometry(menu->menuAction());
        menu->popup(bar->mapToGlobal(at.bottomLeft()));
        settle();
        QPixmap picture = window->grab();
        QPainter painter(&picture);
        painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
        painter.end();
        save(picture, QStringLiteral("menu_%1_%2.png").arg(n++).arg(menu->menuAction()->text()));
        menu->hide();
        settle();
    }

    window->about_keyboard_act->trigger();
    ASSERT_FALSE(window->about_keyboard_dlg.isNull());
    settle();
    save(window->about_keyboard_dlg->grab(), "about_keyboard_60.png");
    window->about_keyboard_dlg->close();

    ShowcasePage &page = *window->showcase_page;
    if (page.reply) {
        QSignalSpy spy(&page, &ShowcasePage::reply_released);
        ASSERT_TRUE(spy.wait(20000));
    }
    window->tabs->setCurrentIndex(window->tabs->count() - 1);
    settle();
    save(window->grab(), "showcase_failure.png");

    window->about_lumo_act->trigger();
    ASSERT_FALSE(window->about_lumo_dlg.isNull());
    settle();
    save(window->about_lumo_dlg->grab(), "about_lumo.png");
    window->about_lumo_dlg->close();
    KeycodeDisplay::set_keymap_override(keymap_qwerty());
}

} // namespace
