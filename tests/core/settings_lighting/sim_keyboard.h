// A Keyboard loaded from a simulated keyboard, with every exchange's attempt
// count recorded, for the settings and lighting tests.
#pragma once

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/settings.h"
#include "core/sim/sim_backend.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class SimKeyboardTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        nolt::reset_keycodes();
        nolt::set_settings_schema(
            std::make_shared<nolt::SettingsSchema>(nolt::SettingsSchema::load_file(shipped_schema_path())));
    }
    void TearDown() override
    {
        if (handle)
            handle->close();
        nolt::hidproxy::set_backend(nullptr);
        nolt::set_settings_schema(nullptr);
        nolt::reset_keycodes();
    }

    static std::string shipped_schema_path() { return std::string(NOLT_RESOURCES) + "/qmk_settings.json"; }

    // The 60% board of the gallery with `overrides` over its scenario entry.
    static nolt::Json device(const nolt::Json &overrides = nolt::Json::object())
    {
        nolt::Json d = {{"type", "keyboard"}, {"definition", "../defs/lumo60_knob.json"}, {"locked", false}};
        for (auto &[k, v] : overrides.items())
            d[k] = v;
        return d;
    }

    // Opens device `index` of the scenario and creates its Keyboard, not loaded yet.
    nolt::Keyboard &open(const nolt::Json &devices, size_t index = 0)
    {
        sim = nolt::sim::SimBackend::from_json({{"devices", devices}},
                                               std::string(NOLT_FIXTURES) + "/scenarios");
        nolt::hidproxy::set_backend(sim);
        handle = nolt::hidproxy::device();
        handle->open_path(sim->desc(index).path);
        device_index = index;
        kb = std::make_unique<nolt::Keyboard>(
            handle.get(), [this](nolt::HidDevice *d, const nolt::Bytes &msg, int retries) {
                attempts.push_back(retries);
                return nolt::default_usb_send(d, msg, retries);
            });
        return *kb;
    }

    // Opens and loads; the exchange log then starts empty.
    nolt::Keyboard &load(const nolt::Json &devices, size_t index = 0)
    {
        open(devices, index).reload();
        clear();
        return *kb;
    }

    void clear()
    {
        sim->clear_exchanges();
        attempts.clear();
    }

    // The requests sent since the last clear, each cut to `len` bytes.
    std::vector<nolt::Bytes> requests(size_t len = 8) const
    {
        std::vector<nolt::Bytes> out;
        for (const auto &e : sim->exchanges())
            if (e.device == device_index)
                out.emplace_back(e.request.begin(), e.request.begin() + std::min(len, e.request.size()));
        return out;
    }

    size_t count(const nolt::Bytes &prefix) const { return sim->count_requests(device_index, prefix); }

    std::shared_ptr<nolt::sim::SimBackend> sim;
    std::unique_ptr<nolt::HidDevice> handle;
    std::unique_ptr<nolt::Keyboard> kb;
    size_t device_index = 0;
    std::vector<int> attempts; // the attempt count of each exchange, in order
    nolt::clock::ScopedSleeper sleeper{[](int) {}};
};
