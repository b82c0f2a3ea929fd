// The dynamic-entry tables against a scripted keyboard: counts and feature
// flags, the byte records of each table, and the rules of writing an entry.
#include "core/format.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/dynamic.h"
#include "core/protocol/fake_device.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/keyboard_test_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace nolt;
using nolt::test::hex_bytes;
using nolt::test::hex_text;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{

// A keyboard whose messages go to a script: `answer` gives the reply to each
// request (32 zero bytes when unset); `fail` makes the next sends throw.
struct Scripted {
    explicit Scripted(int protocol = 6)
    {
        reset_keycodes();
        KeycodeKeyboardInfo info;
        info.nolt_protocol = protocol;
        info.layers = 4;
        recreate_keyboard_keycodes(info);
        kb = std::make_unique<Keyboard>(nullptr, [this](HidDevice *, const Bytes &msg, int retries) {
            sent.push_back(msg);
            attempts.push_back(retries);
            events.push_back("send");
            if (fail > 0) {
                --fail;
                throw std::runtime_error("no reply from the keyboard");
            }
            Bytes r = answer ? answer(msg) : Bytes();
            r.resize(32, 0);
            return r;
        });
        kb->nolt_protocol = protocol;
    }
    ~Scripted() { reset_keycodes(); }

    // A table of `count` entries as the keyboard would hold after a load.
    void tables(int count)
    {
        kb->tap_dance_count = kb->combo_count = kb->key_override_count = kb->alt_repeat_key_count = count;
        KeyboardTestAccess::image(*kb).tap_dance_entries.assign(count, {});
        KeyboardTestAccess::image(*kb).combo_entries.assign(count, {});
        KeyboardTestAccess::image(*kb).key_override_entries.assign(count, {});
        KeyboardTestAccess::image(*kb).alt_repeat_key_entries.assign(count, {});
    }
    void forget()
    {
        sent.clear();
        attempts.clear();
        events.clear();
    }

    std::function<Bytes(const Bytes &)> answer;
    int fail = 0;
    std::vector<Bytes> sent;
    std::vector<int> attempts;
    std::vector<std::string> events; // "send" and "unlock" in the order they happened
    std::unique_ptr<Keyboard> kb;
};

TEST(DynamicCounts, FeatureFlagsFollowProtocolCountReplyAndAltRepeatCount)
{
    struct Case {
        int protocol;
        std::string reply; // bytes 0-3 and byte 31
        std::vector<int> counts;
        std::set<std::string> features;
    } cases[] = {
        {3, "05 05 05 05 03", {0, 0, 0, 0}, {}},
        {4, "02 03 04 00 03", {2, 3, 4, 0}, {"caps_word", "layer_lock"}},
        {4, "00 00 00 00 01", {0, 0, 0, 0}, {"caps_word"}},
        {5, "00 00 00 00 00", {0, 0, 0, 0}, {"persistent_default_layer"}},
        {6, "ff 00 ff 01 02", {255, 0, 255, 1}, {"layer_lock", "persistent_default_layer", "repeat_key"}},
        {6, "00 00 00 ff fc", {0, 0, 0, 255}, {"persistent_default_layer", "repeat_key"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(format("protocol {}, reply {}", c.protocol, c.reply));
        Scripted s(c.protocol);
        const Bytes head = hex_bytes(c.reply);
        s.answer = [&](const Bytes &) {
            Bytes r(32, 0);
            std::copy(head.begin(), head.begin() + 4, r.begin());
            r[31] = head[4];
            return r;
        };
        s.kb->supported_features = {"stale"};
        KeyboardTestAccess::image(*s.kb).combo_entries.assign(2, {});
        s.kb->reload_dynamic();
        EXPECT_EQ(s.kb->tap_dance_count, c.counts[0]);
        EXPECT_EQ(s.kb->combo_count, c.counts[1]);
        EXPECT_EQ(s.kb->key_override_count, c.counts[2]);
        EXPECT_EQ(s.kb->alt_repeat_key_count, c.counts[3]);
        EXPECT_EQ(s.kb->supported_features, c.features);
        if (c.protocol < NOLT_PROTOCOL_DYNAMIC) {
            EXPECT_TRUE(s.sent.empty());
            EXPECT_TRUE(s.kb->image().combo_entries.empty());
        } else {
            ASSERT_EQ(s.sent.size(), 1u);
            EXPECT_EQ(hex_text(s.sent[0]), "FE 0D 00");
            EXPECT_EQ(s.attempts[0], 20);
        }
    }
}

TEST(DynamicRecords, EachTableEncodesAndDecodesItsRecord)
{
    Scripted s;
    // Tap dance: KC_A on tap, the rest KC_NO, 200 ms.
    TapDanceEntry td;
    td.on_tap = "KC_A";
    td.tapping_term = 200;
    EXPECT_EQ(hex_text(td.serialize()), "04 00 00 00 00 00 00 00 C8 00");
    EXPECT_EQ(TapDanceEntry::deserialize(td.serialize()), td);
    EXPECT_EQ(TapDanceEntry::deserialize(hex_bytes("05 00 06 00 07 00 08 00 10 27")).save(),
              Json::parse(R"(["KC_B", "KC_C", "KC_D", "KC_E", 10000])"));

    ComboEntry combo = ComboEntry::deserialize(hex_bytes("04 00 05 00 00 00 00 00 29 00"));
    EXPECT_EQ(combo.save(), Json::parse(R"(["KC_A", "KC_B", "KC_NO", "KC_NO", "KC_ESCAPE"])"));
    EXPECT_EQ(hex_text(combo.serialize()), "04 00 05 00 00 00 00 00 29 00");

    KeyOverrideEntry ko = KeyOverrideEntry::deserialize(hex_bytes("2A 00 4C 00 05 80 02 11 22 87"));
    EXPECT_EQ(ko.trigger, "KC_BSPACE");
    EXPECT_EQ(ko.replacement, "KC_DELETE");
    EXPECT_EQ(ko.layers, 0x8005);
    EXPECT_EQ(ko.trigger_mods, 0x02);
    EXPECT_EQ(ko.negative_mod_mask, 0x11);
    EXPECT_EQ(ko.suppressed_mods, 0x22);
    EXPECT_TRUE(ko.options.enabled);
    EXPECT_TRUE(ko.options.activation_trigger_down);
    EXPECT_FALSE(ko.options.one_mod);
    EXPECT_EQ(hex_text(ko.serialize()), "2A 00 4C 00 05 80 02 11 22 87");
    EXPECT_EQ(hex_text(KeyOverrideEntry().serialize()), "00 00 00 00 00 00 00 00 00 00");

    AltRepeatKeyEntry ark = AltRepeatKeyEntry::deserialize(hex_bytes("50 00 4F 00 03 0A"));
    EXPECT_EQ(ark.keycode, "KC_LEFT");
    EXPECT_EQ(ark.alt_keycode, "KC_RIGHT");
    EXPECT_EQ(ark.allowed_mods, 3);
    EXPECT_TRUE(ark.options.bidirectional);
    EXPECT_TRUE(ark.options.enabled);
    EXPECT_FALSE(ark.options.default_to_this_alt_key);
    EXPECT_EQ(hex_text(ark.serialize()), "50 00 4F 00 03 0A");
    EXPECT_EQ(hex_text(AltRepeatKeyEntry().serialize()), "00 00 00 00 00 00");

    // A number without a name stays that number.
    const TapDanceEntry odd = TapDanceEntry::deserialize(hex_bytes("FF 7F 00 00 00 00 00 00 00 00"));
    EXPECT_EQ(odd.on_tap, "0x7fff");
    EXPECT_EQ(hex_text(odd.serialize()), "FF 7F 00 00 00 00 00 00 00 00");
}

TEST(DynamicRecords, OptionBytesKeepTheirFieldsAndDropTheRest)
{
    struct Case {
        uint8_t in, key_override_out, alt_repeat_out;
    } cases[] = {{0xFF, 0xBF, 0x0F}, {0x40, 0x00, 0x00}, {0xF0, 0xB0, 0x00},
                 {0x80, 0x80, 0x00}, {0x08, 0x08, 0x08}, {0x00, 0x00, 0x00}};
    for (const Case &c : cases) {
        SCOPED_TRACE(format("options 0x{:02X}", c.in));
        EXPECT_EQ(KeyOverrideOptions(c.in).serialize(), c.key_override_out);
        EXPECT_EQ(AltRepeatKeyOptions(c.in).serialize(), c.alt_repeat_out);
    }
    const KeyOverrideOptions all(0xFF);
    for (bool f :
         {all.activation_trigger_down, all.activation_required_mod_down, all.activation_negative_mod_up,
          all.one_mod, all.no_reregister_trigger, all.no_unregister_on_other_key_down, all.enabled})
        EXPECT_TRUE(f);
    const AltRepeatKeyOptions alt(0xFF);
    for (bool f : {alt.default_to_this_alt_key, alt.bidirectional, alt.ignore_mod_handedness, alt.enabled})
        EXPECT_TRUE(f);
    // Both options bytes with every bit set, read from the keyboard and saved.
    Scripted s;
    EXPECT_EQ(KeyOverrideEntry::deserialize(hex_bytes("00 00 00 00 00 00 00 00 00 FF")).save()["options"],
              0xBF);
    EXPECT_EQ(AltRepeatKeyEntry::deserialize(hex_bytes("00 00 00 00 00 FF")).save()["options"], 0x0F);
}

TEST(DynamicReload, ReadsEveryEntryInOrderWithTheTablesGetOperation)
{
    Scripted s;
    s.answer = [](const Bytes &req) {
        // Entry x of every table: status 0, then x + 4 (KC_A...) in the first keycode.
        Bytes r(32, 0);
        r[1] = static_cast<uint8_t>(req[3] + 4);
        r[9] = 0xC8;
        return r;
    };
    s.tables(0);
    s.kb->tap_dance_count = 3;
    s.kb->alt_repeat_key_count = 255;
    s.kb->reload_tap_dance();
    s.kb->reload_combo();
    s.kb->reload_alt_repeat_key();
    ASSERT_EQ(s.sent.size(), 3u + 255u);
    EXPECT_EQ(hex_text(s.sent[0]), "FE 0D 01 00");
    EXPECT_EQ(hex_text(s.sent[2]), "FE 0D 01 02");
    EXPECT_EQ(hex_text(s.sent[3]), "FE 0D 07 00");
    EXPECT_EQ(hex_text(s.sent.back()), "FE 0D 07 FE");
    EXPECT_EQ(s.kb->tap_dance_get(2).save(), Json::parse(R"(["KC_C", "KC_NO", "KC_NO", "KC_NO", 200])"));
    EXPECT_TRUE(s.kb->image().combo_entries.empty());
    EXPECT_EQ(s.kb->image().alt_repeat_key_entries.size(), 255u);
    EXPECT_THROW(s.kb->tap_dance_get(3), std::out_of_range);
    EXPECT_THROW(s.kb->combo_get(0), std::out_of_range);
}

TEST(DynamicReload, NonZeroStatusNamesTableAndEntryAndEmptiesTheTable)
{
    Scripted s;
    s.answer = [](const Bytes &req) {
        Bytes r(32, 0);
        r[0] = req[3] == 2 ? 0x01 : 0x00;
        return r;
    };
    s.tables(4);
    try {
        s.kb->reload_key_override();
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "failed retrieving dynamic=5 entry 2 from the device");
    }
    EXPECT_EQ(s.sent.size(), 3u); // stops at the failed entry
    EXPECT_TRUE(s.kb->image().key_override_entries.empty());
    EXPECT_THROW(s.kb->key_override_get(0), std::out_of_range);
    EXPECT_EQ(s.kb->image().combo_entries.size(), 4u); // other tables untouched
}

TEST(DynamicRestore, WritesEntriesBelowTheCountAndLeavesTheRest)
{
    Scripted s;
    s.tables(2);
    TapDanceEntry kept;
    kept.on_tap = "KC_Z";
    KeyboardTestAccess::image(*s.kb).tap_dance_entries[1] = kept;
    s.kb->restore_tap_dance(Json::parse(R"([["KC_A", "KC_NO", "KC_NO", "KC_NO", 200]])"));
    EXPECT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.kb->tap_dance_get(1), kept);

    s.forget();
    s.kb->restore_tap_dance(Json::parse(R"([["KC_A", "KC_NO", "KC_NO", "KC_NO", 200],
        ["KC_B", "KC_NO", "KC_NO", "KC_NO", 150], ["KC_C", "KC_NO", "KC_NO", "KC_NO", 100]])"));
    ASSERT_EQ(s.sent.size(), 1u); // entry 0 unchanged, entry 1 written, entry 2 beyond the count
    EXPECT_EQ(hex_text(s.sent[0]), "FE 0D 02 01 05 00 00 00 00 00 00 00 96 00");

    s.forget();
    s.kb->restore_combo(Json::parse(R"([["KC_A", "KC_B", "KC_NO", "KC_NO", "KC_C"]])"));
    s.kb->restore_key_override(Json::parse(R"([{"trigger": "KC_A", "replacement": "KC_B", "layers": 3,
        "trigger_mods": 1, "negative_mod_mask": 2, "suppressed_mods": 1, "options": 255}])"));
    s.kb->restore_alt_repeat_key(Json::parse(R"([{"keycode": "KC_A", "alt_keycode": "KC_B",
        "allowed_mods": 16, "options": 255}, {"keycode": "KC_C"}])"));
    s.kb->restore_alt_repeat_key(nullptr);
    ASSERT_EQ(s.sent.size(), 4u);
    EXPECT_EQ(hex_text(s.sent[1]), "FE 0D 06 00 04 00 05 00 03 00 01 02 01 BF");
    EXPECT_EQ(hex_text(s.sent[2]), "FE 0D 08 00 04 00 05 00 10 0F");
    EXPECT_EQ(hex_text(s.sent[3]), "FE 0D 08 01 06 00 00 00 00 00");
    EXPECT_EQ(s.kb->save_key_override()[0]["options"], 0xBF);
}

