// The dynamic-entry tables of a simulated keyboard: loaded with the keyboard,
// written through the set operations, checked against the exchange log and the
// keyboard's own memory.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "sim_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nolt;
using ::testing::HasSubstr;

namespace
{

class DynamicSim : public test::SimFixture
{
  protected:
    // The 60% keyboard of the gallery with `overrides`, opened and loaded.
    void start(const Json &overrides = Json::object())
    {
        Json device = {{"type", "keyboard"},
                       {"definition", "../defs/lumo60_knob.json"},
                       {"locked", true},
                       {"unlock_counter", 2}};
        for (auto &[k, v] : overrides.items())
            device[k] = v;
        open_scenario({{"devices", Json::array({device})}}, std::string(NOLT_FIXTURES) + "/scenarios");
        kb = std::make_unique<Keyboard>(handle.get());
        kb->reload();
    }

    std::map<std::string, size_t> counts() const { return sim->command_counts(0); }

    Bytes firmware_record(size_t table, size_t index)
    {
        Bytes out;
        sim->with_firmware(0, [&](sim::Firmware &f) {
            out = dynamic_cast<sim::KeyboardFirmware &>(f).memory().entries[table].at(index);
        });
        return out;
    }

    std::unique_ptr<Keyboard> kb;
    int unlocks = 0;
    clock::ScopedSleeper sleeper{[](int) {}};
};

TEST_F(DynamicSim, LoadReadsCountsFeaturesAndEveryTableInOrder)
{
    start({{"tap_dance_count", 2},
           {"combo_count", 1},
           {"key_override_count", 3},
           {"alt_repeat_key_count", 0},
           {"feature_bits", 1},
           {"tap_dance_entries", Json::parse("[[4, 41, 0, 0, 200], [5, 0, 0, 0, 150]]")},
           {"combo_entries", Json::parse("[[9, 10, 0, 0, 41]]")},
           {"key_override_entries", Json::parse("[[42, 76, 65535, 2, 0, 2, 255]]")}});
    EXPECT_EQ(kb->tap_dance_count, 2);
    EXPECT_EQ(kb->combo_count, 1);
    EXPECT_EQ(kb->key_override_count, 3);
    EXPECT_EQ(kb->alt_repeat_key_count, 0);
    EXPECT_EQ(kb->supported_features, (std::set<std::string>{"caps_word", "persistent_default_layer"}));
    EXPECT_EQ(
        kb->save_tap_dance(),
        Json::parse(
            R"([["KC_A", "KC_ESCAPE", "KC_NO", "KC_NO", 200], ["KC_B", "KC_NO", "KC_NO", "KC_NO", 150]])"));
    EXPECT_EQ(kb->save_combo(), Json::parse(R"([["KC_F", "KC_G", "KC_NO", "KC_NO", "KC_ESCAPE"]])"));
    EXPECT_EQ(kb->key_override_get(0).options.serialize(), 0xBF);
    EXPECT_TRUE(kb->image().alt_repeat_key_entries.empty());

    const auto c = counts();
    EXPECT_EQ(c.at("DYNAMIC_NOLT_GET_NUMBER_OF_ENTRIES"), 1u);
    EXPECT_EQ(c.at("DYNAMIC_NOLT_TAP_DANCE_GET"), 2u);
    EXPECT_EQ(c.at("DYNAMIC_NOLT_KEY_OVERRIDE_GET"), 3u);
    EXPECT_EQ(c.count("DYNAMIC_NOLT_ALT_REPEAT_KEY_GET"), 0u);
    // The counts come before the keycodes are made (TD(1) exists, TD(2) does not,
    // QK_REP needs the alt repeat keys) and the tables after the macro buffer.
    EXPECT_EQ(keycode_lists().KEYCODES_TAP_DANCE.size(), 2u);
    ASSERT_NE(Keycode::find_by_qmk_id("QK_REPEAT_KEY"), nullptr);
    EXPECT_TRUE(Keycode::find_by_qmk_id("QK_REPEAT_KEY")->hidden());
    std::vector<std::string> order;
    for (const sim::Exchange &e : sim->exchanges()) {
        const std::string name = sim::command_name(e.request);
        if (name.rfind("DYNAMIC_", 0) == 0 || name == "CMD_VIA_KEYMAP_GET_BUFFER" ||
            name == "CMD_VIA_MACRO_GET_BUFFER")
            if (order.empty() || order.back() != name)
                order.push_back(name);
    }
    EXPECT_THAT(order,
                ::testing::ElementsAre("DYNAMIC_NOLT_GET_NUMBER_OF_ENTRIES", "CMD_VIA_KEYMAP_GET_BUFFER",
                                       "CMD_VIA_MACRO_GET_BUFFER", "DYNAMIC_NOLT_TAP_DANCE_GET",
                                       "DYNAMIC_NOLT_COMBO_GET", "DYNAMIC_NOLT_KEY_OVERRIDE_GET"));
}

TEST_F(DynamicSim, WritesReachTheKeyboardOnce)
{
    start();
    sim->clear_exchanges();
    TapDanceEntry td = kb->tap_dance_get(1);
    td.on_tap = "KC_A";
    td.tapping_term = 200;
    test::apply_unlocking(*kb, TapDanceEdit{1, td}, unlocks);
    test::apply_unlocking(*kb, TapDanceEdit{1, td}, unlocks);
    EXPECT_EQ(counts().at("DYNAMIC_NOLT_TAP_DANCE_SET"), 1u);
    EXPECT_EQ(firmware_record(0, 1), (Bytes{0x04, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0}));

    // The bootloader key is written as its number in both the key and the output.
    ComboEntry combo;
    combo.keys[0] = "QK_BOOT";
    test::apply_unlocking(*kb, ComboEdit{0, combo}, unlocks);
    combo.output = "QK_BOOT";
    test::apply_unlocking(*kb, ComboEdit{0, combo}, unlocks);
    EXPECT_EQ(firmware_record(1, 0), (Bytes{0x00, 0x7C, 0, 0, 0, 0, 0, 0, 0x00, 0x7C}));
    test::apply_unlocking(*kb, ComboEdit{0, combo}, unlocks);
    EXPECT_EQ(counts().at("DYNAMIC_NOLT_COMBO_SET"), 2u);

    // What was written is what a new load reads.
    kb->reload();
    EXPECT_EQ(kb->tap_dance_get(1), td);
    EXPECT_EQ(kb->combo_get(0), combo);
}

// A key override goes out once: a dropped reply fails the write, memory keeps
// what the keyboard holds, and the same edit made again reaches the keyboard.
TEST_F(DynamicSim, FailedSendKeepsMemoryAsTheKeyboardHasIt)
{
    start();
    const KeyOverrideEntry before = kb->key_override_get(2);
    const KeyOverrideEntry edit("KC_A", "KC_B", 0xFFFF, 0, 0, 0, 0x80);
    sim::Faults faults;
    faults.drop_replies = 1;
    sim->set_faults(0, faults);
    EXPECT_THROW(test::apply_unlocking(*kb, KeyOverrideEdit{2, edit}, unlocks), std::runtime_error);
    EXPECT_EQ(kb->key_override_get(2), before);
    test::apply_unlocking(*kb, KeyOverrideEdit{2, edit}, unlocks);
    EXPECT_EQ(kb->key_override_get(2), edit);
    EXPECT_EQ(firmware_record(2, 2), edit.serialize());

    // Tap dance is retried: one dropped reply is no failure.
    sim->set_faults(0, faults);
    TapDanceEntry td;
    td.on_double_tap = "KC_C";
    test::apply_unlocking(*kb, TapDanceEdit{0, td}, unlocks);
    EXPECT_EQ(kb->tap_dance_get(0), td);
    EXPECT_EQ(firmware_record(0, 0), td.serialize());
}

TEST_F(DynamicSim, EntryStatusFaultStopsTheLoadNamingTheEntry)
{
    try {
        start({{"faults", {{"entry_status", Json::parse(R"([{"table": "key_override", "index": 3}])")}}}});
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "failed retrieving dynamic=5 entry 3 from the device");
    }
    // What loaded before stays usable.
    EXPECT_EQ(kb->image().tap_dance_entries.size(), 8u);
    EXPECT_TRUE(kb->image().key_override_entries.empty());
    EXPECT_THROW(test::apply_unlocking(*kb, KeyOverrideEdit{0, KeyOverrideEntry()}, unlocks),
                 std::out_of_range);
    TapDanceEntry td;
    td.on_tap = "KC_Q";
    test::apply_unlocking(*kb, TapDanceEdit{3, td}, unlocks);
    EXPECT_EQ(firmware_record(0, 3), td.serialize());
}

