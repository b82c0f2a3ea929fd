// The Windows recorder: a frameless, always-on-top window whose keyboard hook
// reports the keys typed anywhere in the system while it records. It is built
// everywhere; off Windows its hook cannot start, so recording fails at once.
#pragma once

#include "gui/macro/recorder.h"
#include "gui/macro/windows_keyboard_hook.h"

namespace nolt
{

class WindowsRecorder : public Recorder
{
    Q_OBJECT
  public:
    explicit WindowsRecorder(QWidget *parent = nullptr);
    ~WindowsRecorder() override;

    void start(QWidget *near = nullptr) override;
    // Removes every hook, then hides the window and emits stopped.
    void stop() override;

  private:
    KeyboardHook hook_;
};

} // namespace nolt
