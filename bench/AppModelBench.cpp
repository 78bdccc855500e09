// Starting the application model on ten years of history: from construction until its state is
// ready (settings read, both files loaded, hooks wired).

#include "TenYears.h"
#include "app/AppModel.h"
#include "core/records/FocusSession.h"
#include "core/storage/JSONStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <memory>

using namespace pendril;
using pendril::bench::tenYears;

namespace {

// Defaults in memory, so the benchmark measures the model and its files only.
class Memory : public Defaults {
public:
    std::optional<DefaultsValue> value(const QString& key) const override
    {
        const auto found = m_values.constFind(key);
        return found == m_values.cend() ? std::nullopt : std::optional(*found);
    }
    bool contains(const QString& key) const override { return m_values.contains(key); }
    void setValue(const QString& key, const DefaultsValue& value) override
    {
        m_values.insert(key, value);
    }
    void remove(const QString& key) override { m_values.remove(key); }

private:
    QHash<QString, DefaultsValue> m_values;
};

void startUpWithTenYearsOfHistory(benchmark::State& state)
{
    // Timers need an application object on the main thread.
    static int argc = 1;
    static char name[] = "pendril_app_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    QTemporaryDir root;
    const QString data = root.path() + QStringLiteral("/Pendril");
    QDir().mkpath(data);
    JSONStore<QList<FocusSession>>(data + QStringLiteral("/sessions.json")).save(tenYears());
    TaskList tasks;
    for (int i = 0; i < 200; ++i) {
        tasks.add(QStringLiteral("Task number %1").arg(i), QDateTime::currentDateTimeUtc());
    }
    JSONStore<TaskList>(data + QStringLiteral("/tasks.json")).save(tasks);

    const Bundle bundle{QStringLiteral("1.0"), QStringLiteral("1"), std::nullopt};
    const auto defaults = std::make_shared<Memory>();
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
