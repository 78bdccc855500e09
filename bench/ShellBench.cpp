// The program's start up to its tray item, with ten years of history waiting to be read, and
// the popover: made and shown at its first opening, and shown again later. Offscreen.

#include "QuietButton.h"
#include "TenYears.h"
#include "app/AppModel.h"
#include "core/storage/MemoryDefaults.h"
#include "shell/AppDelegate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

using namespace pendril;
using pendril::bench::QuietButton;
using pendril::bench::writeDataFolder;

namespace {

// A data folder holding ten years of history and 200 tasks, made once.
const QString& dataFolder()
{
    static QTemporaryDir root;
    static const QString data = [] {
        const QString folder = root.path() + QStringLiteral("/Pendril");
        writeDataFolder(folder);
        return folder;
    }();
    return data;
}

AppEnvironment environment()
{
    static const auto defaults = [] {
        auto store = std::make_shared<MemoryDefaults>();
        // An ordinary start: the build of the last launch, so no pre-update backup.
        store->setValue(QStringLiteral("lastRunBuild"), QStringLiteral("1"));
        return store;
    }();
    AppEnvironment env;
    env.defaults = defaults;
    env.dataDirectory = dataFolder();
    env.bundle = Bundle{QStringLiteral("1.0"), QStringLiteral("1"), std::nullopt};
    env.worker = makeSystemWorker();
    return env;
}

// From the model's making to the tray item drawn: what the user waits for before the dial
// shows. The history is read after it, on the worker.
void startToTrayReady(benchmark::State& state)
{
    for (auto _ : state) {
        auto delegate = std::make_unique<AppDelegate>(environment());
        delegate->applicationDidFinishLaunching(std::make_unique<QuietButton>());
        state.PauseTiming();
        delegate->model().awaitData();
        delegate.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(startToTrayReady)->Unit(benchmark::kMillisecond);

// The first opening of the popover: its views made, laid out and painted, over ten years of
// history and 200 tasks.
void popoverFirstOpen(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto delegate = std::make_unique<AppDelegate>(environment());
        delegate->applicationDidFinishLaunching(std::make_unique<QuietButton>());
        delegate->model().awaitData();
        QApplication::processEvents();
        state.ResumeTiming();
        StatusItemController& item = *delegate->statusItem();
        item.open();
        benchmark::DoNotOptimize(item.panel().grab());
        state.PauseTiming();
        item.close();
        delegate.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(popoverFirstOpen)->Unit(benchmark::kMillisecond);

// Opening it again: shown, laid out and painted.
void popoverReopen(benchmark::State& state)
{
    auto delegate = std::make_unique<AppDelegate>(environment());
    delegate->applicationDidFinishLaunching(std::make_unique<QuietButton>());
    delegate->model().awaitData();
    StatusItemController& item = *delegate->statusItem();
    item.open();
    item.close();
    for (auto _ : state) {
        item.open();
        benchmark::DoNotOptimize(item.panel().grab());
        state.PauseTiming();
        item.close();
        state.ResumeTiming();
    }
}
BENCHMARK(popoverReopen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    dataFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
