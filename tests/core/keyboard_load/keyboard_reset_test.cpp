// Rebooting a keyboard into its bootloader, against the simulated firmware:
// only the Nolt extension can; a VIA-only keyboard says it cannot and stays.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace nolt;

namespace
{

class Reset : public test::SimFixture
{
  protected:
    // A keyboard with the given protocol, loaded as the program loads it: a
    // VIA-only one with its definition handed in, as the definition stack does.
    std::unique_ptr<Keyboard> load(int nolt_protocol)
    {
        const std::string definition = std::string(NOLT_FIXTURES) + "/defs/demo40.json";
        Json device = {{"type", "keyboard"},
                       {"definition", definition},
                       {"nolt_protocol", nolt_protocol},
                       {"locked", false},
                       {"uid", "0x1122334455667788"}};
        Json bootloader = {{"type", "bootloader"}, {"uid", "0x1122334455667788"}, {"present", false}};
        open_scenario(Json{{"devices", Json::array({device, bootloader})}}, NOLT_FIXTURES);
        auto kb = std::make_unique<Keyboard>(handle.get());
        if (nolt_protocol < 0) {
            const Json def = Json::parse(std::ifstream(definition));
            kb->reload(&def);
        } else {
            kb->reload();
        }
        sim->clear_exchanges();
        return kb;
    }

    int jumps()
    {
        int n = -1;
        sim->with_firmware(
            0, [&](sim::Firmware &f) { n = dynamic_cast<sim::KeyboardFirmware &>(f).bootloader_jumps(); });
        return n;
    }

    std::vector<int> sleeps;
    clock::ScopedSleeper sleeper{[this](int ms) { sleeps.push_back(ms); }};
};

TEST_F(Reset, ViaOnlyKeyboardSaysItCannotAndStaysUsable)
{
    auto kb = load(-1);
    EXPECT_FALSE(kb->can_reboot_to_bootloader());
    try {
        kb->reset();
        FAIL() << "a reset that did nothing was reported as done";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(
            e.what(),
            "the keyboard cannot reboot into its bootloader: its firmware does not offer that command");
    }
    EXPECT_EQ(sim->exchanges().size(), 1u) << "one attempt, answered at once";
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(jumps(), 0);
    // The handle stays open and the keyboard answers as before.
    ASSERT_EQ(kb->dev, handle.get());
    EXPECT_NO_THROW(kb->reload_layers());
    EXPECT_EQ(kb->layers, 4);
}

TEST_F(Reset, NoltKeyboardRebootsIntoItsBootloader)
{
    auto kb = load(6);
    EXPECT_TRUE(kb->can_reboot_to_bootloader());
    EXPECT_NO_THROW(kb->reset());
    EXPECT_EQ(jumps(), 1);
    EXPECT_EQ(kb->dev, nullptr);
    const auto devices = sim->enumerate();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].serial_number, "kasu:d4f8159c") << "the bootloader took the keyboard's place";
}

} // namespace
