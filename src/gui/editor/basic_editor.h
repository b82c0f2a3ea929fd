// The contract every editor tab follows: a vertical layout that a container
// page takes over, told about each newly selected device.
#pragma once

#include "core/device/nolt_device.h"

#include <QVBoxLayout>
#include <memory>

namespace nolt
{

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

    std::shared_ptr<NoltDevice> device;

  private:
    QWidget *host_ = nullptr;
};

} // namespace nolt
