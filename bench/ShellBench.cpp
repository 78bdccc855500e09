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
#include <time.h>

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

// Seconds of CPU that the process (every thread) and the calling thread have used.
struct CpuTimes {
    double process = 0;
    double thread = 0;

    static CpuTimes now()
    {
        const auto seconds = [](clockid_t clock) {
            timespec time{};
            clock_gettime(clock, &time);
            return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
        };
        return {seconds(CLOCK_PROCESS_CPUTIME_ID), seconds(CLOCK_THREAD_CPUTIME_ID)};
    }
};

// From the model's making to the tray item drawn: what the user waits for before the dial
// shows, with ten years of history in the data folder. The history is read after it, on the
// worker. Besides the time: the CPU it took (every thread) and the main thread's share of it.
// The whole process, from its start (the loader, Qt's start-up, the X server's tray), is
// measured by scripts/measure-footprint.
void startToTrayReady(benchmark::State& state)
{
    double process = 0;
    double main = 0;
    for (auto _ : state) {
        const CpuTimes before = CpuTimes::now();
        auto delegate = std::make_unique<AppDelegate>(environment());
        delegate->applicationDidFinishLaunching(std::make_unique<QuietButton>());
        const CpuTimes after = CpuTimes::now();
        state.PauseTiming();
        process += after.process - before.process;
        main += after.thread - before.thread;
        delegate->model().awaitData();
        delegate.reset();
        state.ResumeTiming();
    }
    state.counters["cpu_ms"] =
        benchmark::Counter(process * 1000, benchmark::Counter::kAvgIterations);
    state.counters["main_share"] = process > 0 ? main / process : 0;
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
