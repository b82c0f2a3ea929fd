// CPU cost of keeping a configuration snapshot of a full-size keyboard (104
// keys, 16 layers): the snapshot's text made from the loaded image, and the
// whole record (text, comparison with the newest snapshot, atomic write,
// pruning) into a history folder that holds a full retention's worth. The
// budget is 2 ms of CPU per snapshot; the disk's own wait is not CPU.
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/config_history.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace nolt;

namespace
{

// 6 rows of 18 columns with 104 keys: the four last positions of the bottom row are empty.
Json full_size_definition()
{
    Json rows = Json::array();
    for (int r = 0; r < 6; ++r) {
        Json row = Json::array();
        for (int c = 0; c < 18 && r * 18 + c < 104; ++c)
            row.push_back(std::to_string(r) + "," + std::to_string(c));
        rows.push_back(row);
    }
    return {{"name", "Bench 104"},
            {"vendorId", "0x5641"},
            {"productId", "0x0104"},
            {"lighting", "qmk_rgblight"},
            {"matrix", {{"rows", 6}, {"cols", 18}}},
            {"layouts", {{"keymap", rows}}}};
}

struct Loaded {
    Loaded()
    {
        const Json scenario = {{"devices", Json::array({Json{{"type", "keyboard"},
                                                             {"definition", full_size_definition()},
                                                             {"nolt_protocol", 6},
                                                             {"locked", false},
                                                             {"layers", 16},
                                                             {"macro_count", 16},
                                                             {"macro_buffer_size", 1024},
                                                             {"macro_buffer", "Hello from Lumo"}}})}};
        sim = sim::SimBackend::from_json(scenario, ".");
        hidproxy::set_backend(sim);
        handle = hidproxy::device();
        handle->open_path(sim->desc(0).path);
        kb = std::make_unique<Keyboard>(handle.get());
        kb->reload();
    }
    ~Loaded()
    {
        kb.reset();
        handle->close();
        hidproxy::set_backend(nullptr);
        reset_keycodes();
    }
    std::shared_ptr<sim::SimBackend> sim;
    std::unique_ptr<HidDevice> handle;
    std::unique_ptr<Keyboard> kb;
};

void BM_SnapshotText(benchmark::State &state)
{
    Loaded l;
    for (auto _ : state)
        benchmark::DoNotOptimize(snapshot_text(*l.kb).size());
}

void BM_SnapshotRecord(benchmark::State &state)
{
    Loaded l;
    char tmpl[] = "/tmp/nolt-bench-history-XXXXXX";
    const std::string dir = ::mkdtemp(tmpl);
    int64_t now = 1'700'000'000'000;
    ConfigHistory history(dir + "/history", dir + "/backups", [&] { return now; });
    const DeviceDesc desc = l.sim->desc(0);
    // A full retention's worth first, so that pruning sees a real folder.
    for (int i = 0; i < 60; ++i) {
        l.kb->set_key(15, 0, 0, i % 2 ? "KC_A" : "KC_B");
        now += 1000;
        history.record(*l.kb, desc);
    }
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        l.kb->set_key(15, 0, 0, ++i % 2 ? "KC_A" : "KC_B"); // a new configuration each time
        now += 1000;
        state.ResumeTiming();
        benchmark::DoNotOptimize(history.record(*l.kb, desc));
    }
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_SnapshotText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotRecord)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
