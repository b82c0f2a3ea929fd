// The contract every editor tab follows: a vertical layout that a container
// page takes over, told about each newly selected device.
#pragma once

#include "core/device/nolt_device.h"

#include <QVBoxLayout>
#include <memory>

namespace nolt
{

// Why an action was dropped: its keyboard went, or was replaced by another,
// while a dialog of the action was open.
constexpr const char *KEYBOARD_CHANGED =
    "The keyboard was unplugged or changed while the dialog was open: nothing was written.";

class BasicEditor : public QVBoxLayout
{
    Q_OBJECT
  public:
    explicit BasicEditor(QWidget *parent = nullptr);

    // Whether the editor applies to the device last given; every editor overrides it.
    virtual bool valid();
    // Called for every editor each time the selected device changes or is reloaded.
    virtual void rebuild(std::shared_ptr<NoltDevice> device);
    virtual void on_container_clicked() {}
    virtual void activate() {}
    virtual void deactivate() {}

    // The widget whose layout this editor is, created on first use: deleting it
    // deletes the editor. Its owner (the main window) deletes it; container
    // pages only show it and hand it back when they go.
    QWidget *host();

    // The keyboard of the device last given; none for a bootloader, no device
    // or a keyboard that is not loaded.
    std::shared_ptr<Keyboard> current_keyboard() const;

    std::shared_ptr<NoltDevice> device;

  private:
    QWidget *host_ = nullptr;
};

} // namespace nolt
