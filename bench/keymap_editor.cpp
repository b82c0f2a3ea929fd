// From selecting a keyboard to its Keymap tab drawn: the load against a
// simulator that answers at once, the rebuild of the layout and keymap
// editors (palette regeneration included), and the first paint of the page.
// A 104-key board with 4 layers and one knob. Also: the load alone (the
// message exchanges), the first selection in new editors (the palette is made
// then), switching between two different keyboards, a layer switch and a key
// assignment, each with the page painted.
#include "gui/editor/keymap_editor.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/keymap/keymaps.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"
#include "gui/application.h"
#include "gui/editor/layout_editor.h"
#include "gui/widgets/clickable_widget.h"
#include "gui/widgets/keyboard_widget.h"
#include "gui/widgets/square_button.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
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

// A 60% board with 2 layers, no knob and different macro and tap dance counts.
Json compact_definition()
{
    Json rows = Json::array();
    const int per_row[] = {14, 14, 13, 12, 8};
    for (int r = 0; r < 5; ++r) {
        Json row = Json::array();
        for (int c = 0; c < per_row[r]; ++c)
            row.push_back(std::to_string(r) + "," + std::to_string(c));
        rows.push_back(row);
    }
    return {{"name", "Bench 61"},
            {"vendorId", "0x5641"},
            {"productId", "0x0061"},
            {"matrix", {{"rows", 5}, {"cols", 14}}},
            {"layouts", {{"keymap", rows}}}};
}

Json full_size_scenario()
{
    return {{"devices", Json::array({Json{{"type", "keyboard"},
                                          {"definition", full_size_definition()},
                                          {"layers", 4},
                                          {"locked", false}}})}};
}

