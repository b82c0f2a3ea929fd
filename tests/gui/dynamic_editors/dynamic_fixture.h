// Shared set-up of the dynamic-entry editor tests: the 60% simulated keyboard
// opened through the protocol loader and the four editors rebuilt for it.
#pragma once

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "gui/editor/alt_repeat_key.h"
#include "gui/editor/combos.h"
#include "gui/editor/key_override.h"
#include "gui/editor/tap_dance.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"
#include "gui/widgets/key_widget.h"
#include "gui/widgets/small_widgets.h"

#include <gtest/gtest.h>

#include <QSpinBox>

#include <memory>

class DynamicEditors : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        nolt::reset_keycodes();
        nolt::install_protocol();
        tap_dance = new nolt::TapDance();
        combos = new nolt::Combos();
        key_override = new nolt::KeyOverride();
        alt_repeat_key = new nolt::AltRepeatKey();
        for (nolt::BasicEditor *e : editors())
            e->resize(900, 700);
    }
    void TearDown() override
    {
        nolt::prompts().unlock = nullptr;
        for (nolt::BasicEditor *e : editors())
            delete e;
        if (device)
            device->close();
        device.reset();
        nolt::hidproxy::set_backend(nullptr);
        nolt::set_keyboard_loader(nullptr);
        nolt::reset_keycodes();
    }

    std::vector<nolt::BasicEditor *> editors() { return {tap_dance, combos, key_override, alt_repeat_key}; }

    // Opens the 60% keyboard with a knob; `overrides` replace members of its
    // scenario entry. Every editor is rebuilt and the exchange log cleared.
    void start(nolt::Json overrides = nolt::Json::object())
    {
        nolt::Json dev = {
            {"type", "keyboard"},
            {"definition", "../defs/lumo60_knob.json"},
            {"locked", false},
            {"tap_dance_entries", nolt::Json::parse("[[41, 53, 0, 0, 200], [4, 0, 0, 0, 150]]")},
            {"combo_entries", nolt::Json::parse("[[9, 10, 0, 0, 41]]")},
            {"key_override_entries", nolt::Json::parse("[[42, 76, 65535, 2, 0, 2, 135]]")},
            {"alt_repeat_key_entries", nolt::Json::parse("[[80, 79, 0, 8]]")}};
        for (auto &[k, v] : overrides.items())
            dev[k] = v;
        nolt::Json scenario = {{"devices", nolt::Json::array({dev})}};
        sim = nolt::sim::SimBackend::from_json(scenario, std::string(NOLT_FIXTURES) + "/scenarios");
        nolt::hidproxy::set_backend(sim);
        device = std::make_shared<nolt::NoltKeyboard>(sim->desc(0));
        device->open();
        rebuild();
    }

    void rebuild()
    {
        sim->clear_exchanges();
        for (nolt::BasicEditor *e : editors())
            e->rebuild(device);
    }

    nolt::Keyboard &kb() { return *device->keyboard; }
    size_t sent(const std::string &command) const
    {
        const auto counts = sim->command_counts(0);
        auto it = counts.find(command);
        return it == counts.end() ? 0 : it->second;
    }
    nolt::Bytes firmware_record(size_t table, size_t index)
    {
        nolt::Bytes out;
        sim->with_firmware(0, [&](nolt::sim::Firmware &f) {
            out = dynamic_cast<nolt::sim::KeyboardFirmware &>(f).memory().entries[table].at(index);
        });
        return out;
    }
    QString tab_text(nolt::DynamicEntryEditor *e, int i) { return e->tabs->tabText(i); }

    std::shared_ptr<nolt::sim::SimBackend> sim;
    std::shared_ptr<nolt::NoltKeyboard> device;
    nolt::TapDance *tap_dance = nullptr;
    nolt::Combos *combos = nullptr;
    nolt::KeyOverride *key_override = nullptr;
    nolt::AltRepeatKey *alt_repeat_key = nullptr;
    nolt::clock::ScopedSleeper sleeper{[](int) {}};
};
