// Building the keycode palette happens at every keyboard selection; these
// measure the whole palette, a regeneration of its buttons and a relabelling.
// And a keystroke in the palette's search field, from the key event to the
// result buttons laid out and painted, which must stay within a frame (16 ms).
#include "core/keycodes/keycode.h"
#include "core/keymap/keymaps.h"
#include "gui/keycode_display.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>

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

// Typing "kc_kb_volume" one key at a time, then "k" over the selected text
// and on again: each keystroke searches, shows the buttons and paints them.
// "k" alone finds the most (as many buttons as are ever shown).
void BM_SearchKeystroke(benchmark::State &state)
{
    load_keyboard();
    TabbedKeycodes palette;
    palette.resize(1280, 400);
    palette.show();
    QCoreApplication::processEvents();
    const QString word = QStringLiteral("kc_kb_volume");
    int at = 0;
    for (auto _ : state) {
        if (at == word.size()) {
            palette.search_field->selectAll();
            at = 0;
        }
        const QString key = word.mid(at++, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QCoreApplication::sendEvent(palette.search_field, &press);
        QCoreApplication::processEvents(); // the layout of the buttons
        QPixmap shot = palette.grab();     // and their paint
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// The worst keystroke: from a query that finds one keycode to "k", which fills
// the result area with every button it shows, and back.
void BM_SearchKeystrokeMostButtons(benchmark::State &state)
{
    load_keyboard();
    TabbedKeycodes palette;
    palette.resize(1280, 400);
    palette.show();
    QCoreApplication::processEvents();
    bool most = false;
    for (auto _ : state) {
        palette.search_field->selectAll();
        most = !most;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, most ? "k" : "z");
        QCoreApplication::sendEvent(palette.search_field, &press);
        QCoreApplication::processEvents();
        QPixmap shot = palette.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}
BENCHMARK(BM_SearchKeystrokeMostButtons)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
