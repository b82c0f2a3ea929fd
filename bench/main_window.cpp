// Constructing and showing the main window with no device present: what a
// user waits for at every start before the window appears.
#include "gui/main_window.h"
#include "core/device/hidproxy.h"
#include "core/keymap/keymaps.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"
#include "gui/app_context.h"
#include "gui/application.h"
#include "gui/editor/keymap_editor.h"
#include "gui/widgets/keyboard_widget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

// No interfaces at all: the measurement is the window's own work.
class EmptyBackend : public nolt::HidBackend
{
  public:
    std::vector<nolt::DeviceDesc> enumerate() override { return {}; }
    std::unique_ptr<nolt::HidDevice> device() override { return nullptr; }
};

void BM_MainWindowConstructAndShow(benchmark::State &state)
{
    nolt::hidproxy::set_backend(std::make_shared<EmptyBackend>());
    nolt::ApplicationContext ctx(QCoreApplication::applicationDirPath());
    for (auto _ : state) {
        nolt::MainWindow w(ctx, false);
        w.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.isVisible());
    }
    nolt::hidproxy::set_backend(nullptr);
}
BENCHMARK(BM_MainWindowConstructAndShow)->Unit(benchmark::kMillisecond);

// Choosing the other of two keyboards in the device list: the keyboard is
// opened and read again and every page loads it, what a user waits for.
void BM_MainWindowSwitchKeyboard(benchmark::State &state)
{
    nolt::install_protocol();
    const nolt::Json devices = nolt::Json::array({{{"type", "keyboard"},
                                                   {"definition", "../defs/lumo60_knob.json"},
                                                   {"product_id", 0x60},
                                                   {"product_string", "60 Knob"},
                                                   {"layers", 4},
                                                   {"layout_options", 3},
                                                   {"uid", "0x60A1B2C3D4E5F601"}},
                                                  {{"type", "keyboard"},
                                                   {"definition", "../defs/demo40.json"},
                                                   {"product_id", 0x42},
                                                   {"product_string", "Demo 40"},
                                                   {"layers", 4},
                                                   {"uid", "0x1122334455667788"}}});
    nolt::hidproxy::set_backend(
        nolt::sim::SimBackend::from_json({{"devices", devices}}, std::string(NOLT_FIXTURES) + "/scenarios"));
    nolt::ApplicationContext ctx(QCoreApplication::applicationDirPath());
    {
        nolt::MainWindow w(ctx, false);
        w.resize(1280, 800);
        w.show();
        QCoreApplication::processEvents();
        int next = 1;
        for (auto _ : state) {
            w.combobox_devices->setCurrentIndex(next);
            QCoreApplication::processEvents();
            next = 1 - next;
        }
    }
    nolt::hidproxy::set_backend(nullptr);
}
BENCHMARK(BM_MainWindowSwitchKeyboard)->Unit(benchmark::kMillisecond);

// One undo of a key assignment, from its shortcut (Ctrl+Z reaching the window)
// to the keymap drawn again: the history, the write (the simulator answers at
// once), the editors shown afresh and the Edit menu renamed. Each redo that
// gives the next undo its step is left out of the timing.
void BM_MainWindowUndoKeyAssignment(benchmark::State &state)
{
    nolt::install_protocol();
    const nolt::Json devices = nolt::Json::array({{{"type", "keyboard"},
                                                   {"definition", "../defs/lumo60_knob.json"},
                                                   {"product_id", 0x60},
                                                   {"layers", 4},
                                                   {"uid", "0x60A1B2C3D4E5F601"}}});
    nolt::hidproxy::set_backend(
        nolt::sim::SimBackend::from_json({{"devices", devices}}, std::string(NOLT_FIXTURES) + "/scenarios"));
    nolt::ApplicationContext ctx(QCoreApplication::applicationDirPath());
    {
        nolt::MainWindow w(ctx, false);
        w.resize(1280, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        QCoreApplication::processEvents();
        nolt::KeyboardWidget *container = w.keymap_editor->container;
        container->active_key = container->widgets.front();
        container->active_mask = false;
        w.keymap_editor->on_keycode_changed(QStringLiteral("KC_B"));
        container->setFocus();
        QCoreApplication::processEvents();
        auto shortcut = [&](int key, Qt::KeyboardModifiers mods) {
            QKeyEvent press(QEvent::KeyPress, key, mods);
            QCoreApplication::sendEvent(container, &press);
            QKeyEvent release(QEvent::KeyRelease, key, mods);
            QCoreApplication::sendEvent(container, &release);
        };
        for (auto _ : state) {
            shortcut(Qt::Key_Z, Qt::ControlModifier);
            benchmark::DoNotOptimize(container->grab());
            state.PauseTiming();
            shortcut(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            if (!w.undo_act->isEnabled())
                state.SkipWithError("the shortcut did not reach the history");
            state.ResumeTiming();
        }
    }
    nolt::hidproxy::set_backend(nullptr);
}
BENCHMARK(BM_MainWindowUndoKeyAssignment)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    nolt::Application app(argc, argv);
    nolt::check_keymaps();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
