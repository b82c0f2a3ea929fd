// The saved layout file against simulated keyboards: its exact text, what a
// restore sends (read from the simulator's exchange log), the files it refuses
// before sending anything, and the atomic write of a file.
#include "core/clock.h"
#include "core/format.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/dummy_keyboard.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_file.h"
#include "core/protocol/settings.h"
#include "core/sim/sim_backend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace nolt;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace
{

const std::string SCENARIOS = std::string(NOLT_FIXTURES) + "/scenarios";

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Json scenario_file(const std::string &name)
{
    return Json::parse(read_file(SCENARIOS + "/" + name));
}

// A 2 x 10 matrix of 3 layers with two encoders, one layout option and no
// firmware settings (so that only what a test changes is sent); the
// overlay is merged over the keyboard device (a JSON merge patch).
Json pad(const Json &overlay = Json::object())
{
    Json d = Json::parse(R"({"type": "keyboard", "uid": "0x1122334455667788", "layers": 3, "locked": false,
        "definition_preset": 0, "macro_count": 4, "macro_buffer_size": 128, "settings": [],
        "definition": {"name": "Pad", "matrix": {"rows": 2, "cols": 10},
          "layouts": {"labels": ["Split"], "keymap": [
            ["0,0", "0,1", "0,2", "0,3", "0,4", "0,5", "0,6", "0,7", "0,8", "0,9"],
            ["1,0", "1,1", "1,2", "1,3", "1,4", "1,5", "1,6", "1,7", "1,8", "1,9\n\n\n0,1"],
            ["0,0\n\n\n\n\n\n\n\n\ne", "0,1\n\n\n\n\n\n\n\n\ne", "1,0\n\n\n\n\n\n\n\n\ne", "1,1\n\n\n\n\n\n\n\n\ne"]]}}})");
    d.merge_patch(overlay);
    return {{"devices", Json::array({d})}};
}

// One simulated keyboard, opened and loaded; the exchange log starts empty.
struct Loaded {
    // `definition` is handed in for a keyboard that speaks VIA only.
    explicit Loaded(const Json &scenario, const Json *definition = nullptr)
    {
        backend = sim::SimBackend::from_json(scenario, SCENARIOS);
        handle = backend->device();
        handle->open_path(backend->desc(0).path);
        kb = std::make_unique<Keyboard>(handle.get());
        kb->reload(definition);
        backend->clear_exchanges();
    }
    ~Loaded() { handle->close(); }

    // Requests of the commands that change the keyboard.
    std::map<std::string, size_t> writes() const
    {
        std::map<std::string, size_t> out;
        for (const auto &[name, n] : backend->command_counts(0)) {
            // "SETTINGS" names every settings command; only its _SET writes.
            const bool settings = name.find("SETTINGS") != std::string::npos;
            if (settings ? name.find("SETTINGS_SET") != std::string::npos
                         : name.find("SET") != std::string::npos)
                out[name] = n;
        }
        return out;
    }
    size_t exchanges() const { return backend->exchanges().size(); }

    std::shared_ptr<sim::SimBackend> backend;
    std::unique_ptr<HidDevice> handle;
    std::unique_ptr<Keyboard> kb;
};

class LayoutFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        set_settings_schema(std::make_shared<SettingsSchema>(
            SettingsSchema::load_file(std::string(NOLT_RESOURCES) + "/qmk_settings.json")));
    }
    void TearDown() override
    {
        set_settings_schema(nullptr);
        reset_keycodes();
    }
    clock::ScopedSleeper no_waiting{[](int) {}};
};

// --- the file's text ---

TEST_F(LayoutFile, SavedFileMatchesTheHandWrittenOneByteForByte)
{
    // Non-ASCII macro text, a UID above 2^63, a position without a key and a
    // missing encoder index in the middle.
    Loaded tiny(scenario_file("tiny_sparse.json"));
    const std::string expected = read_file(std::string(NOLT_FIXTURES) + "/layouts/tiny_sparse.nlt");
    EXPECT_EQ(tiny.kb->save_layout(), expected);
    EXPECT_EQ(tiny.exchanges(), 0u) << "saving reads the image only";
}

TEST_F(LayoutFile, KeyboardWithoutUidOrOptionsSavesMinusOne)
{
    DummyKeyboard offline;
    const Json def = Json::parse(read_file(std::string(NOLT_FIXTURES) + "/defs/demo40.json"));
    offline.reload(&def);
    const Json doc = Json::parse(offline.save_layout());
    EXPECT_EQ(doc["uid"], -1);
    EXPECT_EQ(doc["layout_options"], -1);
    EXPECT_EQ(doc["nolt_protocol"], -1);
    EXPECT_EQ(doc["via_protocol"], -1);
    EXPECT_EQ(doc["macro"].size(), size_t(DUMMY_MACRO_COUNT));
}

// --- restoring, read from the exchange log ---

