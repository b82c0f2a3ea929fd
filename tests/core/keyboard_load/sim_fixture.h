// A simulated backend with device 0 opened, put away after each test.
#pragma once

#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"

#include <gtest/gtest.h>

#include <memory>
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
