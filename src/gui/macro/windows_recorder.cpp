#include "gui/macro/windows_recorder.h"

#include <QMetaObject>
#include <QPointer>
#include <exception>

namespace nolt
{

WindowsRecorder::WindowsRecorder(QWidget *parent) : Recorder(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint);
}

WindowsRecorder::~WindowsRecorder()
{
    hook_.stop();
}

void WindowsRecorder::start(QWidget *near)
{
    Recorder::start(near);
    try {
        // The hook calls back on its own thread: each key reaches the recorder
        // as a queued call on the GUI thread.
        QPointer<WindowsRecorder> self(this);
        hook_.start([self](bool down, const std::string &name) {
            QMetaObject::invokeMethod(
                self.data(),
                [self, down, name] {
                    if (self && self->is_recording())
                        self->on_key_event(down, name);
                },
                Qt::QueuedConnection);
        });
    } catch (const std::exception &e) {
        emit failed(QString::fromUtf8(e.what()));
        finish();
    }
}

void WindowsRecorder::stop()
{
    hook_.stop();
    finish();
}

} // namespace nolt
