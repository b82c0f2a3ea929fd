// The flashing routine against the simulated bootloader: its checks, in the
// order that keeps every piece unwritten until all four have passed, its
// progress, and its ends when the bootloader fails.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/firmware/firmware_fixture.h"
#include "core/log.h"

#include <gtest/gtest.h>

using namespace nolt;
using namespace nolt::test;

namespace
{

struct FlashRun {
    std::vector<std::string> log;
    std::vector<double> progress;
    std::string complete, error;
};

class CmdFlash : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        hidproxy::set_backend(nullptr);
        log::set_sink(nullptr);
    }

    // A bootloader alone on the bus (device 1), its keyboard (device 0) away.
    void start(const Json &boot_overlay = Json::object())
    {
        Json boot = flash_bootloader(boot_overlay);
        boot["present"] = true;
        sim = sim::SimBackend::from_json(
            {{"devices", Json::array({flash_keyboard({{"present", false}}), boot})}},
            std::string(NOLT_FIXTURES) + "/scenarios");
        hidproxy::set_backend(sim);
        device = std::make_unique<NoltBootloader>(sim->desc(1));
        device->open();
    }

    FlashRun flash(const Bytes &package, bool insecure = false)
    {
        FlashRun r;
        FlashCallbacks cb;
        cb.log = [&](const std::string &s) { r.log.push_back(s); };
        cb.progress = [&](double f) { r.progress.push_back(f); };
        cb.complete = [&](const std::string &s) { r.complete = s; };
        cb.error = [&](const std::string &s) { r.error = s; };
        cmd_flash(*device, package, insecure, cb);
        EXPECT_NE(r.complete.empty(), r.error.empty()) << "exactly one end";
        return r;
    }

    size_t pieces_sent() const
    {
        size_t n = 0;
        bool flashing = false;
        for (const auto &e : sim->exchanges()) {
            if (flashing && !(e.request[0] == 'Q' && e.request[1] == 'Z'))
                ++n;
            else if (e.request[0] == 'Q' && e.request[1] == 'Z' && e.request[2] == 0x02)
                flashing = true;
        }
        return n;
    }

    std::shared_ptr<sim::SimBackend> sim;
    std::unique_ptr<NoltBootloader> device;
    std::vector<int> sleeps;
    clock::ScopedSleeper sleeper{[this](int ms) { sleeps.push_back(ms); }};
};

TEST_F(CmdFlash, HundredBytesArePaddedToTwoPiecesWithProgressHalfThenWhole)
{
    start();
    const Bytes payload = payload_of(100);
    const FlashRun r = flash(make_package({payload}));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.complete, "Done!");
    EXPECT_EQ(r.progress, (std::vector<double>{0.5, 1.0}));
    Bytes padded = payload;
    padded.resize(128, 0);
    // The keyboard came back with the new image, so read what the bootloader kept.
    EXPECT_EQ(bootloader_image(*sim, 1), padded);
    const std::vector<std::string> expected = {"* Firmware build date: 2024-05-01 08:30:00 (UTC)",
                                               "* Bootloader version: 1", "* Nolt ID: 8877665544332211",
                                               "Flashing...", "Rebooting..."};
    EXPECT_EQ(r.log, expected);
    // Start flashing announces 2 pieces, little-endian.
    const auto ex = sim->exchanges();
    ASSERT_EQ(ex.size(), 6u); // version, UID, start, 2 pieces, reboot
    EXPECT_EQ(ex[2].request[3], 2);
    EXPECT_EQ(ex[2].request[4], 0);
    EXPECT_EQ(kasu_commands(*sim, 1, 0x04), 0u) << "no insecure start unless a layout is restored";
    EXPECT_TRUE(sim->enumerate().size() == 1 && sim->enumerate()[0].path == sim->desc(0).path)
        << "the bootloader left and the keyboard came back";
}

TEST_F(CmdFlash, BothSignaturesFlashAlike)
{
    for (const char *signature : {"RORIVO00", "NOLTFW01"}) {
        start();
        PackageRecipe recipe;
        recipe.signature = signature;
        const FlashRun r = flash(make_package(recipe));
        EXPECT_EQ(r.complete, "Done!") << signature;
        EXPECT_EQ(pieces_sent(), 2u) << signature;
    }
}

TEST_F(CmdFlash, NoPieceIsWrittenBeforeAllFourChecksPassed)
{
    struct Case {
        const char *what;
        Json boot;
        PackageRecipe recipe;
        std::string error;
        size_t requests; // what reached the bootloader
    };
    PackageRecipe bad_signature;
    bad_signature.signature = "NOLTFW02";
    PackageRecipe bad_digest;
    bad_digest.bad_digest = true;
    PackageRecipe other_uid;
    other_uid.uid = uid_bytes(0x0102030405060708ULL);
    const std::string digest = hex_text(sha256_of(PackageRecipe().payload));
    Bytes flipped = sha256_of(PackageRecipe().payload);
    flipped[0] ^= 0xFF;
    const Case cases[] = {
        {"signature", Json::object(), bad_signature, "Error: Invalid signature", 0},
        {"digest", Json::object(), bad_digest,
         "Error: Firmware failed integrity check\n\texpected=" + hex_text(flipped) + "\n\tgot=" + digest, 0},
        {"bootloader version 2", {{"version", 2}}, PackageRecipe(), "Error: Unsupported bootloader version", 1},
        {"UID", Json::object(), other_uid,
         "Error: Firmware package was built for different device\n\texpected=0807060504030201\n\tgot="
         "8877665544332211",
         2},
    };
    for (const Case &c : cases) {
        start(c.boot);
        const FlashRun r = flash(make_package(c.recipe));
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(sim->exchanges().size(), c.requests) << c.what;
        EXPECT_EQ(kasu_commands(*sim, 1, 0x02), 0u) << c.what;
        EXPECT_TRUE(r.progress.empty()) << c.what;
        EXPECT_TRUE(bootloader_image(*sim, 1).empty()) << c.what;
    }
}

