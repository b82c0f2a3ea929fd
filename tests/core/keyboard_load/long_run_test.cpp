// A long run of user edits against the simulated keyboard, with transport
// faults injected along the way: after every edit the program's image of the
// keyboard must equal what the keyboard holds. Seeded, so a failure repeats.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/dynamic.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_file.h"
#include "core/protocol/macro.h"
#include "core/protocol/settings.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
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
        for (const auto &[pos, code] : kb.image().layout) {
            const auto [layer, row, col] = pos;
            const size_t at = (static_cast<size_t>(layer) * kb.rows + row) * kb.cols + col;
            ASSERT_EQ(Keycode::deserialize(code), mem.keymap.at(at))
                << "operation " << op << ": key " << layer << "/" << row << "," << col;
        }
        const size_t encoders = mem.encoders.size() / (2 * static_cast<size_t>(kb.layers));
        for (const auto &[pos, code] : kb.image().encoder_layout) {
            const auto [layer, index, dir] = pos;
            const size_t at = (static_cast<size_t>(layer) * encoders + index) * 2 + dir;
            ASSERT_EQ(Keycode::deserialize(code), mem.encoders.at(at))
                << "operation " << op << ": encoder " << layer << "/" << index << "/" << dir;
        }
        ASSERT_EQ(static_cast<uint32_t>(kb.image().layout_options), mem.layout_options) << "operation " << op;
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
    EXPECT_EQ(numbers(again.image().layout), numbers(kb.image().layout));
    EXPECT_EQ(numbers(again.image().encoder_layout), numbers(kb.image().encoder_layout));
    EXPECT_EQ(again.image().layout_options, kb.image().layout_options);
    EXPECT_GT(sleeps, 0) << "no fault reached the retries";
    RecordProperty("seed", static_cast<int>(seed));
    RecordProperty("faults", static_cast<int>(faults));
}

// Every kind of edit the program makes, with three kinds of fault beyond the
// ones the retries absorb: writes lost past the retries (the keyboard never
// sees them), replies lost past the retries (the keyboard may have taken the
// write), and the keyboard vanishing part way and coming back.
class LongRunAll : public LongRun
{
  protected:
    void SetUp() override
    {
        LongRun::SetUp();
        set_settings_schema(std::make_shared<SettingsSchema>(
            SettingsSchema::load_file(std::string(NOLT_RESOURCES) + "/qmk_settings.json")));
    }
    void TearDown() override
    {
        set_settings_schema(nullptr);
        LongRun::TearDown();
    }

    // A fresh Keyboard on the (re)opened handle.
    std::unique_ptr<Keyboard> load()
    {
        auto kb =
            std::make_unique<Keyboard>(handle.get(), [this](HidDevice *d, const Bytes &msg, int retries) {
                fewest_attempts = std::min(fewest_attempts, retries);
                return default_usb_send(d, msg, retries);
            });
        kb->reload();
        return kb;
    }

    // The whole image against the keyboard's memory: keys, encoders, layout
    // options, macros, the four entry tables and the settings.
    void expect_all_equal(const Keyboard &kb, int op)
    {
        expect_image_equals_keyboard(kb, op);
        if (HasFatalFailure())
            return;
        const sim::PersistentState &mem = memory();
        ASSERT_EQ(save_macros(kb, kb.image().macro), save_macros(kb, mem.macro_buffer)) << "operation " << op;
        auto table = [&](auto &entries, sim::EntryTable t, auto deserialize, const char *name) {
            const auto &records = mem.entries[static_cast<size_t>(t)];
            ASSERT_EQ(entries.size(), records.size()) << "operation " << op << ": " << name;
            for (size_t i = 0; i < records.size(); ++i)
                ASSERT_EQ(entries[i].serialize(kb.keycodes()),
                          deserialize(records[i], kb.keycodes()).serialize(kb.keycodes()))
                    << "operation " << op << ": " << name << " " << i;
        };
        table(kb.image().tap_dance_entries, sim::EntryTable::TapDance, TapDanceEntry::deserialize,
              "tap dance");
        table(kb.image().combo_entries, sim::EntryTable::Combo, ComboEntry::deserialize, "combo");
        table(kb.image().key_override_entries, sim::EntryTable::KeyOverride, KeyOverrideEntry::deserialize,
              "key override");
        table(kb.image().alt_repeat_key_entries, sim::EntryTable::AltRepeatKey,
              AltRepeatKeyEntry::deserialize, "alt repeat key");
        for (const auto &[qsid, value] : kb.image().settings)
            ASSERT_EQ(value, mem.settings.at(qsid)) << "operation " << op << ": setting " << qsid;
    }

