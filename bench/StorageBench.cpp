// Saving and reading ten years of history, and taking in a backup that holds it.

#include "core/records/FocusSession.h"
#include "core/storage/JSONStore.h"
#include "core/storage/PendrilBackup.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

using namespace pendril;

namespace {

// 30,000 sessions over ten years, 20,000 of them focus sessions with five apps each.
QList<FocusSession> tenYears()
{
    QList<FocusSession> sessions;
    sessions.reserve(30'000);
    const QDateTime first = QDateTime(QDate(2015, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < 30'000; ++i) {
        FocusSession session;
        session.id = QUuid::createUuid();
        session.start = first.addSecs(qint64(i) * 10'500);
        session.phase = i % 3 == 2 ? Phase::shortBreak : Phase::focus;
        session.plannedSeconds = session.phase == Phase::focus ? 1500 : 300;
        session.actualSeconds = session.plannedSeconds;
        session.end = session.start.addSecs(qint64(session.plannedSeconds));
        session.completed = true;
        if (session.phase == Phase::focus) {
            QList<AppUsage> apps;
            for (int app = 0; app < 5; ++app) {
                apps.append({QStringLiteral("org.example.App%1").arg(app),
                             QStringLiteral("Application %1").arg(app), 300});
            }
            session.apps = apps;
            session.taskID = QUuid::createUuid();
        }
        sessions.append(session);
    }
    return sessions;
}

const QList<FocusSession>& history()
{
    static const QList<FocusSession> sessions = tenYears();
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

using SessionStore = JSONStore<QList<FocusSession>>;

void saveHistory(benchmark::State& state)
{
    QTemporaryDir dir;
    const SessionStore store(dir.filePath(QStringLiteral("sessions.json")));
    for (auto _ : state) {
        store.save(history());
    }
}
BENCHMARK(saveHistory)->Unit(benchmark::kMillisecond);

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