TEST_F(LayoutFile, RestoringOntoTheSameKeyboardSendsOnlyItsSettings)
{
    // Every known setting is sent again (the firmware answers with a status
    // only); nothing else, entries included, differs.
    for (const char *scenario : {"sixty_knob.json", "keyboard_and_bootloader.json", "nolt3.json"}) {
        SCOPED_TRACE(scenario);
        Loaded board(scenario_file(scenario));
        const size_t known = board.kb->image().settings.size();
        const RestoreReport report = board.kb->restore_layout(board.kb->save_layout());
        const std::map<std::string, size_t> expected =
            known ? std::map<std::string, size_t>{{"CMD_NOLT_QMK_SETTINGS_SET", known}}
                  : std::map<std::string, size_t>{};
        EXPECT_EQ(board.writes(), expected);
        // Besides the writes, only the read-back of the settings.
        for (const sim::Exchange &ex : board.backend->exchanges())
            EXPECT_THAT(sim::command_name(ex.request), ::testing::StartsWith("CMD_NOLT_QMK_SETTINGS_"));
        EXPECT_EQ(report.settings, known);
        EXPECT_TRUE(report.complete());
        EXPECT_EQ(report.tap_dance + report.combo + report.key_override + report.alt_repeat_key, 0u);
        EXPECT_TRUE(report.stopped_at.empty());
    }
}

TEST_F(LayoutFile, RestoreWritesOnlyWhatDiffersAndTheKeyboardKeepsIt)
{
    Loaded source(pad({{"keymap", {{{4, 5, 6}}}}, {"layout_options", 1}}));
    const std::string file = source.kb->save_layout();

    Loaded target(pad({{"keymap", {{{4, 9, 6}}}}, {"encoders", {{{0xAA, 0xA9}, {0xAA, 2}}}}}));
    const RestoreReport report = target.kb->restore_layout(file);
    EXPECT_EQ(report.keys, 1u);
    EXPECT_EQ(report.encoders, 1u); // encoder 1, direction 1 on layer 0
    EXPECT_TRUE(report.layout_options);
    EXPECT_FALSE(report.macros);
    EXPECT_EQ(target.writes(), (std::map<std::string, size_t>{{"CMD_NOLT_SET_ENCODER", 1},
                                                              {"CMD_VIA_SET_KEYBOARD_VALUE", 1},
                                                              {"CMD_VIA_SET_KEYCODE", 1}}));
    // Read back from the keyboard: what the file holds.
    target.kb->reload();
    EXPECT_EQ(Json::parse(target.kb->save_layout())["layout"], Json::parse(file)["layout"]);
    EXPECT_EQ(target.kb->image().layout_options, 1);
}

TEST_F(LayoutFile, FilesOfBiggerAndSmallerKeyboards)
{
    // 5 layers of a 3 x 12 matrix, every key KC_F13, onto the 3-layer 2 x 10 pad:
    // the extra layers, rows and columns are skipped.
    Json big = pad({{"layers", 5}});
    auto &def = big["devices"][0]["definition"];
    def["matrix"] = {{"rows", 3}, {"cols", 12}};
    Json rows = Json::array();
    for (int r = 0; r < 3; ++r) {
        Json row = Json::array();
        for (int c = 0; c < 12; ++c)
            row.push_back(format("{},{}", r, c));
        rows.push_back(row);
    }
    def["layouts"] = {{"keymap", rows}};
    Json all_b = Json::array();
    for (int l = 0; l < 5; ++l)
        all_b.push_back(
            Json::array({Json::array({104, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104}),
                         Json::array({104, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104}),
                         Json::array({104, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104, 104})}));
    big["devices"][0]["keymap"] = all_b;
    Loaded bigger(big);
    const std::string big_file = bigger.kb->save_layout();

    Loaded small(pad());
    const RestoreReport onto_small = small.kb->restore_layout(big_file);
    EXPECT_EQ(onto_small.keys, 3u * 20u);
    EXPECT_EQ(small.writes(), (std::map<std::string, size_t>{{"CMD_VIA_SET_KEYCODE", 60}}));
    for (const sim::Exchange &ex : small.backend->exchanges())
        if (sim::command_name(ex.request) == "CMD_VIA_SET_KEYCODE") {
            EXPECT_TRUE(ex.request[1] < 3 && ex.request[2] < 2 && ex.request[3] < 10)
                << "a position the pad lacks";
        }
    ASSERT_FALSE(onto_small.skipped.empty());
    EXPECT_EQ(onto_small.skipped[0].what, "keys");
    EXPECT_EQ(onto_small.skipped[0].count, 180u - 60u);
    EXPECT_EQ(onto_small.skipped[0].why, "positions this keyboard lacks");

    // The pad's file onto the bigger keyboard: only the pad's positions change.
    bigger.backend->clear_exchanges();
    bigger.kb->restore_layout(Loaded(pad()).kb->save_layout());
    for (const sim::Exchange &ex : bigger.backend->exchanges())
        if (sim::command_name(ex.request) == "CMD_VIA_SET_KEYCODE") {
            EXPECT_TRUE(ex.request[1] < 3 && ex.request[2] < 2 && ex.request[3] < 10);
        }
    EXPECT_EQ(bigger.kb->image().layout.at({4, 2, 11}), "KC_F13");
}

