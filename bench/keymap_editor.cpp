// From selecting a keyboard to its Keymap tab drawn: the load against a
// simulator that answers at once, the rebuild of the layout and keymap
// editors (palette regeneration included), and the first paint of the page.
// A 104-key board with 4 layers and one knob.
#include "gui/editor/keymap_editor.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/keymap/keymaps.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"
#include "gui/application.h"
#include "gui/editor/layout_editor.h"
#include "gui/widgets/editor_container.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <string>

using namespace nolt;

namespace
{

// Six rows of 17, 21, 21, 17, 20 and 8 keys: 104 keys on a 6 x 21 matrix,
// a wide-or-split backspace option, and a knob.
Json full_size_definition()
{
    const int per_row[] = {17, 21, 21, 17, 20, 8};
    Json rows = Json::array();
    for (int r = 0; r < 6; ++r) {
        Json row = Json::array();
        for (int c = 0; c < per_row[r]; ++c) {
            std::string legend = std::to_string(r) + "," + std::to_string(c);
            if (r == 1 && c == 13)
                legend += "\n\n\n0,0";
            row.push_back(legend);
        }
        rows.push_back(row);
    }
    rows.push_back(Json::array({Json{{"x", 19}}, "1,13\n\n\n0,1", "1,14\n\n\n0,1"}));
    rows.push_back(Json::array({"0,0\n\n\n\n\n\n\n\n\ne", "0,1\n\n\n\n\n\n\n\n\ne"}));
    return {{"name", "Bench 104"},
            {"vendorId", "0x5641"},
            {"productId", "0x0104"},
            {"matrix", {{"rows", 6}, {"cols", 21}}},
            {"layouts", {{"labels", Json::array({"Split Backspace"})}, {"keymap", rows}}}};
}

void BM_SelectKeyboardToKeymapDrawn(benchmark::State &state)
{
    install_protocol();
    Json scenario = {{"devices", Json::array({Json{{"type", "keyboard"},
                                                   {"definition", full_size_definition()},
                                                   {"layers", 4},
                                                   {"locked", false}}})}};
    auto sim = sim::SimBackend::from_json(scenario, ".");
    hidproxy::set_backend(sim);

    auto *layout = new LayoutEditor();
    auto *keymap = new KeymapEditor(layout);
    EditorContainer layout_page(layout);
    EditorContainer keymap_page(keymap);
    keymap_page.resize(1280, 800);
    keymap_page.show();
    QCoreApplication::processEvents();

    for (auto _ : state) {
        auto device = std::make_shared<NoltKeyboard>(sim->desc(0));
        device->open();
        layout->rebuild(device);
        keymap->rebuild(device);
        QPixmap shot = keymap_page.grab(); // paints the whole page once
        benchmark::DoNotOptimize(shot.cacheKey());
        // Back in the event loop, the replaced buttons are deleted; without this
        // the queue of pending deletions grows with every iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.PauseTiming();
        device->close();
        state.ResumeTiming();
    }
    state.counters["keys"] = static_cast<double>(keymap->container->widgets.size());
    hidproxy::set_backend(nullptr);
}
BENCHMARK(BM_SelectKeyboardToKeymapDrawn)->Unit(benchmark::kMillisecond);

// The editors' share alone: rebuild and first paint for a keyboard loaded once.
void BM_RebuildAndPaintOnly(benchmark::State &state)
{
    install_protocol();
    Json scenario = {{"devices", Json::array({Json{{"type", "keyboard"},
                                                   {"definition", full_size_definition()},
                                                   {"layers", 4},
                                                   {"locked", false}}})}};
    auto sim = sim::SimBackend::from_json(scenario, ".");
    hidproxy::set_backend(sim);
    auto device = std::make_shared<NoltKeyboard>(sim->desc(0));
    device->open();

    auto *layout = new LayoutEditor();
    auto *keymap = new KeymapEditor(layout);
    EditorContainer layout_page(layout);
    EditorContainer keymap_page(keymap);
    keymap_page.resize(1280, 800);
    keymap_page.show();
    QCoreApplication::processEvents();

    for (auto _ : state) {
        layout->rebuild(device);
        keymap->rebuild(device);
        QPixmap shot = keymap_page.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        // Back in the event loop, the replaced buttons are deleted; without this
        // the queue of pending deletions grows with every iteration.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    device->close();
    hidproxy::set_backend(nullptr);
}
BENCHMARK(BM_RebuildAndPaintOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    Application app(argc, argv);
    check_keymaps();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
