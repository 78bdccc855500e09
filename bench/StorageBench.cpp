// Saving and reading ten years of history, and taking in a backup that holds it.

#include "ProcessMemory.h"
#include "TenYears.h"
#include "core/records/FocusSession.h"
#include "core/storage/JSONStore.h"
#include "core/storage/PendrilBackup.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <optional>

using namespace pendril;
using pendril::bench::tenYears;
namespace ProcessMemory = pendril::bench::ProcessMemory;

namespace {

using SessionStore = JSONStore<QList<FocusSession>>;

// The ten years as the program holds them: read from a file, so that their app usage shares one
// pool.
const QList<FocusSession>& history()
{
    static const QList<FocusSession> sessions = [] {
        QTemporaryDir dir;
        const SessionStore store(dir.filePath(QStringLiteral("sessions.json")));
        store.save(tenYears());
        return store.readLossy().loaded()->value;
    }();
    return sessions;
}

TaskList someTasks()
{
    TaskList tasks;
    for (int i = 0; i < 200; ++i) {
        tasks.add(QStringLiteral("Task number %1").arg(i), QDateTime::currentDateTimeUtc());
    }
    return tasks;
}

// The CPU part of a save: the history as the bytes written.
void encodeHistory(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrictJson::encode(history()));
    }
}
BENCHMARK(encodeHistory)->Unit(benchmark::kMillisecond);

// Encoding and the synced write: the wall time is what the goal counts.
void saveHistory(benchmark::State& state)
{
    QTemporaryDir dir;
    const SessionStore store(dir.filePath(QStringLiteral("sessions.json")));
    for (auto _ : state) {
        store.save(history());
    }
}
BENCHMARK(saveHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

template <SessionStore::LoadResult (SessionStore::*readFile)() const>
void readHistory(benchmark::State& state)
{
    QTemporaryDir dir;
    const SessionStore store(dir.filePath(QStringLiteral("sessions.json")));
    store.save(history());
    for (auto _ : state) {
        const auto result = (store.*readFile)();
        if (!result.loaded() || result.loaded()->value.size() != history().size()) {
            state.SkipWithError("the history did not read back");
        }
    }
}

void readHistoryStrictly(benchmark::State& state)
{
    readHistory<&SessionStore::read>(state);
}
BENCHMARK(readHistoryStrictly)->Unit(benchmark::kMillisecond);

void readHistoryLeniently(benchmark::State& state)
{
    readHistory<&SessionStore::readLossy>(state);
}
BENCHMARK(readHistoryLeniently)->Unit(benchmark::kMillisecond);

// The first read in a process: its memory is given back to the system before each read, so the
// read faults in fresh pages. "historyMB" is the heap the decoded history holds once read,
// "peakMB" what the read made resident at most, "residentMB" what stays resident for the history
// once the read's own buffers are given back.
void readHistoryCold(benchmark::State& state)
{
    QTemporaryDir dir;
    const SessionStore store(dir.filePath(QStringLiteral("sessions.json")));
    store.save(history());
    std::optional<QList<FocusSession>> held;
    double historyBytes = 0;
    double peak = 0;
    double residentBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        held.reset();
        ProcessMemory::returnFree();
        ProcessMemory::resetPeak();
        const std::size_t allocated = ProcessMemory::allocated();
        const std::size_t resident = ProcessMemory::resident();
        state.ResumeTiming();
        {
            const auto result = store.readLossy();
            if (!result.loaded() || result.loaded()->value.size() != history().size()) {
                state.SkipWithError("the history did not read back");
                return;
            }
            held = result.loaded()->value;
        }
        state.PauseTiming();
        historyBytes = double(ProcessMemory::allocated() - allocated);
        peak = std::max(peak, double(ProcessMemory::peak() - resident));
        ProcessMemory::returnFree();
        residentBytes = double(ProcessMemory::resident()) - double(resident);
        state.ResumeTiming();
    }
    state.counters["historyMB"] = historyBytes / 1e6;
    state.counters["peakMB"] = peak / 1e6;
    state.counters["residentMB"] = residentBytes / 1e6;
}
BENCHMARK(readHistoryCold)->Unit(benchmark::kMillisecond);

void decodeAndMergeBackup(benchmark::State& state)
{
    const TaskList tasks = someTasks();
    const PendrilBackup backup(QStringLiteral("1.4.2"), QDateTime::currentDateTimeUtc(), tasks,
                               history(), std::nullopt, {});
    const QByteArray bytes = backup.encoded();
    state.counters["bytes"] = double(bytes.size());
    const Clock clock = systemClock();
    for (auto _ : state) {
        const PendrilBackup decoded = PendrilBackup::decode(bytes, clock);
        const PendrilBackup::Merged merged = decoded.merged(tasks, history());
        benchmark::DoNotOptimize(merged);
    }
}
BENCHMARK(decodeAndMergeBackup)->Unit(benchmark::kMillisecond);

void encodeBackup(benchmark::State& state)
{
    const PendrilBackup backup(QStringLiteral("1.4.2"), QDateTime::currentDateTimeUtc(),
                               someTasks(), history(), std::nullopt, {});
    for (auto _ : state) {
        benchmark::DoNotOptimize(backup.encoded());
    }
}
BENCHMARK(encodeBackup)->Unit(benchmark::kMillisecond);

} // namespace
