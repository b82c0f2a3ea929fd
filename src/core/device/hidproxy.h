// The one place that chooses the HID backend. The rest of the program calls
// hidproxy::enumerate() and hidproxy::device() only.
#pragma once

#include "core/device/hid.h"

#include <memory>

namespace nolt::hidproxy
{

std::vector<DeviceDesc> enumerate();
std::unique_ptr<HidDevice> device();

// The backend in use; the platform's default (hidapi) until another is installed.
std::shared_ptr<HidBackend> backend();
// Installs this platform's native layer, before anything else reaches a
// device: the Windows HID layer on Windows (hidapi stays when it cannot load,
// the reason written to standard error); nothing elsewhere.
void install_native_backend();
// Replaces the backend (the simulator, a test double); nullptr restores the default.
void set_backend(std::shared_ptr<HidBackend> backend);

} // namespace nolt::hidproxy
