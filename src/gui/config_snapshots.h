// The window's side of the configuration history: what a completed load read
// is kept, and so is the configuration a restore or reset is about to replace.
// A history that cannot be written is told once per run, never a stop.
#pragma once

#include "core/device/hid.h"

#include <QString>
#include <functional>
#include <memory>

namespace nolt
{

class Keyboard;
class NoltKeyboard;

namespace snapshots
{

// Where the one warning goes (the session's warning).
void set_warning_sink(std::function<void(const QString &)> sink);
// After a completed load of the device's keyboard; the offline keyboard is not kept.
void keep_loaded(const NoltKeyboard &device);
// Before a change replaces the configuration of the keyboard last loaded.
void keep_before_change(const Keyboard &kb);
// The description of the device the keyboard was loaded from; empty when it is not the last one loaded.
bool loaded_desc(const Keyboard &kb, DeviceDesc &desc);
// Forgets the keyboard and the warning given (tests).
void reset();

} // namespace snapshots
} // namespace nolt