TEST_F(DynamicSim, RestoringSavedTablesOntoAnUnchangedKeyboardSendsNothing)
{
    start({{"tap_dance_entries", Json::parse("[[4, 41, 0, 0, 200]]")},
           {"alt_repeat_key_entries", Json::parse("[[80, 79, 0, 255]]")}});
    const Json td = kb->save_tap_dance(), combo = kb->save_combo(), ko = kb->save_key_override(),
               ark = kb->save_alt_repeat_key();
    sim->clear_exchanges();
    kb->restore_tap_dance(td);
    kb->restore_combo(combo);
    kb->restore_key_override(ko);
    kb->restore_alt_repeat_key(ark);
    EXPECT_TRUE(sim->exchanges().empty());
    // Options 0xFF came in; 0x0F is what the keyboard is told from then on.
    EXPECT_EQ(ark[0]["options"], 0x0F);
}

TEST_F(DynamicSim, ProtocolThreeHasNoTablesAndSendsNoDynamicCommand)
{
    start({{"nolt_protocol", 3}, {"definition", "../defs/demo40.json"}});
    EXPECT_EQ(kb->tap_dance_count + kb->combo_count + kb->key_override_count + kb->alt_repeat_key_count, 0);
    EXPECT_TRUE(kb->supported_features.empty());
    EXPECT_EQ(sim->count_requests(0, {CMD_VIA_NOLT_PREFIX, CMD_NOLT_DYNAMIC_ENTRY_OP}), 0u);
}

} // namespace