TEST_F(LayoutFile, FewerMacrosInTheFileLeaveTheRestEmpty)
{
    Loaded few(pad({{"macro_count", 2}, {"macro_buffer", {97, 98, 0, 99, 100, 0}}}));
    const std::string file = few.kb->save_layout();

    // The same macros and empty ones after them: nothing to write.
    Loaded same(pad({{"macro_buffer", {97, 98, 0, 99, 100, 0}}}));
    EXPECT_FALSE(same.kb->restore_layout(file).macros);
    EXPECT_EQ(same.exchanges(), 0u);

    // Macros 2 and 3 held something: they become empty.
    Loaded more(pad({{"macro_buffer", {97, 98, 0, 99, 100, 0, 101, 102, 0, 103, 104, 0}}}));
    EXPECT_TRUE(more.kb->restore_layout(file).macros);
    // The macros, then the buffer's last byte.
    EXPECT_EQ(more.writes(), (std::map<std::string, size_t>{{"CMD_VIA_MACRO_SET_BUFFER", 2}}));
    more.kb->reload();
    EXPECT_EQ(more.kb->save_macro(), Json::parse(R"([[["text", "ab"]], [["text", "cd"]], [], []])"));
}

// Cut to the buffer, the macros would lose their end and their terminator, and
// the firmware would play none: they are left as the keyboard holds them, the
// rest of the file is written, and the report says why.
TEST_F(LayoutFile, MacrosThatDoNotFitTheBufferAreLeftAsTheyWere)
{
    Loaded source(pad());
    Json doc = Json::parse(source.kb->save_layout());
    doc["macro"] = Json::parse(R"([[["text", ")" + std::string(100, 'a') + R"("]], [["text", "b"]]])");
    doc["layout"][0][0][0] = "KC_B";
    Loaded small(pad({{"macro_buffer_size", 64}, {"macro_buffer", {107, 101, 101, 112, 0, 111, 107, 0}}}));
    const Bytes before = small.kb->image().macro;

    const RestoreReport report = small.kb->restore_layout(doc.dump());
    EXPECT_FALSE(report.macros);
    EXPECT_EQ(report.keys, 1u);
    const Json skipped = report.to_json()["skipped"];
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0],
              Json({{"what", "macros"},
                    {"count", 4},
                    {"why", "from M0 on they do not fit: they take 105 bytes, the keyboard's macro "
                            "buffer holds 64"}}));
    EXPECT_EQ(small.writes(), (std::map<std::string, size_t>{{"CMD_VIA_SET_KEYCODE", 1}}));
    small.kb->reload();
    EXPECT_EQ(small.kb->image().macro, before);
    EXPECT_EQ(small.kb->save_macro(), Json::parse(R"([[["text", "keep"]], [["text", "ok"]], [], []])"));
}

// A keyboard that speaks VIA only: the delays are left out of their macros,
// a macro its firmware cannot type stays as the keyboard holds it, modifier
// combinations are played as presses around the key; the report lists them.
TEST_F(LayoutFile, AViaOnlyKeyboardTakesWhatItCanPlayAndTheReportListsTheRest)
{
    Loaded source(pad());
    Json doc = Json::parse(source.kb->save_layout());
    doc["macro"] = Json::parse(R"j([[["text", "a"], ["delay", 100], ["tap", "KC_B"], ["delay", 7]],
        [["text", "café"]], [["tap", "LCTL(KC_C)"]], [["delay", 5]]])j");
    const Json scenario = pad({{"nolt_protocol", -1}, {"macro_buffer", {0, 111, 108, 100, 0}}});
    const Json definition = scenario["devices"][0]["definition"];
    Loaded via(scenario, &definition);
    ASSERT_EQ(via.kb->nolt_protocol, -1);

    const RestoreReport report = via.kb->restore_layout(doc.dump());
    EXPECT_TRUE(report.macros);
    const Json expected = Json::parse(R"j([
        {"what": "delays in macro M0", "count": 2, "why": "this keyboard cannot wait inside a macro"},
        {"what": "delays in macro M3", "count": 1, "why": "this keyboard cannot wait inside a macro"},
        {"what": "macro M1 (action 1)", "count": 1,
         "why": "\"é\" (U+00E9) is not an ASCII character: this keyboard can only type ASCII text"}])j");
    // The macro lines first; the entry tables this keyboard lacks follow.
    const Json skipped = report.to_json()["skipped"];
    ASSERT_GE(skipped.size(), 3u);
    EXPECT_EQ(Json(std::vector<Json>(skipped.begin(), skipped.begin() + 3)), expected);
    via.kb->reload(&definition);
    EXPECT_EQ(via.kb->image().macro, Bytes({0x61, 0x01, 0x05, 0x00, 0x6F, 0x6C, 0x64, 0x00, 0x02, 0xE0, 0x01,
                                            0x06, 0x03, 0xE0, 0x00, 0x00}));
}

TEST_F(LayoutFile, HexadecimalTextRestoresAsItsName)
{
    Loaded board(pad());
    Json doc = Json::parse(board.kb->save_layout());
    doc["layout"][0][0][0] = "0x4";
    doc["layout"][0][0][1] = "0x0004";
    board.kb->restore_layout(doc.dump());
    EXPECT_EQ(board.kb->image().layout.at({0, 0, 0}), "KC_A");
    EXPECT_EQ(board.kb->image().layout.at({0, 0, 1}), "KC_A");
    // KC_A, not "0x4", is in the image: restoring KC_A again sends nothing.
    board.backend->clear_exchanges();
    doc["layout"][0][0][0] = "KC_A";
    board.kb->restore_layout(doc.dump());
    EXPECT_EQ(board.exchanges(), 0u);
}

