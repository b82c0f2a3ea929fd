#include "gui/macro/recorder.h"

#include "gui/i18n.h"
#include "gui/macro/linux_recorder.h"
#include "gui/macro/windows_recorder.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace nolt
{

namespace
{
const char *const CONTEXT = "Recorder";
}

Recorder::Recorder(QWidget *parent) : QWidget(parent)
{
    qRegisterMetaType<nolt::BasicKeyPtr>();
    btn_stop = new QPushButton(nolt::tr(CONTEXT, "Stop recording"));
    connect(btn_stop, &QPushButton::clicked, this, &Recorder::stop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(btn_stop);
}

void Recorder::start(QWidget *near)
{
    recording_ = true;
    adjustSize();
    QScreen *screen = near ? near->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const int centre = area.x() + area.width() / 2;
        move(qRound(centre - width() / 2.0), screen->geometry().y());
    }
    show();
}

void Recorder::stop()
{
    finish();
}

void Recorder::finish()
{
    if (!recording_)
        return;
    recording_ = false;
    hide();
    emit stopped();
}

void Recorder::on_key_event(bool down, const std::string &name)
{
    const KeycodePtr keycode = Keycode::find_by_recorder_alias(name);
    if (!keycode)
        return;
    if (down)
        emit keystroke(std::make_shared<KeyDown>(keycode));
    else
        emit keystroke(std::make_shared<KeyUp>(keycode));
}

std::unique_ptr<Recorder> create_recorder()
{
#if defined(__linux__)
    return std::make_unique<LinuxRecorder>();
#elif defined(_WIN32)
    return std::make_unique<WindowsRecorder>();
#else
    return nullptr;
#endif
}

} // namespace nolt