// The editors as the window holds them, with the keymap page shown.
struct Editors {
    LayoutEditor *layout = new LayoutEditor();
    KeymapEditor *keymap = new KeymapEditor(layout);
    QWidget &keymap_page = *keymap;
    Editors()
    {
        keymap_page.resize(1280, 800);
        keymap_page.show();
        QCoreApplication::processEvents();
    }
    void select(const std::shared_ptr<NoltDevice> &device)
    {
        layout->rebuild(device);
        keymap->rebuild(device);
    }
    void draw()
    {
        QPixmap shot = keymap_page.grab(); // paints the whole page once
        benchmark::DoNotOptimize(shot.cacheKey());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

// The load alone: what "beyond the exchanges" is measured against.
void BM_LoadKeyboardOnly(benchmark::State &state)
{
    install_protocol();
    auto sim = sim::SimBackend::from_json(full_size_scenario(), ".");
    hidproxy::set_backend(sim);
    for (auto _ : state) {
        auto device = std::make_shared<NoltKeyboard>(sim->desc(0));
        device->open();
        benchmark::DoNotOptimize(device->keyboard.get());
        state.PauseTiming();
        device->close();
        state.ResumeTiming();
    }
    hidproxy::set_backend(nullptr);
}
BENCHMARK(BM_LoadKeyboardOnly)->Unit(benchmark::kMillisecond);

// The first selection after the window appeared: new editors, whose palette
// is made now. Paid once per run.
void BM_FirstSelectInNewEditors(benchmark::State &state)
{
    install_protocol();
    auto sim = sim::SimBackend::from_json(full_size_scenario(), ".");
    hidproxy::set_backend(sim);
    for (auto _ : state) {
        state.PauseTiming();
        auto editors = std::make_unique<Editors>();
        state.ResumeTiming();
        auto device = std::make_shared<NoltKeyboard>(sim->desc(0));
        device->open();
        editors->select(device);
        editors->draw();
        state.PauseTiming();
        device->close();
        editors.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    hidproxy::set_backend(nullptr);
}
BENCHMARK(BM_FirstSelectInNewEditors)->Unit(benchmark::kMillisecond);

// Back and forth between two different keyboards already seen once: each
// iteration is two selections, each with its load and the page drawn.
void BM_SwitchBetweenTwoKeyboards(benchmark::State &state)
{
    install_protocol();
    Json scenario = {{"devices", Json::array({Json{{"type", "keyboard"},
                                                   {"definition", full_size_definition()},
                                                   {"layers", 4},
                                                   {"locked", false}},
                                              Json{{"type", "keyboard"},
                                                   {"definition", compact_definition()},
                                                   {"layers", 2},
                                                   {"macro_count", 4},
                                                   {"locked", false},
                                                   {"serial_number", "nolt:0061"},
                                                   {"uid", "0x0061006100610061"}}})}};
    auto sim = sim::SimBackend::from_json(scenario, ".");
    hidproxy::set_backend(sim);
    Editors editors;
    auto select = [&](size_t index) {
        auto device = std::make_shared<NoltKeyboard>(sim->desc(index));
        device->open();
        editors.select(device);
        editors.draw();
        return device;
    };
    select(0)->close();
    select(1)->close();
    for (auto _ : state) {
        auto first = select(0);
        auto second = select(1);
        state.PauseTiming();
        first->close();
        second->close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 2);
    hidproxy::set_backend(nullptr);
}
BENCHMARK(BM_SwitchBetweenTwoKeyboards)->Unit(benchmark::kMillisecond);

// The 104-key keyboard loaded and its keymap page drawn, put away at the end.
struct KeymapShown {
    KeymapShown()
    {
        install_protocol();
        sim = sim::SimBackend::from_json(full_size_scenario(), ".");
        hidproxy::set_backend(sim);
        editors = std::make_unique<Editors>();
        device = std::make_shared<NoltKeyboard>(sim->desc(0));
        device->open();
        editors->select(device);
        editors->draw();
    }
    ~KeymapShown()
    {
        device->close();
        hidproxy::set_backend(nullptr);
    }
    std::shared_ptr<sim::SimBackend> sim;
    std::unique_ptr<Editors> editors;
    std::shared_ptr<NoltKeyboard> device;
};

// A click on another layer's button, the page drawn again.
void BM_LayerSwitch(benchmark::State &state)
{
    KeymapShown shown;
    Editors &editors = *shown.editors;
    int layer = 0;
    for (auto _ : state) {
        layer = (layer + 1) % 4;
        editors.keymap->layer_buttons[static_cast<size_t>(layer)]->click();
        editors.draw();
    }
}
BENCHMARK(BM_LayerSwitch)->Unit(benchmark::kMillisecond);

// A key selected and a keycode chosen from the palette: one write to the
// keyboard (the simulator answers at once), the page drawn again.
void BM_KeyAssignment(benchmark::State &state)
{
    KeymapShown shown;
    Editors &editors = *shown.editors;
    KeyboardWidget *container = editors.keymap->container;
    bool flip = false;
    for (auto _ : state) {
        container->active_key = container->widgets.front();
        container->active_mask = false;
        editors.keymap->on_key_clicked();
        editors.keymap->on_keycode_changed(flip ? "KC_A" : "KC_B");
        flip = !flip;
        editors.draw();
    }
}
BENCHMARK(BM_KeyAssignment)->Unit(benchmark::kMillisecond);

void BM_SelectKeyboardToKeymapDrawn(benchmark::State &state)
{
    install_protocol();
    auto sim = sim::SimBackend::from_json(full_size_scenario(), ".");
    hidproxy::set_backend(sim);

    auto *layout = new LayoutEditor();
    auto *keymap = new KeymapEditor(layout);
    QWidget &keymap_page = *keymap;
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
    auto sim = sim::SimBackend::from_json(full_size_scenario(), ".");
    hidproxy::set_backend(sim);
    auto device = std::make_shared<NoltKeyboard>(sim->desc(0));
    device->open();

    auto *layout = new LayoutEditor();
    auto *keymap = new KeymapEditor(layout);
    QWidget &keymap_page = *keymap;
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
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    Application app(argc, argv);
    check_keymaps();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
