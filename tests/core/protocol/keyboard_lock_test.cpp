#include "core/clock.h"
#include "core/protocol/constants.h"
#include "core/protocol/fake_device.h"
#include "core/protocol/keyboard_comm.h"

#include <gtest/gtest.h>

using namespace nolt;
using nolt::test::FakeDevice;
using nolt::test::reply;

namespace
{

class Lock : public ::testing::Test
{
  protected:
    Bytes status = reply({0, 0});
    Bytes poll = reply({0, 0, 7});
    Bytes matrix = reply({CMD_VIA_GET_KEYBOARD_VALUE, VIA_SWITCH_MATRIX_STATE, 0x01});
    bool silent = false; // the keyboard stops answering
    FakeDevice device{[this](const Bytes &r) -> Bytes {
        if (silent)
            return {};
        if (r[0] == CMD_VIA_GET_KEYBOARD_VALUE)
            return matrix;
        if (r[0] == CMD_VIA_NOLT_PREFIX && r[1] == CMD_NOLT_GET_UNLOCK_STATUS)
            return status;
        if (r[0] == CMD_VIA_NOLT_PREFIX && r[1] == CMD_NOLT_UNLOCK_POLL)
            return poll;
        return reply({});
    }};
    Keyboard kb{&device};
    clock::ScopedSleeper sleeper{[](int) {}};

    void SetUp() override
    {
        kb.nolt_protocol = 6;
        kb.via_protocol = 9;
    }
};

TEST_F(Lock, KeyboardWithoutTheNoltProtocolAnswersUnlockedAndSendsNothing)
{
    kb.nolt_protocol = -1;
    EXPECT_EQ(kb.get_unlock_status(), 1);
    EXPECT_EQ(kb.get_unlock_in_progress(), 0);
    EXPECT_TRUE(kb.get_unlock_keys().empty());
    kb.unlock_start();
    EXPECT_TRUE(kb.unlock_poll().empty());
    kb.lock();
    EXPECT_TRUE(device.requests.empty());
}

TEST_F(Lock, CommandsAndTheirAnswers)
{
    status = reply({1, 1});
    EXPECT_EQ(kb.get_unlock_status(), 1);
    EXPECT_EQ(kb.get_unlock_in_progress(), 1);
    kb.unlock_start();
    EXPECT_EQ(kb.unlock_poll(), poll);
    kb.lock();
    const std::vector<Bytes> sent = {{CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_UNLOCK_STATUS},
                                     {CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_UNLOCK_STATUS},
                                     {CMD_VIA_NOLT_PREFIX, CMD_NOLT_UNLOCK_START},
                                     {CMD_VIA_NOLT_PREFIX, CMD_NOLT_UNLOCK_POLL},
                                     {CMD_VIA_NOLT_PREFIX, CMD_NOLT_LOCK}};
    ASSERT_EQ(device.requests.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        Bytes want = sent[i];
        want.resize(32, 0);
        EXPECT_EQ(device.requests[i], want) << i;
    }
}

TEST_F(Lock, UnlockKeysSkipEmptyPairsAndScanAllFifteen)
{
    status = Bytes(32, 0xFF);
    status[0] = 0;
    status[1] = 1;
    const Bytes pairs = {0, 0, 2, 5, 0xFF, 3, 4, 0xFF};
    std::copy(pairs.begin(), pairs.end(), status.begin() + 2);
    status[30] = 7; // the fifteenth pair
    status[31] = 9;
    const std::vector<std::pair<int, int>> want = {{0, 0}, {2, 5}, {7, 9}};
    EXPECT_EQ(kb.get_unlock_keys(), want);
}

TEST_F(Lock, StatusAttemptsFollowTheCallerAndMatrixPollMakesThree)
{
    silent = true;
    EXPECT_THROW(kb.get_unlock_status(3), std::runtime_error);
    EXPECT_EQ(device.requests.size(), 3u);
    device.requests.clear();
    EXPECT_THROW(kb.matrix_poll(), std::runtime_error);
    EXPECT_EQ(device.requests.size(), 3u);
    device.requests.clear();
    EXPECT_THROW(kb.get_unlock_status(), std::runtime_error);
    EXPECT_EQ(device.requests.size(), 20u);

    silent = false;
    EXPECT_EQ(kb.matrix_poll(), matrix);
    kb.via_protocol = -1;
    EXPECT_FALSE(kb.matrix_poll().has_value());
}

} // namespace
