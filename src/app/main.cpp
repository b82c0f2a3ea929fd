// The configurator's entry point: creates the application and the one main
// window, runs the event loop, and shows a start-up failure box when that fails.
#include "core/device/hidproxy.h"
#include "core/keymap/keymaps.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"
#include "gui/app_context.h"
#include "gui/application.h"
#include "gui/macro/linux_recorder_mode.h"
#include "gui/main_window.h"
#include "gui/qt_translations.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <memory>

namespace
{

void show_startup_failure(int &argc, char **argv, const QString &message)
{
    try {
        std::unique_ptr<QApplication> own;
        if (!QApplication::instance())
            own = std::make_unique<QApplication>(argc, argv);
        QMessageBox::critical(nullptr, QString::fromUtf8("Nolt 汉化版启动失败"), message);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n%s\n", message.toUtf8().constData(), e.what());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The recorder mode runs with root rights through pkexec: it reads the
    // keyboards and prints their keys, before and without any GUI.
    if (nolt::is_linux_recorder_mode(argc, argv))
        return nolt::run_linux_recorder_mode();
    nolt::hidproxy::install_native_backend();
    QString failure;
    try {
        nolt::Application app(argc, argv);
        const QString base = QCoreApplication::applicationDirPath();
        const QString icon = base + QStringLiteral("/Icon.ico");
        if (QFileInfo::exists(icon))
            app.setWindowIcon(QIcon(icon));
        else if (QIcon::hasThemeIcon(QStringLiteral("nolt")))
            app.setWindowIcon(QIcon::fromTheme(QStringLiteral("nolt"))); // the installed copy's icon
        if (!nolt::install_qt_translations(base))
            std::fprintf(stderr, "Qt's own translations were not found: its dialogs stay in English\n");
        nolt::check_keymaps();
        nolt::install_protocol();
        nolt::sim::install_from_environment();
        nolt::ApplicationContext ctx(base);
        nolt::MainWindow window(ctx);
        window.show();
        // Start-up check of a copy (the package test): close the window, storing
        // its preferences as a user's close would, once it is up.
        if (qEnvironmentVariableIsSet("NOLT_CLOSE_WHEN_SHOWN"))
            QTimer::singleShot(0, &window, &QWidget::close);
        return app.exec();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    std::fprintf(stderr, "start-up failed: %s\n", failure.toUtf8().constData());
    show_startup_failure(argc, argv, failure);
    return 1;
}
