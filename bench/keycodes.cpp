// Costs of the keycode registry on the paths a keyboard load and a layout
// restore take: the per-keyboard rebuild and the string/number conversions;
// and the keycode search over a keyboard with every keycode there is, which
// must stay well inside a frame (5 ms) per keystroke.
#include "core/keycodes/keycode.h"
#include "core/keycodes/keycode_search.h"

#include <benchmark/benchmark.h>

namespace
{

nolt::KeycodeKeyboardInfo typical_keyboard()
{
    nolt::KeycodeKeyboardInfo k;
    k.nolt_protocol = 6;
    k.layers = 4;
    k.macro_count = 16;
    k.tap_dance_count = 8;
    k.supported_features = {"caps_word", "layer_lock"};
    return k;
}

void recreate_keyboard_keycodes(benchmark::State &state)
{
    const nolt::KeycodeKeyboardInfo k = typical_keyboard();
    for (auto _ : state)
        nolt::recreate_keyboard_keycodes(k);
}
BENCHMARK(recreate_keyboard_keycodes)->Unit(benchmark::kMicrosecond);

// A composed keycode is no record's id, so it goes through the expression evaluator.
void deserialize_composed(benchmark::State &state)
{
    nolt::recreate_keyboard_keycodes(typical_keyboard());
    const std::string text = "LT1(KC_A)";
    for (auto _ : state)
        benchmark::DoNotOptimize(nolt::Keycode::deserialize(text));
}
BENCHMARK(deserialize_composed);

// The first evaluation after a keyboard load also builds the expression names.
void deserialize_composed_after_rebuild(benchmark::State &state)
{
    const nolt::KeycodeKeyboardInfo k = typical_keyboard();
    for (auto _ : state) {
        state.PauseTiming();
        nolt::recreate_keyboard_keycodes(k);
        state.ResumeTiming();
        benchmark::DoNotOptimize(nolt::Keycode::deserialize("MT(MOD_LCTL | MOD_LSFT, KC_ESC)"));
    }
}
BENCHMARK(deserialize_composed_after_rebuild)->Unit(benchmark::kMicrosecond);

void deserialize_id(benchmark::State &state)
{
    nolt::recreate_keyboard_keycodes(typical_keyboard());
    const std::string text = "KC_A";
    for (auto _ : state)
        benchmark::DoNotOptimize(nolt::Keycode::deserialize(text));
}
BENCHMARK(deserialize_id);

void serialize_composed(benchmark::State &state)
{
    nolt::recreate_keyboard_keycodes(typical_keyboard());
    for (auto _ : state)
        benchmark::DoNotOptimize(nolt::Keycode::serialize(0x4104));
}
BENCHMARK(serialize_composed);

// 32 layers, 256 macros and tap-dance entries, 64 user keycodes, every MIDI
// key: about 1,700 keycodes to search.
nolt::KeycodeKeyboardInfo largest_keyboard()
{
    nolt::KeycodeKeyboardInfo k = typical_keyboard();
    k.layers = nolt::KEYCODES_MAX_LAYERS;
    k.macro_count = nolt::KEYCODES_MAX_MACROS;
    k.tap_dance_count = nolt::KEYCODES_MAX_TAP_DANCE;
    k.custom_keycodes = nolt::Json::array();
    for (int i = 0; i < nolt::KEYCODES_MAX_USER; ++i)
        k.custom_keycodes->push_back({{"name", "CUSTOM_" + std::to_string(i)}, {"title", "Custom keycode"}});
    k.midi = "advanced";
    k.supported_features = {"caps_word", "layer_lock", "persistent_default_layer", "repeat_key"};
    return k;
}

// One keystroke's matching: "k" matches nearly every keycode, the others a few,
// the last none (every text is compared).
void search_keycodes(benchmark::State &state, const char *query)
{
    const nolt::KeycodeSetPtr set = nolt::build_keycode_set(largest_keyboard());
    nolt::search_keycodes(set, "warm"); // the first search after a load builds the set's index
    size_t found = 0;
    for (auto _ : state)
        found = nolt::search_keycodes(set, query).size();
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK_CAPTURE(search_keycodes, one_letter, "k")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search_keycodes, name_prefix, "kc_kb_vol")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search_keycodes, chinese, "鼠标")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search_keycodes, description_word, "rollover")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(search_keycodes, nothing, "no such keycode")->Unit(benchmark::kMicrosecond);

// The first keystroke after a keyboard load, which also builds the set's index.
void search_keycodes_first_after_load(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        nolt::build_keycode_set(typical_keyboard()); // so the next set is made afresh
        const nolt::KeycodeSetPtr set = nolt::build_keycode_set(largest_keyboard());
        state.ResumeTiming();
        benchmark::DoNotOptimize(nolt::search_keycodes(set, "vol").size());
    }
}
BENCHMARK(search_keycodes_first_after_load)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
