// The contract every editor page follows: a widget, created once with the
// window and shown as a tab while it applies to the selected device, told
// about each newly selected or reloaded device.
#pragma once

#include "core/device/nolt_device.h"

#include <QWidget>
#include <memory>

class QVBoxLayout;

namespace nolt
{

// Why an action was dropped: its keyboard went, or was replaced by another,
// while a dialog of the action was open.
constexpr const char *KEYBOARD_CHANGED =
    "The keyboard was unplugged or changed while the dialog was open: nothing was written.";

class BasicEditor : public QWidget
{
    Q_OBJECT
  public:
    explicit BasicEditor(QWidget *parent = nullptr);

    // Whether the editor applies to the device last given; every editor overrides it.
    virtual bool valid();
    // Called for every editor each time the selected device changes or is
    // reloaded, in the window's tab order: an editor depends on no other
    // editor having been rebuilt first.
    virtual void rebuild(std::shared_ptr<NoltDevice> device);
    // The page became the shown tab, or stopped being it.
    virtual void activate() {}
    virtual void deactivate() {}

    // The keyboard of the device last given; none for a bootloader, no device
    // or a keyboard that is not loaded.
    std::shared_ptr<Keyboard> current_keyboard() const;

    std::shared_ptr<NoltDevice> device;

  protected:
    // The page's vertical layout, which the editor fills.
    QVBoxLayout *box() const { return box_; }

  private:
    QVBoxLayout *box_;
};

} // namespace nolt
