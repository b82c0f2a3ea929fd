#include "core/protocol/base_protocol.h"
#include "core/protocol/constants.h"
#include "core/protocol/fake_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nolt;
using nolt::test::FakeDevice;
using nolt::test::reply;

namespace
{

struct Probe : BaseProtocol {
    using BaseProtocol::read_buffer;
};

struct BufferCase {
    size_t size;
    std::vector<uint8_t> lengths; // asked for, in order
};

class BufferedRead : public ::testing::TestWithParam<BufferCase>
{
};

TEST_P(BufferedRead, WalksTheBufferIn28BytePieces)
{
    // The device answers each request with bytes numbered by their offset.
    FakeDevice dev([](const Bytes &req) {
        Bytes r = reply({req[0], req[1], req[2], req[3]});
        size_t offset = static_cast<size_t>(req[1]) << 8 | req[2];
        for (size_t i = 0; i < req[3]; ++i)
            r[4 + i] = static_cast<uint8_t>(offset + i);
        return r;
    });
    Probe p;
    p.dev = &dev;
    const auto &c = GetParam();
    Bytes got = p.read_buffer(CMD_VIA_KEYMAP_GET_BUFFER, c.size);

    ASSERT_EQ(dev.requests.size(), c.lengths.size());
    size_t offset = 0;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
        const Bytes &r = dev.requests[i];
        EXPECT_EQ(r[0], CMD_VIA_KEYMAP_GET_BUFFER);
        EXPECT_EQ((r[1] << 8) | r[2], static_cast<int>(offset)) << "big-endian offset";
        EXPECT_EQ(r[3], c.lengths[i]);
        offset += c.lengths[i];
    }
    ASSERT_EQ(got.size(), c.size);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], static_cast<uint8_t>(i));
}

INSTANTIATE_TEST_SUITE_P(Protocol, BufferedRead,
                         ::testing::Values(BufferCase{0, {}}, BufferCase{28, {28}}, BufferCase{56, {28, 28}},
                                           BufferCase{57, {28, 28, 1}},
                                           BufferCase{600, {28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28,
                                                            28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 12}}));

TEST(BufferedRead, LongestAddressableBufferUsesTheLastOffset)
{
    FakeDevice dev;
    Probe p;
    p.dev = &dev;
    EXPECT_EQ(p.read_buffer(CMD_VIA_KEYMAP_GET_BUFFER, 0x10000).size(), 0x10000u);
    const Bytes &last = dev.requests.back();
    EXPECT_EQ((last[1] << 8) | last[2], 0xFFF0);
    EXPECT_EQ(last[3], 16);
    // One byte more would wrap the 16-bit offset and read the start again.
    dev.requests.clear();
    EXPECT_THROW(p.read_buffer(CMD_VIA_KEYMAP_GET_BUFFER, 0x10001), std::runtime_error);
    EXPECT_TRUE(dev.requests.empty());
}

TEST(DynamicEntries, DecodesLittleEndianFieldsFromByteOne)
{
    FakeDevice dev([](const Bytes &req) {
        return reply({0, 0x04, 0x00, 0x34, 0x12, req[3], 0xC8, 0x00, 0x00, 0x00, 0xFF});
    });
    Probe p;
    p.dev = &dev;
    auto recs = p._retrieve_dynamic_entries(DYNAMIC_NOLT_KEY_OVERRIDE_GET, 2, {2, 2, 1, 4, 1});
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0], (Record{0x0004, 0x1234, 0, 0xC8, 0xFF}));
    EXPECT_EQ(recs[1], (Record{0x0004, 0x1234, 1, 0xC8, 0xFF}));
    ASSERT_EQ(dev.requests.size(), 2u);
    EXPECT_EQ(Bytes(dev.requests[1].begin(), dev.requests[1].begin() + 5),
              (Bytes{0xFE, 0x0D, DYNAMIC_NOLT_KEY_OVERRIDE_GET, 1, 0}));
}

TEST(DynamicEntries, CountZeroSendsNothing)
{
    FakeDevice dev;
    Probe p;
    p.dev = &dev;
    EXPECT_TRUE(p._retrieve_dynamic_entries(DYNAMIC_NOLT_TAP_DANCE_GET, 0, {2, 2, 2, 2, 2}).empty());
    EXPECT_TRUE(dev.requests.empty());
}

TEST(DynamicEntries, FailedStatusStopsAtThatIndex)
{
    FakeDevice dev([](const Bytes &req) { return reply({static_cast<uint8_t>(req[3] == 2 ? 1 : 0)}); });
    Probe p;
    p.dev = &dev;
    try {
        p._retrieve_dynamic_entries(DYNAMIC_NOLT_COMBO_GET, 5, {2, 2, 2, 2, 2});
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "failed retrieving dynamic=3 entry 2 from the device");
    }
    EXPECT_EQ(dev.requests.size(), 3u);
}

TEST(Exchange, UsesTheInstalledFunctionWithItsAttempts)
{
    std::vector<int> attempts;
    Probe p;
    p.usb_send = [&](HidDevice *, const Bytes &, int retries) {
        attempts.push_back(retries);
        return Bytes(32, 0);
    };
    p.read_buffer(CMD_VIA_MACRO_GET_BUFFER, 30);
    EXPECT_EQ(attempts, (std::vector<int>{20, 20}));
    EXPECT_EQ(p.exchange_count, 2u);
}

TEST(Exchange, WithoutAHandleFailsPlainly)
{
    Probe p;
    EXPECT_THROW(p.read_buffer(CMD_VIA_MACRO_GET_BUFFER, 1), std::runtime_error);
}

TEST(ByteOrder, HelpersWriteAndReadBothOrders)
{
    Bytes b;
    put_be16(b, 0x1234);
    put_le16(b, 0x1234);
    put_be32(b, 0xA1B2C3D4);
    put_le32(b, 0xA1B2C3D4);
    EXPECT_EQ(b, (Bytes{0x12, 0x34, 0x34, 0x12, 0xA1, 0xB2, 0xC3, 0xD4, 0xD4, 0xC3, 0xB2, 0xA1}));
    EXPECT_EQ(get_be(b, 4, 4), 0xA1B2C3D4u);
    EXPECT_EQ(get_le(b, 8, 4), 0xA1B2C3D4u);
    // Past the end reads as zero rather than out of bounds.
    EXPECT_EQ(get_le(b, 10, 4), 0xA1B2u);
}

} // namespace