TEST_F(CmdFlash, UnsetBootloaderUidWarnsAndFlashesOnlyAMatchingPackage)
{
    const std::string warning = "\n\n\n!!! WARNING !!!\nBootloader UID is not set, make sure to configure it "
                                "before releasing production firmware\n!!! WARNING !!!\n\n";
    for (bool matching : {true, false}) {
        start({{"uid", "0xFFFFFFFFFFFFFFFF"}});
        PackageRecipe recipe;
        recipe.uid = matching ? Bytes(8, 0xFF) : uid_bytes(FLASH_UID);
        const FlashRun r = flash(make_package(recipe));
        EXPECT_NE(std::find(r.log.begin(), r.log.end(), warning), r.log.end()) << matching;
        EXPECT_EQ(r.complete.empty(), !matching);
        EXPECT_EQ(pieces_sent(), matching ? 2u : 0u);
        if (!matching) {
            EXPECT_EQ(r.error,
                      "Error: Firmware package was built for different device\n\texpected=8877665544332211"
                      "\n\tgot=ffffffffffffffff");
        }
    }
}

TEST_F(CmdFlash, AnInsecureStartIsAskedForBeforeTheReboot)
{
    start();
    const FlashRun r = flash(make_package(), true);
    EXPECT_EQ(r.complete, "Done!");
    const auto ex = sim->exchanges();
    ASSERT_GE(ex.size(), 2u);
    EXPECT_EQ(ex[ex.size() - 2].request[2], 0x04);
    EXPECT_EQ(ex.back().request[2], 0x03);
    EXPECT_FALSE(keyboard_locked(*sim, 0)) << "the keyboard starts unlocked for the restore";
}

TEST_F(CmdFlash, ABuildTimeThatIsNoDateIsLoggedRawAndTheRunGoesOn)
{
    start();
    std::vector<std::string> warnings;
    log::set_sink([&](log::Level level, const std::string &m) {
        if (level == log::Level::Warning)
            warnings.push_back(m);
    });
    PackageRecipe recipe;
    recipe.build_time = UINT64_MAX;
    const FlashRun r = flash(make_package(recipe));
    EXPECT_EQ(r.complete, "Done!");
    ASSERT_GE(r.log.size(), 2u);
    EXPECT_EQ(r.log[0], "* Firmware build date: 18446744073709551615 (UTC, raw)");
    EXPECT_EQ(r.log[1], "Warning: the build time 18446744073709551615 is no valid date (seconds since "
                        "1970-01-01 UTC); going on");
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(CmdFlash, AReplyThatNeverComesEndsAfterFiveSeconds)
{
    struct Case {
        const char *what;
        int drop;
        std::string error;
    };
    const Case cases[] = {
        {"version", 1,
         "Error: The bootloader did not answer the version request within 5 s. Nothing was written; replug "
         "the keyboard and try again."},
        {"UID", 0,
         "Error: The bootloader did not answer the UID request within 5 s. Nothing was written; replug "
         "the keyboard and try again."},
    };
    for (const Case &c : cases) {
        if (c.drop)
            start();
        else
            start({{"faults", {{"hang_after", 1}}}});
        sim::Faults faults;
        faults.drop_replies = c.drop;
        if (c.drop)
            sim->set_faults(1, faults);
        sleeps.clear();
        const FlashRun r = flash(make_package());
        EXPECT_EQ(r.error, c.error) << c.what;
        int waited = 0;
        for (int ms : sleeps)
            waited += ms + 10; // each sleep follows a read of 10 ms
        EXPECT_GE(waited, 4900) << c.what;
        EXPECT_LE(waited, 5000) << c.what;
        EXPECT_EQ(pieces_sent(), 0u) << c.what;
    }
}

TEST_F(CmdFlash, APieceThatFails200TimesEndsTheRunAndTheBootloaderStays)
{
    for (int times : {199, 200}) {
        start({{"faults", {{"piece_failures", {{{"piece", 1}, {"times", times}}}}}}});
        sleeps.clear();
        const FlashRun r = flash(make_package({payload_of(200)}));
        if (times == 199) {
            EXPECT_EQ(r.complete, "Done!");
            EXPECT_EQ(r.progress.size(), 4u);
            continue;
        }
        EXPECT_EQ(r.error, "Error while sending data, firmware is corrupted");
        EXPECT_EQ(r.progress, (std::vector<double>{0.25}));
        EXPECT_EQ(sleeps, std::vector<int>(200, 10));
        EXPECT_EQ(sim->enumerate().size(), 1u);
        EXPECT_EQ(sim->enumerate()[0].path, sim->desc(1).path) << "still in the bootloader";
    }
}

TEST_F(CmdFlash, ABootloaderThatStopsAnsweringMidFlashEndsTheRun)
{
    start({{"faults", {{"hang_after", 4}}}}); // version, UID, start, one piece
    const FlashRun r = flash(make_package({payload_of(300)}));
    EXPECT_EQ(r.error, "Error while sending data, firmware is corrupted");
    EXPECT_EQ(r.progress.size(), 2u) << "the piece that met the hang got through, the next did not";
}

} // namespace
