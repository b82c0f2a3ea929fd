// A simulated backend with device 0 opened, put away after each test.
#pragma once

#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace nolt::test
{

// The unlock as the dialog runs it: the keys are held until the keyboard says unlocked.
inline void hold_unlock_keys(Keyboard &k)
{
    if (k.get_unlock_status())
        return;
    k.unlock_start();
    for (int i = 0; i < 100 && k.unlock_poll().at(0) != 1; ++i) {
    }
}

// A write as every caller makes it: the unlock first where the edit needs it
// (here as the dialog runs it, with the keys held), counted in `unlocks`.
inline Edit apply_unlocking(Keyboard &k, const Edit &edit, int &unlocks)
{
    if (k.needs_unlock(edit)) {
        ++unlocks;
        hold_unlock_keys(k);
    }
    return k.apply(edit);
}

// A macro restore as a caller makes it: unlocked first when it writes.
inline void restore_macros_unlocking(Keyboard &k, const Json &macros, int &unlocks)
{
    const std::optional<MacroRestorePlan> plan = k.plan_macro_restore(macros);
    if (plan && plan->fits && plan->data != k.image().macro && k.needs_unlock(MacroBufferEdit{plan->data})) {
        ++unlocks;
        hold_unlock_keys(k);
    }
    k.restore_macros(macros);
}

// A layout-file restore as a caller makes it: unlocked first when the file
// writes what a locked keyboard refuses.
inline RestoreReport restore_unlocking(Keyboard &k, const std::string &file, int &unlocks)
{
    if (k.restore_layout(file, true).needs_unlock) {
        ++unlocks;
        hold_unlock_keys(k);
    }
    return k.restore_layout(file);
}

class SimFixture : public ::testing::Test
{
  protected:
    void SetUp() override { reset_keycodes(); }
    void TearDown() override
    {
        if (handle)
            handle->close();
        hidproxy::set_backend(nullptr);
        reset_keycodes();
    }

    // Installs the scenario's devices as the HID backend and opens device 0.
    void open_scenario(const Json &scenario, const std::string &base_dir)
    {
        sim = sim::SimBackend::from_json(scenario, base_dir);
        hidproxy::set_backend(sim);
        handle = hidproxy::device();
        handle->open_path(sim->desc(0).path);
    }

    std::shared_ptr<sim::SimBackend> sim;
    std::unique_ptr<HidDevice> handle;
};

} // namespace nolt::test
