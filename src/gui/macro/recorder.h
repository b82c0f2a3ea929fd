// The macro recorders: a small always-on-top window with one "Stop recording"
// button that captures the computer's key presses and releases system-wide
// while it is shown. Each platform has its own; create_recorder picks it.
#pragma once

#include "gui/macro/macro_key.h"

#include <QMetaType>
#include <QString>
#include <QWidget>

#include <memory>
#include <string>

class QPushButton;

Q_DECLARE_METATYPE(nolt::BasicKeyPtr)

namespace nolt
{

class Recorder : public QWidget
{
    Q_OBJECT
  public:
    explicit Recorder(QWidget *parent = nullptr);

    // Shows the window at the top of the screen `near` is on and begins capturing.
    virtual void start(QWidget *near = nullptr);
    // Ends capturing, hides the window and emits stopped.
    virtual void stop();
    bool is_recording() const { return recording_; }

    // A captured event: a press or release of a key with a recorder alias
    // becomes a keystroke; any other name is dropped.
    void on_key_event(bool down, const std::string &name);

    QPushButton *btn_stop;

  signals:
    void keystroke(nolt::BasicKeyPtr key);
    void stopped();
    // Capturing could not start or ended on its own; stopped follows.
    void failed(const QString &message);

  protected:
    // Hides the window and emits stopped, once per recording.
    void finish();
    bool recording_ = false;
};

// The recorder of this platform, or none where there is none (the pages then
// hide their record button).
std::unique_ptr<Recorder> create_recorder();

} // namespace nolt
