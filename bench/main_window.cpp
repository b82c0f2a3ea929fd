// Constructing and showing the main window with no device present: what a
// user waits for at every start before the window appears.
#include "gui/main_window.h"
#include "core/device/hidproxy.h"
#include "core/keymap/keymaps.h"
#include "gui/app_context.h"
#include "gui/application.h"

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

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    nolt::Application app(argc, argv);
    nolt::check_keymaps();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