TEST(DynamicRestore, MalformedSavedEntriesFailBeforeAnythingIsWritten)
{
    struct Case {
        const char *table;
        const char *list;
        const char *message;
    } cases[] = {
        {"tap_dance",
         R"([["KC_A", "KC_NO", "KC_NO", "KC_NO", 200], ["KC_A", "KC_NO", "KC_NO", "KC_NO", 70000]])",
         "saved tap dance entry 1: its tapping term is not a whole number from 0 to 65535: 70000"},
        {"tap_dance", R"([["KC_A", "KC_NO", "KC_NO", 200]])",
         "saved tap dance entry 0: a tap dance entry is not a list of 5"},
        {"combo", R"([["KC_A", 4, "KC_NO", "KC_NO", "KC_C"]])",
         "saved combo entry 0: its key 2 is not a keycode: 4"},
        {"combo", R"({"0": 1})", "the saved combo entries are not a list"},
        {"key_override", R"([{"layers": 65536}])",
         "saved key override entry 0: its \"layers\" is not a whole number"},
        {"key_override", R"([["KC_A"]])",
         "saved key override entry 0: a key override entry is not an object"},
        {"alt_repeat_key", R"([{"options": -1}])",
         "saved alt repeat key entry 0: its \"options\" is not a whole"},
        {"alt_repeat_key", R"([{"allowed_mods": 1.5}])",
         "its \"allowed_mods\" is not a whole number from 0 to 255"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list);
        Scripted s;
        s.tables(2);
        const Json list = Json::parse(c.list);
        const std::map<std::string, std::function<void()>> restore = {
            {"tap_dance", [&] { s.kb->restore_tap_dance(list); }},
            {"combo", [&] { s.kb->restore_combo(list); }},
            {"key_override", [&] { s.kb->restore_key_override(list); }},
            {"alt_repeat_key", [&] { s.kb->restore_alt_repeat_key(list); }},
        };
        try {
            restore.at(c.table)();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        EXPECT_TRUE(s.sent.empty());
    }
    // Malformed elements beyond the count are never read.
    Scripted s;
    s.tables(1);
    s.kb->restore_combo(Json::parse(R"([["KC_A", "KC_NO", "KC_NO", "KC_NO", "KC_B"], "junk"])"));
    EXPECT_EQ(s.sent.size(), 1u);
}

TEST(DynamicSave, SavedFormsRoundTrip)
{
    Scripted s;
    s.tables(1);
    KeyboardTestAccess::image(*s.kb).key_override_entries[0] =
        KeyOverrideEntry("KC_A", "LCTL(KC_B)", 0x8001, 1, 2, 4, 0x81);
    KeyboardTestAccess::image(*s.kb).alt_repeat_key_entries[0] =
        AltRepeatKeyEntry("KC_A", "0x7fff", 0x80, 0x0B);
    EXPECT_EQ(s.kb->save_key_override(), Json::parse(R"j([{"trigger": "KC_A", "replacement": "LCTL(KC_B)",
        "layers": 32769, "trigger_mods": 1, "negative_mod_mask": 2, "suppressed_mods": 4, "options": 129}])j"));
    EXPECT_EQ(s.kb->save_alt_repeat_key(), Json::parse(R"([{"keycode": "KC_A", "alt_keycode": "0x7fff",
        "allowed_mods": 128, "options": 11}])"));
    EXPECT_EQ(KeyOverrideEntry::restore(s.kb->save_key_override()[0]), s.kb->key_override_get(0));
    EXPECT_EQ(AltRepeatKeyEntry::restore(s.kb->save_alt_repeat_key()[0]), s.kb->alt_repeat_key_get(0));
    EXPECT_EQ(s.kb->save_tap_dance(), Json::parse(R"([["KC_NO", "KC_NO", "KC_NO", "KC_NO", 0]])"));
    EXPECT_EQ(s.kb->save_combo(), Json::parse(R"([["KC_NO", "KC_NO", "KC_NO", "KC_NO", "KC_NO"]])"));
}

} // namespace
