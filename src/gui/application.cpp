#include "gui/application.h"

#include "gui/error_text.h"
#include "gui/i18n.h"
#include "gui/prompts.h"

#include <QMessageBox>
#include <cstdio>
#include <exception>

namespace nolt
{
namespace
{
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
        report_error(error_text(e));
    } catch (...) {
        report_error(nolt::tr("MainWindow", "unknown error"));
    }
    return false;
}

void Application::report_error(const QString &message)
{
    std::fprintf(stderr, "ERROR: %s\n", message.toUtf8().constData());
    if (prompts().error)
        prompts().error(message);
    else
        show_warning(message);
}

} // namespace nolt
