// Costs of the keycode registry on the paths a keyboard load and a layout
// restore take: the per-keyboard rebuild and the string/number conversions.
#include "core/keycodes/keycode.h"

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

} // namespace

BENCHMARK_MAIN();
