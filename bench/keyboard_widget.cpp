// Costs of drawing a keyboard: laying out a full-size 104-key board (what a
// keyboard selection and every layout change pay) and painting it (what every
// repaint pays: selection, key presses in the matrix tester, hover).
#include "gui/widgets/keyboard_widget.h"
#include "core/kle/kle_serial.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

// A full-size ANSI board; every "k" becomes its matrix position.
const char *FULL_SIZE = R"([
  ["k", {"x": 1}, "k", "k", "k", "k", {"x": 0.5}, "k", "k", "k", "k", {"x": 0.5}, "k", "k", "k", "k",
   {"x": 0.25}, "k", "k", "k"],
  [{"y": 0.5}, "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", {"w": 2}, "k",
   {"x": 0.25}, "k", "k", "k", {"x": 0.25}, "k", "k", "k", "k"],
  [{"w": 1.5}, "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", {"w": 1.5}, "k",
   {"x": 0.25}, "k", "k", "k", {"x": 0.25}, "k", "k", "k", {"h": 2}, "k"],
  [{"w": 1.75}, "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", {"w": 2.25}, "k",
   {"x": 3.5}, "k", "k", "k"],
  [{"w": 2.25}, "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", "k", {"w": 2.75}, "k",
   {"x": 1.25}, "k", {"x": 1.25}, "k", "k", "k", {"h": 2}, "k"],
  [{"w": 1.25}, "k", {"w": 1.25}, "k", {"w": 1.25}, "k", {"w": 6.25}, "k", {"w": 1.25}, "k", {"w": 1.25}, "k",
   {"w": 1.25}, "k", {"w": 1.25}, "k", {"x": 0.25}, "k", "k", "k", {"x": 0.25, "w": 2}, "k", "k"]
])";

std::vector<nolt::kle::Key> full_size_keys()
{
    nolt::Json rows = nolt::Json::parse(FULL_SIZE);
    int r = 0;
    for (auto &row : rows) {
        int c = 0;
        for (auto &item : row)
            if (item.is_string())
                item = std::to_string(r) + "," + std::to_string(c++);
        ++r;
    }
    auto keys = nolt::kle::Serial::deserialize(rows).keys;
    for (auto &k : keys) {
        const std::string pos = k.label(0);
        k.row = std::stoi(pos.substr(0, pos.find(',')));
        k.col = std::stoi(pos.substr(pos.find(',') + 1));
    }
    return keys;
}

// Legends as a keymap shows them: short names, some on two lines, a few wrapped keycodes.
void label(nolt::KeyboardWidget &w)
{
    int i = 0;
    for (auto *k : w.widgets) {
        switch (i++ % 8) {
        case 0:
            k->setText("!\n1");
            break;
        case 1:
            k->masked = true;
            k->setText("LSft");
            k->setMaskText("A");
            break;
        case 2:
            k->setText("Caps\nLock");
            break;
        default:
            k->setText(QString::number(i));
        }
    }
}

void layout_full_size(benchmark::State &state)
{
    const auto keys = full_size_keys();
    nolt::KeyboardWidget w;
    for (auto _ : state)
        w.set_keys(keys, {});
    state.counters["keys"] = static_cast<double>(w.widgets.size());
}
BENCHMARK(layout_full_size)->Unit(benchmark::kMicrosecond);

// What the editors call after every change of texts or states: nothing moves.
void relayout_unchanged(benchmark::State &state)
{
    nolt::KeyboardWidget w;
    w.set_keys(full_size_keys(), {});
    for (auto _ : state)
        w.update_layout();
}
BENCHMARK(relayout_unchanged)->Unit(benchmark::kMicrosecond);

void paint_full_size(benchmark::State &state)
{
    nolt::KeyboardWidget w;
    w.set_keys(full_size_keys(), {});
    label(w);
    w.active_key = w.widgets[10];
    w.resize(w.minimumSizeHint());
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        w.render(&image);
    state.counters["width"] = w.width();
    state.counters["height"] = w.height();
}
BENCHMARK(paint_full_size)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
