// CPU cost of a full load of a large keyboard against the simulated firmware,
// which answers at once: per load and per message exchange. A real keyboard
// on USB full speed needs at least 1 ms for each exchange, so the per-exchange
// figure against 1 ms is the share of a load that is the program's own work
// (the simulator's work is included, so the figure is an upper bound).
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace nolt;

namespace
{

// A full-size board with a numpad block and four knobs: 8 x 24 matrix,
// every position a key, layout options on the bottom row.
Json large_definition()
{
    Json rows = Json::array();
    for (int r = 0; r < 8; ++r) {
        Json row = Json::array();
        for (int c = 0; c < 24; ++c) {
            if (c == 0 && r == 1)
                row.push_back(Json{{"w", 1.5}});
            std::string legend = std::to_string(r) + "," + std::to_string(c);
            if (r == 7 && c < 4)
                legend += "\n\n\n0," + std::to_string(c % 2);
            row.push_back(legend);
        }
        rows.push_back(row);
    }
    Json knobs = Json::array({Json{{"x", 1}}});
    for (int e = 0; e < 4; ++e)
        for (int d = 0; d < 2; ++d)
            knobs.push_back(std::to_string(e) + "," + std::to_string(d) + "\n\n\n\n\n\n\n\n\ne");
    rows.push_back(knobs);
    return {{"name", "Bench 192"},
            {"vendorId", "0x5641"},
            {"productId", "0x0192"},
            {"matrix", {{"rows", 8}, {"cols", 24}}},
            {"layouts",
             {{"labels", Json::array({Json::array({"Bottom row", "Split", "Full"})})}, {"keymap", rows}}}};
}

void BM_KeyboardReload(benchmark::State &state)
{
    const int layers = static_cast<int>(state.range(0));
    Json scenario = {{"devices", Json::array({Json{{"type", "keyboard"},
                                                   {"definition", large_definition()},
                                                   {"nolt_protocol", 6},
                                                   {"layers", layers},
                                                   {"layout_options", 1}}})}};
    auto sim = sim::SimBackend::from_json(scenario, ".");
    hidproxy::set_backend(sim);
    auto handle = hidproxy::device();
    handle->open_path(sim->desc(0).path);

    uint64_t exchanges = 0;
    for (auto _ : state) {
        Keyboard kb(handle.get());
        kb.reload();
        benchmark::DoNotOptimize(kb.image().layout.size());
        exchanges = kb.exchange_count;
        state.PauseTiming();
        sim->clear_exchanges();
        state.ResumeTiming();
    }
    handle->close();
    hidproxy::set_backend(nullptr);
    reset_keycodes();

    state.counters["exchanges"] = static_cast<double>(exchanges);
    // Seconds of CPU per exchange (inverted rate over the measured time).
    state.counters["cpu_per_exchange"] =
        benchmark::Counter(static_cast<double>(exchanges),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_KeyboardReload)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
