// Two keyboards of different keycode generations, loaded one after the other
// against the simulator: each goes on reading and writing keycodes with its
// own numbers, whichever was loaded (or selected for display) last.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/macro.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nolt;

namespace
{

// MO(n) in each generation: the numbers that differ between the two.
constexpr uint16_t MO_V5 = 0x5100;
constexpr uint16_t MO_V6 = 0x5220;

class TwoGenerations : public test::SimFixture
{
  protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        Json devices = Json::array();
        for (int protocol : {5, 6}) {
            const int mo1 = (protocol == 6 ? MO_V6 : MO_V5) | 1;
            devices.push_back({{"type", "keyboard"},
                               {"definition", "../defs/lumo60_knob.json"},
                               {"serial_number", "nolt:0000000" + std::to_string(protocol)},
                               {"nolt_protocol", protocol},
                               {"locked", false},
                               {"keymap", Json::array({Json::array({Json::array({mo1})})})},
                               {"tap_dance_entries", Json::array({Json::array({mo1, 0, 0, 0, 200})})}});
        }
        open_scenario({{"devices", devices}}, std::string(NOLT_FIXTURES) + "/scenarios");
        second = hidproxy::device();
        second->open_path(sim->desc(1).path);
        v5 = std::make_unique<Keyboard>(handle.get());
        v6 = std::make_unique<Keyboard>(second.get());
        v5->reload();
        macro_before = v5->macro_serialize(tap_mo1());
        v6->reload(); // selected last, as a newly shown keyboard is
    }

    void TearDown() override
    {
        v5.reset();
        v6.reset();
        if (second)
            second->close();
        SimFixture::TearDown();
    }

    static MacroActions tap_mo1() { return {std::make_shared<ActionTap>(std::vector<std::string>{"MO(1)"})}; }

    sim::PersistentState memory(size_t device)
    {
        sim::PersistentState out;
        sim->with_firmware(
            device, [&](sim::Firmware &f) { out = dynamic_cast<sim::KeyboardFirmware &>(f).memory(); });
        return out;
    }

    std::unique_ptr<HidDevice> second;
    std::unique_ptr<Keyboard> v5, v6;
    Bytes macro_before;
    clock::ScopedSleeper sleeper{[](int) {}};
};

TEST_F(TwoGenerations, EachKeyboardReadsItsKeymapAndEntriesWithItsOwnNumbers)
{
    ASSERT_EQ(Keycode::protocol(), 6);
    EXPECT_EQ(v5->keycodes().protocol(), 5);
    EXPECT_EQ(v5->image().layout.at({0, 0, 0}), "MO(1)");
    EXPECT_EQ(v6->image().layout.at({0, 0, 0}), "MO(1)");
    EXPECT_EQ(v5->tap_dance_get(0).on_tap, "MO(1)");
    EXPECT_EQ(v6->tap_dance_get(0).on_tap, "MO(1)");
    // Read again after the other keyboard loaded: still its own generation.
    v5->reload_keymap();
    EXPECT_EQ(v5->image().layout.at({0, 0, 0}), "MO(1)");
}

TEST_F(TwoGenerations, TheFirstKeyboardStillWritesItsOwnNumbersAfterTheSecondLoaded)
{
    v5->set_key(0, 0, 1, "MO(2)");
    v6->set_key(0, 0, 1, "MO(2)");
    // Row 0, column 1 of layer 0.
    EXPECT_EQ(memory(0).keymap.at(1), MO_V5 | 2);
    EXPECT_EQ(memory(1).keymap.at(1), MO_V6 | 2);

    ASSERT_FALSE(v5->encoderpos.empty());
    const int idx = v5->encoderpos.front();
    v5->set_encoder(0, idx, 0, "MO(3)");
    EXPECT_EQ(memory(0).encoders.at(static_cast<size_t>(idx) * 2), MO_V5 | 3);

    TapDanceEntry td = v5->tap_dance_get(0);
    td.on_hold = "MO(3)";
    v5->tap_dance_set(0, td);
    const Bytes record = memory(0).entries[0].at(0);
    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(record[2] | (record[3] << 8), MO_V5 | 3);

    EXPECT_EQ(v5->macro_serialize(tap_mo1()), macro_before);
}

TEST_F(TwoGenerations, ALayoutFileRestoresWithTheKeyboardsOwnNumbers)
{
    const std::string saved = v5->save_layout();
    v5->set_key(0, 0, 0, "KC_A");
    ASSERT_EQ(memory(0).keymap.at(0), 0x04);
    v5->restore_layout(saved);
    EXPECT_EQ(memory(0).keymap.at(0), MO_V5 | 1);
    EXPECT_EQ(v5->image().layout.at({0, 0, 0}), "MO(1)");
}

} // namespace
