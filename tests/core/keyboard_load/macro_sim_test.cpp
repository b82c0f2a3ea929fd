// Macros written to and read back from the simulated keyboard, across a
// restart of the program against the keyboard's saved memory.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/macro.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "sim_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace nolt;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace
{

class MacroSim : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        char tmpl[] = "/tmp/nolt-macro-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        if (handle)
            handle->close();
        hidproxy::set_backend(nullptr);
        reset_keycodes();
        fs::remove_all(dir);
    }

    // A program start: the simulated keyboard powered up from its state file,
    // opened and loaded.
    std::unique_ptr<Keyboard> start()
    {
        if (handle)
            handle->close();
        Json device = {{"type", "keyboard"},        {"definition", "../defs/lumo60_knob.json"},
                       {"nolt_protocol", 6},        {"macro_count", 16},
                       {"macro_buffer_size", 1024}, {"locked", true},
                       {"unlock_counter", 3},       {"state_file", (dir / "state.json").string()}};
        sim = sim::SimBackend::from_json({{"devices", Json::array({device})}},
                                         std::string(NOLT_FIXTURES) + "/scenarios");
        hidproxy::set_backend(sim);
        handle = hidproxy::device();
        handle->open_path(sim->desc(0).path);
        auto kb = std::make_unique<Keyboard>(handle.get());
        kb->reload();
        load_reads = sim->count_requests(0, {CMD_VIA_MACRO_GET_BUFFER});
        sim->clear_exchanges();
        return kb;
    }

    Bytes firmware_buffer()
    {
        Bytes out;
        sim->with_firmware(0, [&](sim::Firmware &f) {
            out = dynamic_cast<sim::KeyboardFirmware &>(f).memory().macro_buffer;
        });
        return out;
    }

    fs::path dir;
    std::shared_ptr<sim::SimBackend> sim;
    std::unique_ptr<HidDevice> handle;
    int unlocks = 0;
    size_t load_reads = 0; // macro buffer reads of the last load
    clock::ScopedSleeper sleeper{[](int) {}};
};

// Sixteen macros of every kind of action, with one- and two-byte keycodes
// (one whose low byte is 0) and delays, padded to fill `size` bytes exactly.
Json sixteen_macros(const Keyboard &kb, size_t size)
{
    Json macros = Json::array();
    for (int i = 0; i < 16; ++i) {
        Json m = Json::array();
        m.push_back({"text", "M" + std::to_string(i) + " "});
        m.push_back({"tap", Keycode::serialize(4 + i), Keycode::serialize(0x0100 | (4 + i))});
        m.push_back({"down", Keycode::serialize(0xE1)});
        m.push_back({"delay", i * 4000});
        m.push_back({"up", Keycode::serialize(0xE1), Keycode::serialize(0x5700)});
        m.push_back({"text", "end"});
        macros.push_back(m);
    }
    std::vector<MacroActions> parsed;
    for (const Json &m : macros) {
        MacroActions a;
        for (const Json &f : m) {
            ActionPtr action = tag_to_action(f[0].get<std::string>());
            action->restore(f);
            a.push_back(action);
        }
        parsed.push_back(a);
    }
    const size_t used = kb.macros_serialize(parsed).size();
    EXPECT_LE(used, size);
    macros[15][5][1] = "end" + std::string(size - used, 'z');
    return macros;
}

} // namespace

TEST_F(MacroSim, SixteenMacrosFillingTheBufferReadBackAfterARestart)
{
    auto kb = start();
    ASSERT_EQ(kb->macro_count, 16);
    ASSERT_EQ(kb->macro_memory, 1024);
    const Json macros = sixteen_macros(*kb, 1024);

    test::restore_macros_unlocking(*kb, macros, unlocks);
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(kb->image().macro.size(), 1024u);
    EXPECT_EQ(firmware_buffer(), kb->image().macro)
        << "the locked keyboard took every chunk after the unlock";
    EXPECT_EQ(kb->image().macro.back(), 0);

    // One byte more does not fit: refused before anything is sent.
    sim->clear_exchanges();
    Bytes bigger = kb->image().macro;
    bigger.insert(bigger.end() - 1, 'z');
    try {
        test::apply_unlocking(*kb, MacroBufferEdit{bigger}, unlocks);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "the macro is too big: got 1025 max 1024");
    }
    EXPECT_TRUE(sim->exchanges().empty());

    // A new program against the same keyboard memory.
    kb.reset();
    auto again = start();
    EXPECT_EQ(again->save_macro(), macros);
    EXPECT_EQ(load_reads, 37u) << "a full buffer is read to its end, 28 bytes at a time";
    // Restoring what the keyboard holds sends nothing.
    test::restore_macros_unlocking(*again, macros, unlocks);
    EXPECT_TRUE(sim->exchanges().empty());
}

TEST_F(MacroSim, RefusedActionsLeaveTheKeyboardUntouched)
{
    auto kb = start();
    const Bytes before = firmware_buffer();
    const char *const cases[] = {
        R"([[["text", "ok"]], [["tap", "KC_A", "KC_NO"]]])",
        R"([[["text", "a\u0000b"]]])",
        R"([[["delay", 65025]]])",
    };
    for (const char *macros : cases) {
        SCOPED_TRACE(macros);
        EXPECT_THROW(test::restore_macros_unlocking(*kb, Json::parse(macros), unlocks), MacroActionRefused);
    }
    EXPECT_TRUE(sim->exchanges().empty());
    EXPECT_EQ(unlocks, 0);
    EXPECT_EQ(firmware_buffer(), before);
}