// A file written with QMK's current names restores the keycodes of the same
// meaning in the keyboard's own generation, and the program keeps its names.
TEST_F(LayoutFile, QmkNamesRestoreAsTheKeycodesOfTheSameMeaning)
{
    for (int protocol : {6, 5}) {
        SCOPED_TRACE(protocol);
        reset_keycodes();
        Loaded board(pad({{"nolt_protocol", protocol}}));
        Json doc = Json::parse(board.kb->save_layout());
        doc["layout"][0][0][0] = "KC_KB_VOLUME_UP";
        doc["layout"][0][0][1] = "MS_BTN1";
        doc["layout"][0][0][2] = "LCTL(KC_LEFT_SHIFT)";
        doc["encoder_layout"][0][0][0] = "UG_TOGG";
        board.kb->restore_layout(doc.dump());
        board.kb->reload();
        EXPECT_EQ(board.kb->image().layout.at({0, 0, 0}), "KC__VOLUP");
        EXPECT_EQ(board.kb->image().layout.at({0, 0, 1}), "KC_BTN1"); // 0xF4 on generation 5, 0xD1 on 6
        EXPECT_EQ(board.kb->image().layout.at({0, 0, 2}), "LCTL(KC_LSHIFT)");
        EXPECT_EQ(board.kb->image().encoder_layout.at({0, 0, 0}), "RGB_TOG");
        EXPECT_THAT(board.kb->save_layout(), ::testing::Not(HasSubstr("KC_KB_VOLUME_UP")));
    }
}

TEST_F(LayoutFile, SparseEncodersSaveAMinusOnePairThatRestoresNothing)
{
    Loaded tiny(scenario_file("tiny_sparse.json"));
    Json doc = Json::parse(tiny.kb->save_layout());
    EXPECT_EQ(doc["encoder_layout"][0][1], Json::parse("[-1, -1]"));

    // Onto the pad, whose encoder 1 exists: the -1 pair writes nothing there,
    // encoder 0 takes the file's keycodes and encoder 2 is one the pad lacks.
    Loaded board(pad({{"encoders", {{{1, 1}, {0x50, 0x4F}}}}}));
    const RestoreReport report = board.kb->restore_layout(tiny.kb->save_layout());
    EXPECT_EQ(board.kb->image().encoder_layout.at({0, 1, 0}), "KC_LEFT");
    EXPECT_EQ(board.kb->image().encoder_layout.at({0, 0, 0}), "KC_VOLD");
    EXPECT_EQ(report.encoders, 2u); // encoder 0 on layer 0; layer 1 holds KC_TRNS on both
    EXPECT_EQ(board.writes()["CMD_NOLT_SET_ENCODER"], 2u);
    bool skipped_encoder = false;
    for (const RestoreSkip &s : report.skipped)
        skipped_encoder |= s.what == "encoders" && s.count == 2; // encoder 2 on both layers
    EXPECT_TRUE(skipped_encoder);
}

TEST_F(LayoutFile, MinusOneThatMeetsAKeyWritesNothing)
{
    Loaded tiny(scenario_file("tiny_sparse.json"));
    Loaded board(pad());
    const RestoreReport report = board.kb->restore_layout(tiny.kb->save_layout());
    // (0,2) and (1,0) have keys on the pad and -1 in the file: untouched.
    EXPECT_EQ(board.kb->image().layout.at({0, 0, 2}), Loaded(pad()).kb->image().layout.at({0, 0, 2}));
    for (const sim::Exchange &ex : board.backend->exchanges())
        if (sim::command_name(ex.request) == "CMD_VIA_SET_KEYCODE") {
            EXPECT_FALSE(ex.request[2] == 0 && ex.request[3] == 2);
        }
    bool noted = false;
    for (const RestoreSkip &s : report.skipped)
        noted |= s.why == "positions without a key on the saving keyboard";
    EXPECT_TRUE(noted);
}

