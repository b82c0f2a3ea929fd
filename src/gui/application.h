// The application object. Errors that escape an event handler (a keyboard that
// stops answering in the middle of a click, say) end up here: they are written
// to standard error and shown in a non-blocking warning, and the program goes on.
#pragma once

#include <QApplication>
#include <functional>

namespace nolt
{

class Application : public QApplication
{
    Q_OBJECT
  public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    static void report_error(const QString &message);
};

} // namespace nolt
