// The checks made on a package before anything is locked or sent, the build
// date, and the piece writes with their retries.
#include "core/clock.h"
#include "core/device/fake_hid.h"
#include "core/device/hidproxy.h"
#include "core/firmware/firmware_fixture.h"

#include <gtest/gtest.h>

using namespace nolt;
using namespace nolt::test;

namespace
{

Bytes sized(size_t n)
{
    Bytes b(n, 0);
    return b;
}

TEST(CheckFirmwareFile, RefusesWhatCannotBeFlashedAndNamesTheLimit)
{
    struct Case {
        const char *what;
        size_t size;
        std::string expected; // "" accepted; otherwise the start of the message
    };
    const size_t max_image = FIRMWARE_MAX_PIECES * CHUNK; // 4194240
    const Case cases[] = {
        {"exactly 10 MiB passes the size check, then meets the piece limit", FIRMWARE_MAX_FILE_SIZE,
         "Error: Firmware image is too large for the bootloader: 163839 pieces of 64 bytes, at most 65535 "
         "(4194240 bytes) can be sent."},
        {"one byte over 10 MiB", FIRMWARE_MAX_FILE_SIZE + 1,
         "Error: Firmware is too large. Check you've selected the correct file"},
        {"the largest image the bootloader can be told", 64 + max_image, ""},
        {"one byte more needs piece 65536", 64 + max_image + 1,
         "Error: Firmware image is too large for the bootloader: 65536 pieces"},
        {"a single byte of image", 65, ""},
        {"a header without image", 64, "Error: Firmware package holds no firmware image"},
        {"a cut header", 40, "Error: Firmware package is too short (40 bytes; its header alone takes 64)"},
        {"an empty file", 0, "Error: Firmware package is too short (0 bytes"},
    };
    for (const Case &c : cases) {
        const std::string got = check_firmware_file(sized(c.size));
        if (c.expected.empty())
            EXPECT_EQ(got, "") << c.what;
        else
            EXPECT_EQ(got.rfind(c.expected, 0), 0u) << c.what << ": " << got;
    }
}

TEST(FormatBuildTime, DatesWithFourDigitYearsOnly)
{
    EXPECT_EQ(format_build_time(0), "1970-01-01 00:00:00");
    EXPECT_EQ(format_build_time(BUILD_TIME), "2024-05-01 08:30:00");
    EXPECT_EQ(format_build_time(253402300799ULL), "9999-12-31 23:59:59");
    EXPECT_EQ(format_build_time(253402300800ULL), std::nullopt);
    EXPECT_EQ(format_build_time(UINT64_MAX), std::nullopt);
}

class SendRetries : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        backend = std::make_shared<FakeBackend>();
        backend->descs.push_back(DeviceDesc{"fake:boot", 1, 2, 0, "kasu:d4f8159c", "", "", 0, 0});
        hidproxy::set_backend(backend);
        device = std::make_unique<NoltBootloader>(backend->descs[0]);
        device->open();
    }
    void TearDown() override { hidproxy::set_backend(nullptr); }

    std::shared_ptr<FakeBackend> backend;
    std::unique_ptr<NoltBootloader> device;
    std::vector<int> sleeps;
    clock::ScopedSleeper sleeper{[this](int ms) { sleeps.push_back(ms); }};
};

TEST_F(SendRetries, FailedWritesAreRetried10MsApartAndOtherResultsEndAtOnce)
{
    struct Case {
        const char *what;
        std::deque<int> results;
        std::deque<bool> throws;
        bool answer;
        size_t writes;
    };
    const Case cases[] = {
        {"a whole report at once", {65}, {}, true, 1},
        {"two failures, then written", {-1, -1, 65}, {}, true, 3},
        {"an I/O error counts as a failure", {65, 65}, {true}, true, 2},
        {"a short write is no success and no retry", {64}, {}, false, 1},
        {"nothing but failures", std::deque<int>(200, -1), {}, false, 200},
    };
    for (const Case &c : cases) {
        backend->script->written.clear();
        backend->script->write_results = c.results;
        backend->script->write_throws = c.throws;
        sleeps.clear();
        EXPECT_EQ(send_retries(*device, Bytes(64, 1)), c.answer) << c.what;
        EXPECT_EQ(backend->script->written.size(), c.writes) << c.what;
        for (int ms : sleeps)
            EXPECT_EQ(ms, 10) << c.what;
        EXPECT_EQ(backend->script->written.front().size(), 65u) << c.what; // report ID in front
    }
}

TEST_F(SendRetries, OnlyWholePiecesAreSent)
{
    for (size_t n : {0, 63, 65})
        EXPECT_THROW(
            {
                try {
                    send_retries(*device, Bytes(n, 0));
                } catch (const std::runtime_error &e) {
                    EXPECT_STREQ(e.what(), "sending invalid data length");
                    throw;
                }
            },
            std::runtime_error);
    EXPECT_TRUE(backend->script->written.empty());
}

} // namespace
