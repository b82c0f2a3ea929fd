#include "gui/macro/linux_recorder.h"

#include "core/log.h"
#include "gui/i18n.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace nolt
{

namespace
{

const char *const CONTEXT = "Recorder";
const char *const RECORDER_MODE = "--linux-recorder";
// A child that never ends its line is not allowed to fill the memory.
constexpr int MAX_LINE = 4096;

QString default_launcher()
{
    for (const char *path : {"/usr/bin/pkexec", "/bin/pkexec"})
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    return {};
}

} // namespace

LinuxRecorder::LinuxRecorder(QWidget *parent) : Recorder(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    launcher = default_launcher();
    own_executable = QCoreApplication::applicationFilePath();
    appimage = qgetenv("APPIMAGE");
}

LinuxRecorder::~LinuxRecorder()
{
    if (process) {
        process->disconnect(this);
        if (ready_)
            end_process();
        else
            abandon_process();
    }
}

QStringList LinuxRecorder::recorder_command(const QString &own_executable, const QByteArray &appimage,
                                            QString *warning, QString *error)
{
    if (!appimage.isEmpty()) {
        const QString path = QString::fromLocal8Bit(appimage);
        const QFileInfo info(path);
        const QFileInfo target(info.canonicalFilePath());
        if (info.isAbsolute() && info.exists() && target.isFile())
            return {target.absoluteFilePath(), QString::fromLatin1(RECORDER_MODE)};
        if (warning)
            *warning =
                QStringLiteral("APPIMAGE=%1 is not an existing absolute file; it is ignored").arg(path);
    }
    const QFileInfo own(own_executable);
    const QString resolved = own.canonicalFilePath();
    if (own_executable.isEmpty() || !own.isAbsolute() || resolved.isEmpty() ||
        !QFileInfo(resolved).isFile()) {
        if (error)
            *error = QStringLiteral("the program's own executable cannot be found (%1)").arg(own_executable);
        return {};
    }
    return {resolved, QString::fromLatin1(RECORDER_MODE)};
}

bool LinuxRecorder::parse_line(const QByteArray &line, bool *down, std::string *name)
{
    const QString text = QString::fromUtf8(line).trimmed();
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == text.size() - 1)
        return false;
    const QString type = text.left(colon);
    if (type != QLatin1String("down") && type != QLatin1String("up"))
        return false;
    *down = type == QLatin1String("down");
    *name = text.mid(colon + 1).toStdString();
    return true;
}

void LinuxRecorder::start(QWidget *near)
{
    Recorder::start(near);

    QString warning, error;
    const QStringList command = recorder_command(own_executable, appimage, &warning, &error);
    if (!warning.isEmpty())
        log::warning(warning.toStdString());
    if (launcher.isEmpty())
        error = nolt::tr(CONTEXT, "pkexec was not found; install polkit to record macros on Linux.");
    if (command.isEmpty() || !error.isEmpty()) {
        emit failed(error);
        finish();
        return;
    }
    pending_.clear();
    stopping_ = false;
    ready_ = false;
    process = new QProcess(this);
    connect(process, &QProcess::readyReadStandardOutput, this, &LinuxRecorder::on_ready_read);
    connect(process, &QProcess::errorOccurred, this, &LinuxRecorder::on_error);
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &LinuxRecorder::on_finished);
    process->start(launcher, command, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void LinuxRecorder::stop()
{
    if (!process) {
        finish();
        return;
    }
    stopping_ = true;
    if (ready_)
        end_process();
    else
        abandon_process();
    finish();
}

void LinuxRecorder::abandon_process()
{
    // Nothing can have been captured yet, and a password prompt may hold pkexec
    // for as long as it stays open: the child is ended and left to finish alone.
    QProcess *p = process;
    process = nullptr;
    p->disconnect(this);
    if (p->state() == QProcess::NotRunning) {
        p->deleteLater();
        return;
    }
    connect(p, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), p, &QObject::deleteLater);
    p->write("q");
    p->closeWriteChannel();
    p->kill();
}

void LinuxRecorder::end_process()
{
    QProcess *p = process;
    process = nullptr;
    if (p->state() != QProcess::NotRunning) {
        p->write("q");
        p->closeWriteChannel();
        if (!p->waitForFinished(stop_timeout_ms)) {
            log::warning("the key recorder did not end after it was asked to; it is stopped");
            p->kill();
            p->waitForFinished(stop_timeout_ms);
        }
    }
    // Lines that arrived while it ended still count.
    process = p;
    on_ready_read();
    process = nullptr;
    p->disconnect(this);
    p->deleteLater();
}

void LinuxRecorder::on_ready_read()
{
    if (!process)
        return;
    pending_ += process->readAllStandardOutput();
    for (int eol = pending_.indexOf('\n'); eol >= 0; eol = pending_.indexOf('\n')) {
        ready_ = true;
        const QByteArray line = pending_.left(eol);
        pending_.remove(0, eol + 1);
        bool down = false;
        std::string name;
        if (parse_line(line, &down, &name))
            on_key_event(down, name);
    }
    if (pending_.size() > MAX_LINE)
        pending_.clear();
}

void LinuxRecorder::on_error(QProcess::ProcessError error)
{
    // Only a child that never ran ends here; the other errors end in on_finished.
    if (error != QProcess::FailedToStart || stopping_ || !process)
        return;
    QProcess *p = process;
    process = nullptr;
    p->disconnect(this);
    p->deleteLater();
    emit failed(nolt::tr(CONTEXT, "The key recorder could not be started: {}")
                    .replace(QLatin1String("{}"), p->errorString()));
    finish();
}

void LinuxRecorder::on_finished(int exit_code, QProcess::ExitStatus status)
{
    if (stopping_ || !process)
        return;
    on_ready_read();
    QProcess *p = process;
    process = nullptr;
    const QString details = QString::fromUtf8(p->readAllStandardError()).trimmed();
    p->disconnect(this);
    p->deleteLater();
    // pkexec ends with 126 when the person dismissed the authentication and
    // with 127 when it was refused or could not be obtained.
    QString message;
    if (status == QProcess::NormalExit && exit_code == 126)
        message = nolt::tr(CONTEXT, "Authentication was cancelled; nothing can be recorded.");
    else if (status == QProcess::NormalExit && exit_code == 127)
        message =
            nolt::tr(CONTEXT, "Authentication was refused or is not available; nothing can be recorded.");
    else
        message = nolt::tr(CONTEXT, "The key recorder stopped unexpectedly.");
    if (!details.isEmpty())
        message += QLatin1Char('\n') + details.right(500);
    emit failed(message);
    finish();
}

} // namespace nolt
