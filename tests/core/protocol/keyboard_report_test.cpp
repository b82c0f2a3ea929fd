#include "core/device/nolt_device.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/keyboard_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace nolt;

namespace
{

DeviceDesc desc()
{
    DeviceDesc d;
    d.path = "/dev/hidraw3";
    d.vendor_id = 0x5641;
    d.product_id = 0x00ab;
    d.manufacturer_string = "Lumo";
    d.product_string = "Demo 40";
    return d;
}

struct KeyboardFacts {
    bool sideload = false;
    int64_t nolt_protocol = 6;
    std::optional<uint64_t> keyboard_id = 0x1122334455667788ull;
    int macro_count = 16;
    int macro_memory = 1024;
    int tap_dance = 0, combo = 0, key_override = 0, alt_repeat_key = 0;
    std::set<std::string> features;
    std::set<uint16_t> settings;
};

// A keyboard without dynamic entries, features or settings.
KeyboardFacts bare(bool sideload, int64_t nolt_protocol, std::optional<uint64_t> id, int macros, int memory)
{
    KeyboardFacts f;
    f.sideload = sideload;
    f.nolt_protocol = nolt_protocol;
    f.keyboard_id = id;
    f.macro_count = macros;
    f.macro_memory = memory;
    return f;
}

// The report's lines from the first that follows the identity block.
std::vector<std::string> report_after_identity(const KeyboardFacts &f)
{
    NoltKeyboard device(desc());
    Keyboard kb(nullptr);
    kb.sideload = f.sideload;
    kb.via_protocol = 9;
    kb.nolt_protocol = f.nolt_protocol;
    kb.keyboard_id = f.keyboard_id;
    kb.macro_count = f.macro_count;
    kb.macro_memory = f.macro_memory;
    kb.tap_dance_count = f.tap_dance;
    kb.combo_count = f.combo;
    kb.key_override_count = f.key_override;
    kb.alt_repeat_key_count = f.alt_repeat_key;
    kb.supported_features = f.features;
    kb.supported_settings = f.settings;
    const auto lines = about_keyboard_report(device, kb);
    return std::vector<std::string>(lines.begin() + 6, lines.end());
}

TEST(KeyboardReport, IdentityBlockComesFirstWithHexadecimalIds)
{
    NoltKeyboard device(desc());
    Keyboard kb(nullptr);
    kb.nolt_protocol = 6;
    const auto lines = about_keyboard_report(device, kb);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{"Manufacturer: Lumo", "Product: Demo 40", "VID: 5641", "PID: 00AB",
                                        "Device: /dev/hidraw3", ""}));
    EXPECT_EQ(about_keyboard_title(device), "About Lumo Demo 40");
}