    static Json save_macros(const Keyboard &kb, const Bytes &buffer)
    {
        Json out = Json::array();
        for (const MacroActions &m : kb.macros_deserialize(buffer))
            out.push_back(save_macro_actions(m));
        return out;
    }

    int unlocks = 0;
    int fewest_attempts = 0; // the fewest attempts any message of the current edit was given
};

TEST_F(LongRunAll, EveryEditWithLostWritesLostRepliesAndReplugsLosesNothing)
{
    const uint32_t seed = 20261216;
    std::mt19937 rng(seed);
    open_scenario({{"devices", Json::array({{{"type", "keyboard"},
                                             {"definition", "../defs/lumo60_knob.json"},
                                             {"layers", 4},
                                             {"locked", true},
                                             {"unlock_counter", 2},
                                             {"macro_count", 4},
                                             {"macro_buffer_size", 200},
                                             {"tap_dance_count", 3},
                                             {"combo_count", 3},
                                             {"key_override_count", 2},
                                             {"alt_repeat_key_count", 2}}})}},
                  std::string(NOLT_FIXTURES) + "/scenarios");
    std::unique_ptr<Keyboard> kb = load();
    ASSERT_FALSE(kb->image().settings.empty());
    ASSERT_EQ(kb->macro_count, 4);
    const std::vector<std::pair<int, int>> keys(kb->rowcol.begin(), kb->rowcol.end());
    const std::vector<uint16_t> qsids = [&] {
        std::vector<uint16_t> out;
        for (const auto &kv : kb->image().settings)
            out.push_back(kv.first);
        return out;
    }();
    const char *codes[] = {"KC_A",  "KC_B",    "KC_ENTER", "KC_TRNS", "KC_NO",        "LCTL(KC_C)",
                           "MO(1)", "KC_VOLU", "TG(3)",    "0x7e40",  "LSFT_T(KC_Z)", "QK_BOOT"};
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    auto code = [&] { return std::string(codes[pick(static_cast<int>(std::size(codes)))]); };
    auto macro = [&] {
        MacroActions actions;
        for (int n = pick(4); n > 0; --n) {
            switch (pick(4)) {
            case 0:
                actions.push_back(std::make_shared<ActionText>(pick(2) ? "hello" : "x"));
                break;
            case 1:
                actions.push_back(
                    std::make_shared<ActionTap>(std::vector<std::string>{pick(2) ? "KC_A" : "KC_VOLU"}));
                break;
            case 2:
                actions.push_back(std::make_shared<ActionDelay>(pick(3000)));
                break;
            default:
                actions.push_back(std::make_shared<ActionDown>(std::vector<std::string>{"KC_LSFT"}));
                actions.push_back(std::make_shared<ActionUp>(std::vector<std::string>{"KC_LSFT"}));
            }
        }
        return actions;
    };

    std::map<std::string, int> tally;
    int resyncs = 0;
    const int ops = operation_count() / 3;
    for (int op = 0; op < ops; ++op) {
        // The fault for this edit: none, one the retries absorb, or one they cannot.
        enum { None, Absorbed, WritesLost, RepliesLost, Vanish } fault = None;
        sim::Faults f;
        switch (pick(12)) {
        case 0:
        case 1:
        case 2:
            fault = Absorbed;
            (pick(2) ? f.drop_replies : f.short_writes) = 1 + pick(5);
            break;
        case 3:
            fault = WritesLost;
            f.short_writes = 1000;
            break;
        case 4:
            fault = RepliesLost;
            f.drop_replies = 1000;
            break;
        case 5:
            fault = Vanish;
            f.vanish_after = 1 + pick(8);
            break;
        default:
            break;
        }
        fewest_attempts = std::numeric_limits<int>::max();
        const sim::PersistentState before = memory();
        sim->set_faults(0, f);
        std::string what, error;
        bool failed = false;
        try {
            switch (pick(10)) {
            case 0:
            case 1: {
                what = "key";
                const auto [row, col] = keys[static_cast<size_t>(pick(static_cast<int>(keys.size())))];
                test::apply_unlocking(*kb, KeyEdit{pick(kb->layers), row, col, code()}, unlocks);
                break;
            }
            case 2:
                what = "encoder";
                test::apply_unlocking(
                    *kb,
                    EncoderEdit{
                        pick(kb->layers),
                        kb->encoderpos[static_cast<size_t>(pick(static_cast<int>(kb->encoderpos.size())))],
                        pick(2), code()},
                    unlocks);
                break;
            case 3:
                what = "layout options";
                kb->set_layout_options(static_cast<uint32_t>(pick(4)));
                break;
            case 4: {
                what = "macros";
                std::vector<MacroActions> all = kb->macros_deserialize(kb->image().macro);
                all.at(static_cast<size_t>(pick(kb->macro_count))) = macro();
                const Bytes data = kb->macros_serialize(all);
                if (data.size() > static_cast<size_t>(kb->macro_memory))
                    what = "macros too big";
                test::apply_unlocking(*kb, MacroBufferEdit{data}, unlocks);
                break;
            }
            case 5: {
                what = "entry";
                switch (pick(4)) {
                case 0:
                    test::apply_unlocking(*kb,
                                          TapDanceEdit{pick(kb->tap_dance_count),
                                                       {code(), code(), code(), code(), 100 + pick(400)}},
                                          unlocks);
                    break;
                case 1: {
                    ComboEntry c;
                    c.keys = {code(), code(), "KC_NO", "KC_NO"};
                    c.output = code();
                    test::apply_unlocking(*kb, ComboEdit{pick(kb->combo_count), c}, unlocks);
                    break;
                }
                case 2:
                    test::apply_unlocking(
                        *kb,
                        KeyOverrideEdit{pick(kb->key_override_count),
                                        KeyOverrideEntry(code(), code(), static_cast<uint16_t>(rng()),
                                                         static_cast<uint8_t>(pick(256)), 0, 0, 0x80)},
                        unlocks);
                    break;
                default:
                    test::apply_unlocking(
                        *kb,
                        AltRepeatKeyEdit{
                            pick(kb->alt_repeat_key_count),
                            AltRepeatKeyEntry(code(), code(), static_cast<uint8_t>(pick(256)), 0x08)},
                        unlocks);
                }
                break;
            }
            case 6: {
                what = "setting";
                const uint16_t qsid = qsids[static_cast<size_t>(pick(static_cast<int>(qsids.size())))];
                const int width = settings_schema()->width_of(qsid);
                kb->qmk_settings_set(qsid,
                                     static_cast<uint32_t>(rng() & ((1ull << (8 * std::min(width, 2))) - 1)));
                break;
            }
            case 7: {
                what = "restore";
                Json file = Json::parse(kb->save_layout());
                Json &layer = file["layout"][static_cast<size_t>(pick(kb->layers))];
                for (int n = 1 + pick(5); n > 0; --n) {
                    Json &row = layer[static_cast<size_t>(pick(static_cast<int>(layer.size())))];
                    row[static_cast<size_t>(pick(static_cast<int>(row.size())))] = code();
                }
                file["macro"][static_cast<size_t>(pick(kb->macro_count))] = save_macro_actions(macro());
                const uint16_t qsid = qsids[static_cast<size_t>(pick(static_cast<int>(qsids.size())))];
                file["settings"][std::to_string(qsid)] = pick(2);
                const RestoreReport report = test::restore_unlocking(*kb, file.dump(), unlocks);
                failed = !report.stopped_at.empty();
                error = report.stopped_at;
                break;
            }
            case 8:
                what = "lock";
                kb->lock();
                break;
            default:
                what = "boot key";
                test::apply_unlocking(*kb, KeyEdit{0, keys[0].first, keys[0].second, "QK_BOOT"}, unlocks);
            }
        } catch (const std::exception &e) {
            failed = true;
            error = e.what();
        }
        sim->set_faults(0, {});
        ++tally[what + (failed ? " failed" : "")];
        if (fault == None || (fault == Absorbed && fewest_attempts > f.drop_replies + f.short_writes)) {
            // Faults within the attempts a message is given are absorbed.
            ASSERT_TRUE(!failed || what == "macros too big")
                << "operation " << op << ": " << what << ": " << error;
        } else if (fault == Vanish) {
            sim->plug(0);
            handle->close();
            handle->open_path(sim->desc(0).path);
            // A keyboard that came back is loaded afresh, as the program does on replug.
            if (failed)
                kb = load();
        } else if (failed && f.short_writes > 0) {
            // Nothing reached the keyboard: both stay as they were.
            ASSERT_TRUE(memory() == before) << "operation " << op << ": " << what;
        } else if (failed) {
            // Replies were lost: the keyboard may have taken the write; a reload finds out.
            ++resyncs;
            kb->reload();
        }
        expect_all_equal(*kb, op);
        if (HasFatalFailure())
            return;
    }
    // A fresh load reads back exactly what the image holds.
    std::unique_ptr<Keyboard> again = load();
    expect_all_equal(*again, ops);
    EXPECT_EQ(numbers(again->image().layout), numbers(kb->image().layout));
    EXPECT_EQ(again->image().macro, kb->image().macro);
    EXPECT_GT(unlocks, 0);
    for (const auto &[what, n] : tally)
        RecordProperty(what, n);
    RecordProperty("seed", static_cast<int>(seed));
}

} // namespace
