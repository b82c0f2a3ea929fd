// Shared set-up of the keycode tests: every test starts from a fresh registry
// and loads the keyboard it needs.
#pragma once

#include "core/keycodes/keycode.h"
#include "core/log.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace nolt::test
{

inline KeycodeKeyboardInfo keyboard(int protocol, int layers, int macros = 0, int tap_dance = 0)
{
    KeycodeKeyboardInfo k;
    k.nolt_protocol = protocol;
    k.layers = layers;
    k.macro_count = macros;
    k.tap_dance_count = tap_dance;
    return k;
}

class KeycodeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        log::set_sink([this](log::Level, const std::string &msg) { warnings.push_back(msg); });
    }
    void TearDown() override { log::set_sink({}); }

    void load(const KeycodeKeyboardInfo &k) { recreate_keyboard_keycodes(k); }
    void load(int protocol, int layers, int macros = 0, int tap_dance = 0)
    {
        load(keyboard(protocol, layers, macros, tap_dance));
    }

    static bool in_list(const KeycodeList &list, const std::string &qmk_id)
    {
        for (const KeycodePtr &k : list)
            if (k->qmk_id() == qmk_id)
                return true;
        return false;
    }

    std::vector<std::string> warnings;
};

} // namespace nolt::test
