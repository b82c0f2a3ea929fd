// The contract every editor page follows: a widget, created once with the
// window and shown as a tab while it applies to the selected device, told
// about each newly selected or reloaded device.
#pragma once

#include "core/device/nolt_device.h"
#include "core/protocol/edit.h"

#include <QWidget>
#include <memory>
#include <vector>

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
    // Edits made to the keyboard elsewhere (an undo or redo): the page shows
    // what the keyboard holds now where they touch it, without reading it.
    virtual void show_edits(const std::vector<Edit> &edits) { (void)edits; }
    // Whether the page holds edits the user has not saved yet; it emits
    // unsaved_changed whenever that may have changed.
    virtual bool has_unsaved_edits() const { return false; }

    // The keyboard of the device last given; none for a bootloader, no device
    // or a keyboard that is not loaded.
    std::shared_ptr<Keyboard> current_keyboard() const;

    std::shared_ptr<NoltDevice> device;

  signals:
    void unsaved_changed();

  protected:
    // The page's vertical layout, which the editor fills.
    QVBoxLayout *box() const { return box_; }

  private:
    QVBoxLayout *box_;
};

} // namespace nolt