TEST_F(LayoutFile, EntriesAndSettingsAreWrittenInOrderAndReported)
{
    Loaded board(scenario_file("sixty_knob.json"));
    Json doc = Json::parse(board.kb->save_layout());
    // More tap-dance entries than the keyboard's eight: only the first eight count.
    doc["tap_dance"] = Json::array();
    for (int i = 0; i < 12; ++i)
        doc["tap_dance"].push_back({"KC_A", "KC_B", "KC_NO", "KC_NO", 200});
    doc["tap_dance"][11] = "past the count: not read";
    doc["combo"][1] = {"KC_A", "KC_B", "KC_NO", "KC_NO", "0x29"}; // hexadecimal text of KC_ESC
    doc["key_override"][0]["replacement"] = "KC_C";
    doc["alt_repeat_key"][7]["allowed_mods"] = 3;
    doc["settings"] = Json::object({{"9999", 1}, {"7", 250}});
    const RestoreReport report = board.kb->restore_layout(doc.dump());
    EXPECT_EQ(report.tap_dance, 8u);
    EXPECT_EQ(report.combo, 1u);
    EXPECT_EQ(report.key_override, 1u);
    EXPECT_EQ(report.alt_repeat_key, 1u);
    EXPECT_EQ(report.settings, 1u);
    EXPECT_EQ(report.unknown_settings, 1u);
    std::vector<std::string> sent; // the writes, without the read-back after them
    for (const sim::Exchange &ex : board.backend->exchanges()) {
        const std::string name = sim::command_name(ex.request);
        if (name.size() > 4 && name.compare(name.size() - 4, 4, "_SET") == 0)
            sent.push_back(name);
    }
    std::vector<std::string> expected(8, "DYNAMIC_NOLT_TAP_DANCE_SET");
    for (const char *name : {"DYNAMIC_NOLT_COMBO_SET", "DYNAMIC_NOLT_KEY_OVERRIDE_SET",
                             "DYNAMIC_NOLT_ALT_REPEAT_KEY_SET", "CMD_NOLT_QMK_SETTINGS_SET"})
        expected.push_back(name);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(board.kb->combo_get(1).output, "KC_ESCAPE");
    EXPECT_EQ(board.kb->image().settings.at(7), 250u);
    bool noted = false;
    for (const RestoreSkip &s : report.skipped)
        noted |= s.what == "tap_dance" && s.count == 4 && s.why == "beyond the keyboard's entry count";
    EXPECT_TRUE(noted);
    const Json out = report.to_json();
    EXPECT_EQ(out["tap_dance"], 8);
    EXPECT_EQ(out["settings"], 1);
    EXPECT_EQ(out["unknown_settings"], 1);
    // The keyboard keeps what was written.
    board.kb->reload();
    EXPECT_EQ(board.kb->tap_dance_get(7).on_hold, "KC_B");
    EXPECT_EQ(board.kb->image().settings.at(7), 250u);
}

// --- what the keyboard holds afterwards ---

TEST_F(LayoutFile, WhatALockedKeyboardDropsIsReportedAsNotWritten)
{
    Loaded source(pad({{"macro_buffer", "hi"}}));
    Json doc = Json::parse(source.kb->save_layout());
    doc["layout"][0][0][0] = "QK_BOOT";
    doc["layout"][0][0][1] = "KC_Z";
    Loaded target(pad({{"locked", true}}));
    const std::string held = target.kb->image().layout.at({0, 0, 0});

    const RestoreReport dry = target.kb->restore_layout(doc.dump(), true);
    EXPECT_TRUE(dry.needs_unlock);
    EXPECT_EQ(dry.keys, 2u);
    EXPECT_TRUE(dry.macros);

    const RestoreReport report = target.kb->restore_layout(doc.dump());
    EXPECT_EQ(report.keys, 1u) << "KC_Z only";
    EXPECT_FALSE(report.macros);
    EXPECT_FALSE(report.complete());
    ASSERT_EQ(report.not_written.size(), 2u);
    EXPECT_EQ(report.not_written[0].what, "keys");
    EXPECT_EQ(report.not_written[0].count, 1u);
    EXPECT_EQ(report.not_written[1].what, "macros");
    EXPECT_EQ(report.to_json()["not_written"][1]["count"], 1);
    // The image is what the keyboard holds, not what was sent.
    EXPECT_EQ(target.kb->image().layout.at({0, 0, 0}), held);
    EXPECT_EQ(target.kb->image().layout.at({0, 0, 1}), "KC_Z");
    EXPECT_EQ(target.kb->save_macro()[0], Json::array());

    // Unlocked, the same file is taken whole.
    target.kb->unlock_start();
    while (target.kb->unlock_poll()[0] != 1) {
    }
    const RestoreReport again = target.kb->restore_layout(doc.dump());
    EXPECT_TRUE(again.complete());
    EXPECT_EQ(again.keys, 1u);
    EXPECT_TRUE(again.macros);
    EXPECT_FALSE(Loaded(pad()).kb->restore_layout(Loaded(pad()).kb->save_layout(), true).needs_unlock);
}

