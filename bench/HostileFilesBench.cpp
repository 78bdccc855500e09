// Damaged and hostile files of about 50 MB, each read or refused as the program's start would: the
// history through the lenient read, a backup through its decoder. Goal: within 2 s and 500 MB
// ("peakMB" counts what the read made resident beyond what the process held before it).

#include "ProcessMemory.h"
#include "TenYears.h"
#include "core/records/FocusSession.h"
#include "core/storage/JSONStore.h"
#include "core/storage/PendrilBackup.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace pendril;
namespace ProcessMemory = pendril::bench::ProcessMemory;

namespace {

using SessionStore = JSONStore<QList<FocusSession>>;

constexpr qsizetype fileSize = 50'000'000;

// An array of the element text repeated until the whole holds about fileSize bytes.
QByteArray arrayOf(const QByteArray& element)
{
    const qsizetype count = std::max<qsizetype>(1, fileSize / (element.size() + 1));
    QByteArray text;
    text.reserve(count * (element.size() + 1) + 2);
    text.append('[');
    for (qsizetype i = 0; i < count; ++i) {
        if (i > 0) {
            text.append(',');
        }
        text.append(element);
    }
    text.append(']');
    return text;
}

QByteArray oneSession()
{
    return StrictJson::encode(pendril::bench::tenYears().first());
}

// A session that lost its end: every element fails, late in its decoding.
QByteArray damagedSessions()
{
    QByteArray session = oneSession();
    session.replace("\"end\"", "\"gone\"");
    return arrayOf(session);
}

// Whole sessions, cut short before the array closes: the parse fails at the very end.
QByteArray truncatedHistory()
{
    QByteArray text = arrayOf(oneSession());
    text.chop(10);
    return text;
}

// One string of escapes that all need resolving.
QByteArray escapedString()
{
    return "[\"" + QByteArray("\\u00e9").repeated(fileSize / 6) + "\"]";
}

// A backup whose session list is the given hostile array.
QByteArray backupHolding(const QByteArray& sessions)
{
    const PendrilBackup backup(QStringLiteral("1.4.2"), QDateTime::currentDateTimeUtc(), {}, {},
                               std::nullopt, {});
    QByteArray text = backup.encoded();
    const qsizetype at = text.indexOf("\"sessions\": []");
    return text.left(at) + "\"sessions\": " + sessions + text.mid(at + qstrlen("\"sessions\": []"));
}

template <QByteArray (*make)()> const QByteArray& cached()
{
    static const QByteArray text = make();
    return text;
}

struct Peak {
    std::size_t base = 0;
    double most = 0;

    void start()
    {
        ProcessMemory::returnFree();
        ProcessMemory::resetPeak();
        base = ProcessMemory::resident();
    }
    void stop() { most = std::max(most, double(ProcessMemory::peak() - base)); }
    void report(benchmark::State& state, qsizetype bytes) const
    {
        state.counters["peakMB"] = most / 1e6;
        state.counters["fileMB"] = double(bytes) / 1e6;
    }
};

void readHistoryFile(benchmark::State& state, const QByteArray& text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sessions.json"));
    const SessionStore store(path);
    Peak peak;
    for (auto _ : state) {
        state.PauseTiming();
        // Each read sets the file aside or keeps a copy: start from the one file again.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
            QFile::remove(dir.filePath(name));
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            state.SkipWithError("couldn't write the file");
            return;
        }
        file.close();
        peak.start();
        state.ResumeTiming();
        {
            const auto result = store.readLossy();
            benchmark::DoNotOptimize(result);
        }
        state.PauseTiming();
        peak.stop();
        state.ResumeTiming();
    }
    peak.report(state, text.size());
}

template <QByteArray (*make)()> void historyOf(benchmark::State& state)
{
    readHistoryFile(state, cached<make>());
}

QByteArray zeros()
{
    return arrayOf("0");
}
QByteArray emptyArrays()
{
    return arrayOf("[]");
}
QByteArray emptyObjects()
{
    return arrayOf("{}");
}
QByteArray fractions()
{
    return arrayOf("0.5");
}
QByteArray bigIntegers()
{
    return arrayOf("12345678901");
}

BENCHMARK(historyOf<zeros>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(historyOf<emptyArrays>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(historyOf<emptyObjects>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(historyOf<fractions>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(historyOf<bigIntegers>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(historyOf<damagedSessions>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(historyOf<truncatedHistory>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(historyOf<escapedString>)->Unit(benchmark::kMillisecond)->Iterations(3);

// Far past the limit: refused by its size and set aside unread (sparse, so nothing is written).
void historyTooLarge(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sessions.json"));
    const SessionStore store(path);
    for (auto _ : state) {
        state.PauseTiming();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(200'000'000)) {
            state.SkipWithError("couldn't make the file");
            return;
        }
        file.close();
        state.ResumeTiming();
        const auto result = store.readLossy();
        if (!result.unreadable()) {
            state.SkipWithError("the file was not refused");
        }
    }
}
BENCHMARK(historyTooLarge)->Unit(benchmark::kMillisecond);

template <QByteArray (*make)()> QByteArray backupText()
{
    return backupHolding(make());
}

template <QByteArray (*make)()> void backupOf(benchmark::State& state)
{
    const QByteArray& text = cached<backupText<make>>();
    const Clock clock = systemClock();
    Peak peak;
    for (auto _ : state) {
        state.PauseTiming();
        peak.start();
        state.ResumeTiming();
        try {
            benchmark::DoNotOptimize(PendrilBackup::decode(text, clock));
        } catch (const PendrilBackup::Problem& problem) {
            benchmark::DoNotOptimize(problem);
        }
        state.PauseTiming();
        peak.stop();
        state.ResumeTiming();
    }
    peak.report(state, text.size());
}

BENCHMARK(backupOf<zeros>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(backupOf<emptyObjects>)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(backupOf<damagedSessions>)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
