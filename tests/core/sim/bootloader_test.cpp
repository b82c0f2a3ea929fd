// The simulated bootloader: it takes the announced number of pieces, keeps the
// image (in its state file when it has one), and on reboot starts its keyboard
// again, or stays when the image is incomplete; and its faults.
#include "core/sim/bootloader_firmware.h"
#include "sim_harness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace nolt::sim::testing
{
namespace
{

class SimBootloader : public ::testing::Test
{
  protected:
    void start(const Json &boot_overlay = Json::object(), const Json &kb_overlay = Json::object())
    {
        Json kb = keyboard_device({{"locked", true}});
        kb.merge_patch(kb_overlay);
        Json boot = {{"type", "bootloader"}, {"uid", "0x1122334455667788"}, {"present", true}};
        boot.merge_patch(boot_overlay);
        backend = SimBackend::from_json({{"devices", Json::array({kb, boot})}}, NOLT_FIXTURES);
        backend->unplug(0); // the keyboard is in its bootloader
        dev = backend->device();
        dev->open_path(backend->desc(1).path);
    }
    // One 64-byte message after report ID 0; the write's result.
    int write(Bytes msg)
    {
        msg.resize(64, 0);
        msg.insert(msg.begin(), 0);
        return dev->write(msg);
    }
    int command(std::initializer_list<uint8_t> args)
    {
        Bytes m{'Q', 'Z'};
        m.insert(m.end(), args.begin(), args.end());
        return write(m);
    }
    BootloaderFirmware &firmware()
    {
        BootloaderFirmware *fw = nullptr;
        backend->with_firmware(1, [&](Firmware &f) { fw = dynamic_cast<BootloaderFirmware *>(&f); });
        return *fw;
    }
    std::vector<std::string> present()
    {
        std::vector<std::string> p;
        for (const auto &d : backend->enumerate())
            p.push_back(d.path);
        return p;
    }

    std::shared_ptr<SimBackend> backend;
    std::unique_ptr<HidDevice> dev;
};

TEST_F(SimBootloader, APieceMayLookLikeACommandAndIsStillAPiece)
{
    start();
    command({0x02, 2, 0});
    EXPECT_EQ(write({'Q', 'Z', 0x03}), 65) << "piece 0 happens to start like the reboot command";
    write({7, 7, 7});
    EXPECT_EQ(firmware().received_pieces(), 2);
    Bytes expected(128, 0);
    expected[0] = 'Q';
    expected[1] = 'Z';
    expected[2] = 0x03;
    expected[64] = expected[65] = expected[66] = 7;
    EXPECT_EQ(firmware().image(), expected);
    EXPECT_TRUE(firmware().new_image());
    EXPECT_EQ(present().size(), 1u) << "no reboot yet";
}

TEST_F(SimBootloader, RebootStartsTheKeyboardOrStaysWithAnIncompleteImage)
{
    struct Case {
        const char *what;
        int announced, sent;
        bool insecure;
        bool keyboard_back, locked, factory_memory;
    };
    const Case cases[] = {
        {"reboot without flashing: the old firmware", -1, 0, false, true, true, false},
        {"a complete image: new firmware, memory cleared", 2, 2, false, true, true, true},
        {"a complete image with insecure start: unlocked", 2, 2, true, true, false, true},
        {"one piece missing: back into the bootloader", 2, 1, false, false, true, false},
    };
    for (const Case &c : cases) {
        start();
        backend->with_firmware(0, [](Firmware &f) {
            // A customised keymap that a new firmware forgets.
            const_cast<PersistentState &>(dynamic_cast<KeyboardFirmware &>(f).memory()).keymap[0] = 0x14;
        });
        if (c.announced >= 0)
            command({0x02, static_cast<uint8_t>(c.announced), 0});
        for (int i = 0; i < c.sent; ++i)
            write({static_cast<uint8_t>(i + 1)});
        if (c.insecure)
            command({0x04});
        command({0x03});
        const auto p = present();
        if (!c.keyboard_back) {
            EXPECT_EQ(p, std::vector<std::string>{backend->desc(1).path}) << c.what;
            continue;
        }
        EXPECT_EQ(p, std::vector<std::string>{backend->desc(0).path}) << c.what;
        backend->with_firmware(0, [&](Firmware &f) {
            auto &kb = dynamic_cast<KeyboardFirmware &>(f);
            EXPECT_EQ(kb.locked(), c.locked) << c.what;
            EXPECT_EQ(kb.memory().keymap[0] == 0x14, !c.factory_memory) << c.what;
        });
    }
}

TEST_F(SimBootloader, TheImageOutlivesTheProcessInItsStateFile)
{
    char tmpl[] = "/tmp/nolt-boot-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    struct Cleanup {
        std::string dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup{tmpl};
    const std::string state = std::string(tmpl) + "/boot.json";
    start({{"state_file", state}});
    command({0x02, 1, 0});
    write({0xAB, 0xCD});
    ASSERT_TRUE(std::filesystem::exists(state));
    start({{"state_file", state}});
    ASSERT_EQ(firmware().image().size(), 64u);
    EXPECT_EQ(firmware().image()[0], 0xAB);
    EXPECT_EQ(firmware().image()[1], 0xCD);

    {
        std::FILE *f = std::fopen(state.c_str(), "w");
        std::fputs("{\"image\": \"abc\"}", f);
        std::fclose(f);
    }
    EXPECT_THROW(start({{"state_file", state}}), ScenarioError);
}

TEST_F(SimBootloader, FaultsFailPiecesStopAnsweringOrKeepTheKeyboardAway)
{
    start({{"faults", {{"piece_failures", {{{"piece", 1}, {"times", 2}}}}}}});
    command({0x02, 3, 0});
    EXPECT_EQ(write({1}), 65);
    EXPECT_EQ(write({2}), -1);
    EXPECT_EQ(write({2}), -1);
    EXPECT_EQ(write({2}), 65);
    EXPECT_EQ(firmware().received_pieces(), 2);

    start({{"faults", {{"hang_after", 1}}}});
    command({0x00});
    EXPECT_EQ(dev->read(8, 0).size(), 8u);
    command({0x01});
    EXPECT_TRUE(dev->read(8, 0).empty()) << "the second request meets the hang";
    EXPECT_EQ(command({0x00}), -1);

    start({{"faults", {{"keyboard_stays_away", true}}}});
    command({0x03});
    EXPECT_TRUE(present().empty());
}

TEST_F(SimBootloader, AMisspeltFaultIsNamed)
{
    try {
        start({{"faults", {{"piece_failure", 1}}}});
        FAIL() << "accepted";
    } catch (const ScenarioError &e) {
        EXPECT_NE(std::string(e.what()).find("devices[1].faults.piece_failure"), std::string::npos)
            << e.what();
    }
}

} // namespace
} // namespace nolt::sim::testing
