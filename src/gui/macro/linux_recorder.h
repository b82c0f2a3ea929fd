// The Linux recorder: runs this program a second time, with root rights
// through pkexec, in its recorder mode, and turns the "down:NAME" / "up:NAME"
// lines that child prints into keystrokes.
#pragma once

#include "gui/macro/recorder.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace nolt
{

class LinuxRecorder : public Recorder
{
    Q_OBJECT
  public:
    explicit LinuxRecorder(QWidget *parent = nullptr);
    ~LinuxRecorder() override;

    void start(QWidget *near = nullptr) override;
    void stop() override;

    // What pkexec is asked to run: the program's own executable, as an absolute
    // resolved path, followed by "--linux-recorder". `appimage` (the APPIMAGE
    // variable) takes its place only when it names an existing absolute regular
    // file; otherwise it is ignored and `warning` says so. Empty when no
    // executable can be named (`error` says why).
    static QStringList recorder_command(const QString &own_executable, const QByteArray &appimage,
                                        QString *warning, QString *error);
    // Splits one output line of the child into its event type and key name;
    // false for anything that is not "down:NAME" or "up:NAME".
    static bool parse_line(const QByteArray &line, bool *down, std::string *name);

    // The program that grants root rights: pkexec from the system folder.
    // Tests put a stand-in child here.
    QString launcher;
    // The running program's executable and the APPIMAGE variable, as found at creation.
    QString own_executable;
    QByteArray appimage;
    // How long stop waits for a capturing child to end after sending "q" (one
    // that has printed nothing yet is ended without a wait).
    int stop_timeout_ms = 3000;

    QProcess *process = nullptr;

  private:
    void on_ready_read();
    void on_error(QProcess::ProcessError error);
    void on_finished(int exit_code, QProcess::ExitStatus status);
    void end_process();
    // Ends a child that has not started capturing without waiting for it.
    void abandon_process();

    QByteArray pending_;
    bool stopping_ = false;
    // Whether the child has printed a line: until then pkexec may still be
    // asking for the password, and reads no "q".
    bool ready_ = false;
};

} // namespace nolt
