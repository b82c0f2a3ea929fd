// A long run of user edits against the simulated keyboard, with transport
// faults injected along the way: after every edit the program's image of the
// keyboard must equal what the keyboard holds. Seeded, so a failure repeats.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>

using namespace nolt;

namespace
{

// NOLT_LONG_RUN_OPS makes the run longer (a long run is `make long-run`).
int operation_count()
{
    const char *ops = std::getenv("NOLT_LONG_RUN_OPS");
    return ops ? std::max(1, std::atoi(ops)) : 1500;
}

template <typename Map> std::map<typename Map::key_type, KeycodeValue> numbers(const Map &codes)
{
    std::map<typename Map::key_type, KeycodeValue> out;
    for (const auto &[pos, code] : codes)
        out[pos] = Keycode::deserialize(code);
    return out;
}

class LongRun : public test::SimFixture
{
  protected:
    const sim::PersistentState &memory()
    {
        const sim::PersistentState *mem = nullptr;
        sim->with_firmware(
            0, [&](sim::Firmware &f) { mem = &dynamic_cast<sim::KeyboardFirmware &>(f).memory(); });
        return *mem;
    }

    // Every key, encoder direction and the layout options, image against memory.
    void expect_image_equals_keyboard(const Keyboard &kb, int op)
    {
        const sim::PersistentState &mem = memory();
        for (const auto &[pos, code] : kb.layout) {
            const auto [layer, row, col] = pos;
            const size_t at = (static_cast<size_t>(layer) * kb.rows + row) * kb.cols + col;
            ASSERT_EQ(Keycode::deserialize(code), mem.keymap.at(at))
                << "operation " << op << ": key " << layer << "/" << row << "," << col;
        }
        const size_t encoders = mem.encoders.size() / (2 * static_cast<size_t>(kb.layers));
        for (const auto &[pos, code] : kb.encoder_layout) {
            const auto [layer, index, dir] = pos;
            const size_t at = (static_cast<size_t>(layer) * encoders + index) * 2 + dir;
            ASSERT_EQ(Keycode::deserialize(code), mem.encoders.at(at))
                << "operation " << op << ": encoder " << layer << "/" << index << "/" << dir;
        }
        ASSERT_EQ(static_cast<uint32_t>(kb.layout_options), mem.layout_options) << "operation " << op;
    }

    int sleeps = 0; // the waits between retries, each a fault the retries absorbed
    clock::ScopedSleeper sleeper{[this](int) { ++sleeps; }};
};

TEST_F(LongRun, EditsWithDroppedRepliesAndLostWritesLoseNothing)
{
    const uint32_t seed = 20261215;
    std::mt19937 rng(seed);
    open_scenario({{"devices", Json::array({{{"type", "keyboard"},
                                             {"definition", "../defs/lumo60_knob.json"},
                                             {"layers", 4},
                                             {"locked", false}}})}},
                  std::string(NOLT_FIXTURES) + "/scenarios");
    Keyboard kb(handle.get());
    kb.reload();
    ASSERT_FALSE(kb.rowcol.empty());
    ASSERT_FALSE(kb.encoderpos.empty());
    const std::vector<std::pair<int, int>> keys(kb.rowcol.begin(), kb.rowcol.end());
    const char *codes[] = {
        "KC_A",    "KC_B",    "KC_ENTER",     "KC_TRNS", "KC_NO",  "LCTL(KC_C)", "MO(1)", "LT(2, KC_SPACE)",
        "KC_VOLU", "KC_VOLD", "LSFT_T(KC_Z)", "TG(3)",   "0x7e40", "KC_LSHIFT",  "M0",    "RGB_TOG"};
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    size_t faults = 0;
    const int ops = operation_count();
    for (int op = 0; op < ops; ++op) {
        // One edit in four meets a transport fault the retries must absorb.
        if (pick(4) == 0) {
            sim::Faults f;
            (pick(2) ? f.drop_replies : f.short_writes) = 1 + pick(5);
            sim->set_faults(0, f);
            ++faults;
        }
        const std::string code = codes[pick(static_cast<int>(std::size(codes)))];
        switch (pick(5)) {
        case 0:
        case 1:
        case 2: {
            const auto [row, col] = keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))];
            kb.set_key(pick(kb.layers), row, col, code);
            break;
        }
        case 3:
            kb.set_encoder(pick(kb.layers),
                           kb.encoderpos[static_cast<size_t>(pick(static_cast<int>(kb.encoderpos.size())))],
                           pick(2), code);
            break;
        default:
            kb.set_layout_options(static_cast<uint32_t>(pick(4)));
            break;
        }
        sim->set_faults(0, {});
        expect_image_equals_keyboard(kb, op);
        if (HasFatalFailure())
            return;
    }
    // A fresh load reads back exactly what the image holds (as numbers: the
    // image keeps a keycode in the form it was given, "LT(2, KC_SPACE)").
    Keyboard again(handle.get());
    again.reload();
    EXPECT_EQ(numbers(again.layout), numbers(kb.layout));
    EXPECT_EQ(numbers(again.encoder_layout), numbers(kb.encoder_layout));
    EXPECT_EQ(again.layout_options, kb.layout_options);
    EXPECT_GT(sleeps, 0) << "no fault reached the retries";
    RecordProperty("seed", static_cast<int>(seed));
    RecordProperty("faults", static_cast<int>(faults));
}

} // namespace
