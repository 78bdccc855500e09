// Starting the application model on ten years of history: from construction until its state is
// ready (settings read, both files loaded, hooks wired).

#include "TenYears.h"
#include "app/AppModel.h"
#include "core/storage/MemoryDefaults.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>

#include <memory>

using namespace pendril;
using pendril::bench::writeDataFolder;

namespace {

void startUpWithTenYearsOfHistory(benchmark::State& state)
{
    // Timers need an application object on the main thread.
    static int argc = 1;
    static char name[] = "pendril_app_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    QTemporaryDir root;
    const QString data = root.path() + QStringLiteral("/Pendril");
    writeDataFolder(data);

    const Bundle bundle{QStringLiteral("1.0"), QStringLiteral("1"), std::nullopt};
    const auto defaults = std::make_shared<MemoryDefaults>();
    // The build of an earlier launch: no pre-update backup, as at every ordinary start.
    defaults->setValue(QStringLiteral("lastRunBuild"), *bundle.build);
    for (auto _ : state) {
        AppEnvironment environment;
        environment.defaults = defaults;
        environment.dataDirectory = data;
        environment.bundle = bundle;
        auto model = std::make_unique<AppModel>(std::move(environment));
        benchmark::DoNotOptimize(model->sessions().size());
        // The model's teardown is not part of the start.
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(startUpWithTenYearsOfHistory)->Unit(benchmark::kMillisecond);
