// Building the keycode palette happens at every keyboard selection; these
// measure the whole palette, a regeneration of its buttons and a relabelling.
#include "core/keycodes/keycode.h"
#include "core/keymap/keymaps.h"
#include "gui/keycode_display.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <benchmark/benchmark.h>

#include <QApplication>

using namespace nolt;

namespace
{

void load_keyboard()
{
    KeycodeKeyboardInfo info;
    info.nolt_protocol = 6;
    info.layers = 4;
    info.macro_count = 16;
    info.tap_dance_count = 8;
    info.midi = "basic";
    recreate_keyboard_keycodes(info);
}

void BM_BuildTabbedKeycodes(benchmark::State &state)
{
    load_keyboard();
    for (auto _ : state) {
        TabbedKeycodes palette;
        benchmark::DoNotOptimize(&palette);
    }
}
BENCHMARK(BM_BuildTabbedKeycodes)->Unit(benchmark::kMillisecond);

void BM_RecreateKeycodeButtons(benchmark::State &state)
{
    load_keyboard();
    TabbedKeycodes palette;
    for (auto _ : state) {
        palette.recreate_keycode_buttons();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the old buttons go
    }
}
BENCHMARK(BM_RecreateKeycodeButtons)->Unit(benchmark::kMillisecond);

void BM_ChangeNationalLayout(benchmark::State &state)
{
    load_keyboard();
    TabbedKeycodes palette;
    const KeymapOverride &german = *find_keymap("German (QWERTZ)")->table;
    const KeymapOverride &qwerty = *keymaps().front().table;
    bool flip = false;
    for (auto _ : state) {
        KeycodeDisplay::set_keymap_override(flip ? qwerty : german);
        flip = !flip;
    }
    KeycodeDisplay::set_keymap_override(qwerty);
}
BENCHMARK(BM_ChangeNationalLayout)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