// Every feature line reads the same reason when the keyboard lacks them all.
std::vector<std::string> features_missing(const std::string &why)
{
    return {"Tap Dance entries: " + why, "Combo entries: " + why, "Key Override entries: " + why,
            "Alt Repeat Key entries: " + why, "Caps Word: " + why, "Layer Lock: " + why, "", "QMK Settings: " + why};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(KeyboardReport, LinesForEachKindOfKeyboard)
{
    struct Case {
        const char *name;
        KeyboardFacts facts;
        std::vector<std::string> expected;
    };
    KeyboardFacts full;
    full.tap_dance = 32;
    full.combo = 16;
    full.key_override = 8;
    full.alt_repeat_key = 4;
    full.features = {"caps_word", "layer_lock"};
    full.settings = {1, 2};
    KeyboardFacts no_combos = full; // new firmware built without combos, Layer Lock or settings
    no_combos.combo = 0;
    no_combos.features = {"caps_word"};
    no_combos.settings = {};
    const std::string disabled = "unsupported - disabled in firmware";
    const std::string old = "unsupported - Nolt firmware too old";
    KeyboardFacts gen4 = full; // dynamic entries but not yet key overrides or alt repeat keys
    gen4.nolt_protocol = 4;
    gen4.key_override = 0;
    gen4.alt_repeat_key = 0;

    const Case cases[] = {
        {"current Nolt firmware with everything",
         full,
         {"VIA protocol: 9", "Nolt protocol: 6", "Nolt keyboard ID: 1122334455667788", "", "Macro entries: 16",
          "Macro memory: 1024 bytes", "Macro delays: yes", "Complex (2-byte) macro keycodes: yes", "",
          "Tap Dance entries: 32", "Combo entries: 16", "Key Override entries: 8", "Alt Repeat Key entries: 4",
          "Caps Word: yes", "Layer Lock: yes", "", "QMK Settings: yes"}},
        {"protocol 6 without combos",
         no_combos,
         {"VIA protocol: 9", "Nolt protocol: 6", "Nolt keyboard ID: 1122334455667788", "", "Macro entries: 16",
          "Macro memory: 1024 bytes", "Macro delays: yes", "Complex (2-byte) macro keycodes: yes", "",
          "Tap Dance entries: 32", "Combo entries: " + disabled, "Key Override entries: 8",
          "Alt Repeat Key entries: 4", "Caps Word: yes", "Layer Lock: " + disabled, "",
          "QMK Settings: disabled in firmware"}},
        {"protocol 4",
         gen4,
         {"VIA protocol: 9", "Nolt protocol: 4", "Nolt keyboard ID: 1122334455667788", "", "Macro entries: 16",
          "Macro memory: 1024 bytes", "Macro delays: yes", "Complex (2-byte) macro keycodes: " + old, "",
          "Tap Dance entries: 32", "Combo entries: 16", "Key Override entries: " + old,
          "Alt Repeat Key entries: " + old, "Caps Word: yes", "Layer Lock: yes", "", "QMK Settings: yes"}},
        {"Nolt protocol 3 with 16 macros",
         bare(false, 3, 0x1234, 16, 900),
         std::vector<std::string>{"VIA protocol: 9", "Nolt protocol: 3", "Nolt keyboard ID: 00001234", "",
                                  "Macro entries: 16", "Macro memory: 900 bytes", "Macro delays: yes",
                                  "Complex (2-byte) macro keycodes: " + old, ""} +
             features_missing(old)},
        {"Nolt protocol 1: no delays either",
         bare(false, 1, 0x1234, 0, 0),
         std::vector<std::string>{"VIA protocol: 9", "Nolt protocol: 1", "Nolt keyboard ID: 00001234", "",
                                  "Macro entries: 0", "Macro memory: 0 bytes", "Macro delays: " + old,
                                  "Complex (2-byte) macro keycodes: " + old, ""} +
             features_missing(old)},
        {"sideloaded",
         bare(true, -1, std::nullopt, 0, 0),
         std::vector<std::string>{"Sideloaded JSON, Nolt functionality is disabled", "", "VIA protocol: 9",
                                  "Nolt protocol: -1", "Nolt keyboard ID: -0000001", "", "Macro entries: 0",
                                  "Macro memory: 0 bytes", "Macro delays: unsupported - sideloaded keyboard",
                                  "Complex (2-byte) macro keycodes: unsupported - sideloaded keyboard", ""} +
             features_missing("unsupported - sideloaded keyboard")},
        {"VIA only",
         bare(false, -1, std::nullopt, 8, 512),
         std::vector<std::string>{"VIA keyboard, Nolt functionality is disabled", "", "VIA protocol: 9",
                                  "Nolt protocol: -1", "Nolt keyboard ID: -0000001", "", "Macro entries: 8",
                                  "Macro memory: 512 bytes", "Macro delays: unsupported - VIA keyboard",
                                  "Complex (2-byte) macro keycodes: unsupported - VIA keyboard", ""} +
             features_missing("unsupported - VIA keyboard")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(report_after_identity(c.facts), c.expected);
    }
}

TEST(KeyboardReport, KeyboardIdHasAtLeastEightDigitsWithTheSignCounted)
{
    struct Case {
        std::optional<uint64_t> id;
        const char *line;
    };
    const Case cases[] = {
        {std::nullopt, "Nolt keyboard ID: -0000001"},
        {0x1234, "Nolt keyboard ID: 00001234"},
        {0, "Nolt keyboard ID: 00000000"},
        {0xDEADBEEF, "Nolt keyboard ID: DEADBEEF"},
        {0x123456789ull, "Nolt keyboard ID: 123456789"},
        {0xFFFFFFFFFFFFFFFFull, "Nolt keyboard ID: FFFFFFFFFFFFFFFF"},
    };
    for (const Case &c : cases) {
        Keyboard kb(nullptr);
        kb.keyboard_id = c.id;
        EXPECT_EQ(keyboard_id_line(kb), c.line);
    }
}

TEST(KeyboardReport, MissingFeatureReasonFirstThatApplies)
{
    struct Case {
        bool sideload;
        int64_t nolt_protocol;
        int version;
        const char *reason;
    };
    const Case cases[] = {
        {true, 6, 4, "unsupported - sideloaded keyboard"}, // sideloaded wins over everything
        {true, -1, 4, "unsupported - sideloaded keyboard"},
        {false, -1, 4, "unsupported - VIA keyboard"},
        {false, 3, 4, "unsupported - Nolt firmware too old"},
        {false, 0, 2, "unsupported - Nolt firmware too old"},
        {false, 4, 4, "unsupported - disabled in firmware"}, // new enough: the firmware left it out
        {false, 6, 5, "unsupported - disabled in firmware"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.nolt_protocol) + " / " + std::to_string(c.version));
        Keyboard kb(nullptr);
        kb.sideload = c.sideload;
        kb.nolt_protocol = c.nolt_protocol;
        EXPECT_EQ(want_min_nolt_fw(kb, c.version), c.reason);
    }
}

} // namespace