TEST_F(LayoutFile, KeycodesTheKeyboardCannotHoldAreWrittenAsKcNo)
{
    // The pad: 3 layers, 4 macros, 2 tap dance entries.
    Loaded board(pad({{"tap_dance_count", 2}}));
    Json doc = Json::parse(board.kb->save_layout());
    struct Case {
        const char *code;
        const char *held; // what the key holds afterwards
        const char *why;  // empty: kept
    };
    const Case cases[] = {
        {"M99", "KC_NO", "macros beyond the keyboard's count"},
        {"M3", "M3", ""},
        {"TD(99)", "KC_NO", "tap dance entries beyond the keyboard's count"},
        {"TD(1)", "TD(1)", ""},
        {"MO(200)", "KC_NO", "layers beyond the keyboard's count"},
        {"TG(3)", "KC_NO", "layers beyond the keyboard's count"},
        {"LT(5, KC_A)", "KC_NO", "layers beyond the keyboard's count"},
        {"MO(2)", "MO(2)", ""},
        {"KC_NOT_A_KEY", "KC_NO", "names this keyboard does not know"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        doc["layout"][0][0][i] = cases[i].code;
    doc["tap_dance"][0] = {"M99", "KC_A", "KC_NO", "KC_NO", 200};
    doc["combo"][3] = {"KC_A", "KC_B", "KC_NO", "KC_NO", "KC_NOPE"};

    const RestoreReport dry = board.kb->restore_layout(doc.dump(), true);
    const RestoreReport report = board.kb->restore_layout(doc.dump());
    EXPECT_EQ(dry.to_json()["as_kc_no"], report.to_json()["as_kc_no"]);
    EXPECT_TRUE(report.complete());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(board.kb->image().layout.at({0, 0, int(i)}), cases[i].held) << cases[i].code;
    EXPECT_EQ(board.kb->tap_dance_get(0).on_tap, "KC_NO");
    EXPECT_EQ(board.kb->combo_get(3).keys[1], "KC_B");
    EXPECT_EQ(board.kb->combo_get(3).output, "KC_NO");
    std::map<std::pair<std::string, std::string>, size_t> counted;
    for (const RestoreSkip &s : report.as_kc_no)
        counted[{s.what, s.why}] += s.count;
    EXPECT_EQ(counted, (std::map<std::pair<std::string, std::string>, size_t>{
                           {{"keys", "macros beyond the keyboard's count"}, 1},
                           {{"keys", "tap dance entries beyond the keyboard's count"}, 1},
                           {{"keys", "layers beyond the keyboard's count"}, 3},
                           {{"keys", "names this keyboard does not know"}, 1},
                           {{"tap_dance", "macros beyond the keyboard's count"}, 1},
                           {{"combo", "names this keyboard does not know"}, 1}}));

    // The same file again: what the keyboard holds is what it would get, so nothing is sent.
    board.backend->clear_exchanges();
    const RestoreReport second = board.kb->restore_layout(doc.dump());
    EXPECT_EQ(board.writes(), (std::map<std::string, size_t>{}));
    EXPECT_TRUE(second.as_kc_no.empty());
}

TEST_F(LayoutFile, KeyboardsWithoutFirmwareSettingsSkipThem)
{
    const Json def = pad()["devices"][0]["definition"];
    struct Case {
        const char *what;
        Json overlay;
        const char *why;
    };
    const Case cases[] = {
        {"protocol 3", {{"nolt_protocol", 3}}, "this keyboard has no firmware settings"},
        {"VIA only", {{"nolt_protocol", -1}}, "this keyboard has no firmware settings"},
        {"a setting it does not report",
         {{"settings", {{{"qsid", 7}, {"width", 2}, {"value", 200}}}}},
         "settings this keyboard does not have"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto backend = sim::SimBackend::from_json(pad(c.overlay), SCENARIOS);
        auto handle = backend->device();
        handle->open_path(backend->desc(0).path);
        Keyboard kb(handle.get());
        kb.reload(c.overlay.contains("nolt_protocol") && c.overlay["nolt_protocol"] == -1 ? &def : nullptr);
        Json doc = Json::parse(kb.save_layout());
        doc["settings"] = Json::object({{"2", 1}, {"9999", 1}});
        backend->clear_exchanges();
        const RestoreReport report = kb.restore_layout(doc.dump());
        EXPECT_EQ(report.settings, 0u);
        EXPECT_EQ(report.unknown_settings, 1u);
        ASSERT_EQ(report.skipped.size(), 1u);
        EXPECT_EQ(report.skipped[0].what, "settings");
        EXPECT_EQ(report.skipped[0].count, 1u);
        EXPECT_EQ(report.skipped[0].why, c.why);
        EXPECT_EQ(backend->exchanges().size(), 0u);
        handle->close();
    }
}

TEST_F(LayoutFile, OfflineKeyboardSkipsTheSettingsAndSaysSo)
{
    const Json def = Json::parse(read_file(std::string(NOLT_FIXTURES) + "/defs/demo40.json"));
    DummyKeyboard offline;
    offline.reload(&def);
    Json doc = Json::parse(offline.save_layout());
    doc["layout"][0][0][0] = "KC_Q";
    doc["settings"] = Json::object({{"7", 200}, {"2", 1}, {"9999", 1}});
    const RestoreReport report = offline.restore_layout(doc.dump());
    EXPECT_EQ(report.keys, 1u);
    EXPECT_EQ(report.settings, 0u);
    EXPECT_EQ(report.unknown_settings, 1u);
    ASSERT_EQ(report.skipped.size(), 1u);
    EXPECT_EQ(report.skipped[0].what, "settings");
    EXPECT_EQ(report.skipped[0].count, 2u);
    EXPECT_TRUE(report.stopped_at.empty());
}

TEST_F(LayoutFile, DryRunReportsWithoutSending)
{
    Loaded source(pad({{"keymap", {{{4, 5, 6}}}}, {"macro_buffer", "hi"}}));
    Loaded target(pad({{"keymap", {{{7, 8, 9}}}}}));
    const RestoreReport dry = target.kb->restore_layout(source.kb->save_layout(), true);
    EXPECT_EQ(target.exchanges(), 0u);
    EXPECT_TRUE(dry.dry_run);
    EXPECT_EQ(dry.keys, 3u);
    EXPECT_TRUE(dry.macros);
    // The same numbers when it is done for real.
    const RestoreReport real = target.kb->restore_layout(source.kb->save_layout());
    EXPECT_EQ(real.keys, dry.keys);
    EXPECT_EQ(real.macros, dry.macros);
    EXPECT_EQ(real.to_json()["dry_run"], false);
}

TEST_F(LayoutFile, AFailedCommandStopsTheRestoreAndSaysWhatWasWritten)
{
    Loaded source(pad({{"keymap", {{{4, 5, 6, 7}}}}}));
    Loaded target(pad({{"keymap", {{{8, 8, 8, 8}}}}}));
    target.backend->set_faults(0, {0, 0, 0, 2}); // gone after two more exchanges
    try {
        target.kb->restore_layout(source.kb->save_layout());
        FAIL() << "the restore went through";
    } catch (const LayoutRestoreError &e) {
        EXPECT_EQ(e.report.stopped_at, "keymap");
        // The first write was answered; the keyboard left the bus before the
        // second one's reply came back, so that one is not counted as written.
        EXPECT_EQ(e.report.keys, 1u);
        EXPECT_EQ(e.report.encoders, 0u);
        EXPECT_THAT(e.what(), HasSubstr("the restore stopped at the keymap"));
    }
}

TEST_F(LayoutFile, OfflineKeyboardRestoresInMemory)
{
    const Json def = Json::parse(read_file(std::string(NOLT_FIXTURES) + "/defs/demo40.json"));
    DummyKeyboard offline;
    offline.reload(&def);
    Json doc = Json::parse(offline.save_layout());
    doc["layout"][0][0][0] = "KC_Q";
    doc["macro"][0] = Json::parse(R"([["text", "hi"]])");
    const RestoreReport report = offline.restore_layout(doc.dump());
    EXPECT_EQ(report.keys, 1u);
    EXPECT_TRUE(report.macros);
    EXPECT_EQ(offline.image().layout.at({0, 0, 0}), "KC_Q");
}

// --- the whole file is checked before anything is sent ---

TEST_F(LayoutFile, MalformedFilesAreRefusedBeforeAnythingIsSent)
{
    Loaded source(pad({{"keymap", {{{4, 5, 6}}}}, {"layout_options", 1}, {"macro_buffer", "hi"}}));
    // A valid file that differs from the target everywhere, so that any write would show.
    const Json good = Json::parse(source.kb->save_layout());
    struct Case {
        const char *name;
        std::function<std::string()> file;
        const char *error;
    };
    auto edit = [&](std::function<void(Json &)> f) {
        return [f, &good] {
            Json doc = good;
            f(doc);
            return doc.dump();
        };
    };
    const std::vector<Case> cases = {
        {"not JSON", [] { return std::string("{\"layout\": "); }, "not UTF-8 JSON"},
        {"not UTF-8", [&] { return good.dump().replace(good.dump().find("KC_A"), 1, "\xff"); },
         "not UTF-8 JSON"},
        {"not an object", [] { return std::string("[1, 2]"); }, "not a JSON object"},
        {"too large", [] { return std::string(LAYOUT_FILE_MAX_BYTES + 1, ' '); }, "more than the 16777216"},
        {"nested too deeply", [] { return std::string(300, '[') + std::string(300, ']'); }, "nested deeper"},
        {"no layout", edit([](Json &d) { d.erase("layout"); }), "lacks \"layout\""},
        {"no encoder_layout", edit([](Json &d) { d.erase("encoder_layout"); }), "lacks \"encoder_layout\""},
        {"no layout_options", edit([](Json &d) { d.erase("layout_options"); }), "lacks \"layout_options\""},
        {"layout not a list", edit([](Json &d) { d["layout"] = "KC_A"; }),
         "\"layout\" must be a list of layers"},
        {"row not a list", edit([](Json &d) { d["layout"][1][0] = 5; }),
         "layout[1][0] must be a list of keycodes"},
        {"number for a keycode", edit([](Json &d) { d["layout"][2][1][9] = 4; }),
         "layout[2][1][9] must be a keycode or -1, got 4"},
        {"keycode too big", edit([](Json &d) { d["layout"][0][1][3] = "0x10000"; }),
         "layout[0][1][3]: \"0x10000\""},
        {"encoder not a pair", edit([](Json &d) { d["encoder_layout"][1][1] = {"KC_A"}; }),
         "encoder_layout[1][1] must be a pair"},
        {"encoder keycode of the wrong type", edit([](Json &d) { d["encoder_layout"][0][0][1] = true; }),
         "encoder_layout[0][0][1] must be a keycode or -1"},
        {"text for the options", edit([](Json &d) { d["layout_options"] = "1"; }),
         "\"layout_options\" must be -1 or"},
        {"options too big", edit([](Json &d) { d["layout_options"] = 4294967296; }),
         "\"layout_options\" must be"},
        {"delay that cannot be encoded",
         edit([](Json &d) { d["macro"][3] = Json::parse(R"([["delay", 70000]])"); }),
         "\"macro\": macro M3, action 1 (delay)"},
        {"text where a text belongs", edit([](Json &d) { d["macro"][1] = Json::parse(R"([["text", 5]])"); }),
         "\"macro\": macro M1, action 1: cannot restore"},
        {"macro not a list", edit([](Json &d) { d["macro"][2] = "x"; }), "\"macro\": macro M2 is not a list"},
        {"a key a macro cannot press",
         edit([](Json &d) { d["macro"][0] = Json::parse(R"([["tap", "KC_NO"]])"); }),
         "macro M0, action 1 (tap)"},
        {"uid of the wrong type", edit([](Json &d) { d["uid"] = "0x1122334455667788"; }),
         "\"uid\" must be a whole"},
        {"tap dance not a list", edit([](Json &d) { d["tap_dance"] = "x"; }),
         "\"tap_dance\": the saved tap dance entries are not a list"},
        {"text for a tapping term", edit([](Json &d) { d["tap_dance"][2][4] = "200"; }),
         "\"tap_dance\": saved tap dance entry 2: its tapping term"},
        {"text for a layer mask", edit([](Json &d) { d["key_override"][1]["layers"] = "3"; }),
         "\"key_override\": saved key override entry 1: its \"layers\""},
        {"alt repeat entry not an object", edit([](Json &d) {
             d["alt_repeat_key"][0] = {1, 2};
         }),
         "\"alt_repeat_key\": saved alt repeat key entry 0: an alt repeat key entry is not an object"},
        {"settings not an object", edit([](Json &d) {
             d["settings"] = {1, 2};
         }),
         "\"settings\": the saved settings are not an object"},
        {"setting id not a number", edit([](Json &d) { d["settings"]["x7"] = 1; }),
         "\"settings\": the saved setting \"x7\" is not a setting id"},
        {"setting value too wide", edit([](Json &d) { d["settings"]["7"] = 70000; }),
         "\"settings\": the saved value 70000 of setting 7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Loaded target(pad());
        try {
            target.kb->restore_layout(c.file());
            ADD_FAILURE() << "accepted";
        } catch (const LayoutFileError &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
        EXPECT_EQ(target.exchanges(), 0u);
        // The dry run refuses the same files.
        EXPECT_THROW(target.kb->restore_layout(c.file(), true), LayoutFileError);
    }
    // The good file itself goes through.
    Loaded target(pad());
    EXPECT_TRUE(target.kb->restore_layout(good.dump()).wrote_anything());
}

// --- which keyboard a file belongs to ---

TEST_F(LayoutFile, FileBelongsToTheKeyboardOfItsUid)
{
    Loaded tiny(scenario_file("tiny_sparse.json")); // UID above 2^63
    DummyKeyboard offline;                          // no UID
    struct Case {
        const char *file;
        bool tiny, offline;
    };
    const std::vector<Case> cases = {
        {R"({"uid": 17429726349691885448})", true, false},
        {R"({"uid": 17429726349691885447})", false, false},
        {R"({"uid": -1})", false, true},
        {R"({})", false, false},
        {R"({"uid": "17429726349691885448"})", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(layout_file_is_for(*tiny.kb, c.file), c.tiny);
        EXPECT_EQ(layout_file_is_for(offline, c.file), c.offline);
    }
    EXPECT_THROW(layout_file_is_for(*tiny.kb, "not json"), LayoutFileError);
}

// --- the atomic write ---

class AtomicWrite : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/nolt-layout-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        fs::permissions(dir, fs::perms::owner_all);
        fs::remove_all(dir);
    }
    std::vector<std::string> entries(const fs::path &folder) const
    {
        std::vector<std::string> out;
        for (const auto &e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir;
};

TEST_F(AtomicWrite, ReplacesTheFileWhole)
{
    const fs::path file = dir / "mine.nlt";
    write_file_atomically(file.string(), "old");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    write_file_atomically(file.string(), "new content");
    EXPECT_EQ(read_file(file), "new content");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"mine.nlt"});
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "the replaced file keeps its mode";
}

TEST_F(AtomicWrite, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    const fs::path file = dir / "mine.nlt";
    write_file_atomically(file.string(), "the good layout");
    const std::string big(64 * 1024, 'x');

    // The disk fills up part way (a file-size limit makes the write fail as a full disk would).
    {
        struct rlimit old {
        };
        getrlimit(RLIMIT_FSIZE, &old);
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &small);
        try {
            write_file_atomically(file.string(), big);
            ADD_FAILURE() << "the write went through";
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr("cannot save " + file.string() + ": File too large"));
        }
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_EQ(read_file(file), "the good layout");
    EXPECT_EQ(entries(dir), std::vector<std::string>{"mine.nlt"});

    // A target that cannot be replaced by a file.
    fs::create_directory(dir / "folder.nlt");
    fs::create_directory(dir / "folder.nlt" / "inside");
    EXPECT_THROW(write_file_atomically((dir / "folder.nlt").string(), "x"), std::runtime_error);
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"folder.nlt", "mine.nlt"}));

    // A folder that cannot take files: a file in place of the folder, and a read-only folder.
    EXPECT_THROW(write_file_atomically((file / "x.nlt").string(), "x"), std::runtime_error);
    EXPECT_EQ(read_file(file), "the good layout");
    if (geteuid() != 0) { // the superuser writes into read-only folders
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        try {
            write_file_atomically(file.string(), "new");
            ADD_FAILURE() << "the write went through";
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr("Permission denied"));
        }
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_EQ(read_file(file), "the good layout");
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"folder.nlt", "mine.nlt"}));
    }
}

} // namespace
