#include "gui/application.h"

#include <QMessageBox>
#include <cstdio>
#include <exception>

namespace nolt
{
namespace
{
Application::ErrorReporter g_reporter;

void show_warning(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Nolt"), message, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}
} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Nolt"));
    setOrganizationName(QStringLiteral("Nolt"));
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        report_error(QString::fromUtf8(e.what()));
    } catch (...) {
        report_error(QStringLiteral("unknown error"));
    }
    return false;
}

void Application::set_error_reporter(ErrorReporter reporter)
{
    g_reporter = std::move(reporter);
}

void Application::report_error(const QString &message)
{
    std::fprintf(stderr, "ERROR: %s\n", message.toUtf8().constData());
    if (g_reporter)
        g_reporter(message);
    else
        show_warning(message);
}

} // namespace nolt
