#include "gui/config_snapshots.h"

#include "core/device/nolt_device.h"
#include "core/protocol/config_history.h"
#include "core/protocol/keyboard_comm.h"
#include "gui/i18n.h"

namespace nolt::snapshots
{
namespace
{

const char *CONTEXT = "ConfigHistory";

struct State {
    std::function<void(const QString &)> sink;
    std::weak_ptr<Keyboard> keyboard;
    DeviceDesc desc;
    bool warned = false;
};

State &state()
{
    static State s;
    return s;
}

void keep(const Keyboard &kb, const DeviceDesc &desc)
{
    State &s = state();
    try {
        ConfigHistory().record(kb, desc);
    } catch (const std::exception &e) {
        if (s.warned)
            return;
        s.warned = true;
        if (s.sink)
            s.sink(nolt::tr(CONTEXT, "The configuration history could not be kept: %1")
                       .arg(QString::fromStdString(e.what())));
    }
}

} // namespace

void set_warning_sink(std::function<void(const QString &)> sink)
{
    state().sink = std::move(sink);
}

void keep_loaded(const NoltKeyboard &device)
{
    if (!device.keyboard || device.kind() == NoltDevice::Kind::Dummy)
        return;
    state().keyboard = device.keyboard;
    state().desc = device.desc;
    keep(*device.keyboard, device.desc);
}

bool loaded_desc(const Keyboard &kb, DeviceDesc &desc)
{
    const auto shown = state().keyboard.lock();
    if (shown.get() != &kb)
        return false;
    desc = state().desc;
    return true;
}

void keep_before_change(const Keyboard &kb)
{
    DeviceDesc desc;
    if (loaded_desc(kb, desc))
        keep(kb, desc);
}

void reset()
{
    state() = State{};
}

} // namespace nolt::snapshots
