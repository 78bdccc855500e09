// Hostile and large calendar folders read the way a refresh reads them (the calendars listed,
// then three hours searched), twice, at full size. Goal: each search within its budget plus a
// small margin, wall and CPU time; "events" counts what the second search found, "kept_mb" what
// the store holds after both.

#include "ProcessMemory.h"
#include "core/base/Log.h"
#include "platform/linux/calendar/VdirCalendarStore.h"
#include "platform/linux/work/CpuDeadline.h"
#include "support/HostileCalendars.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

using namespace pendril;
namespace Hostile = pendril::test::HostileCalendars;
namespace ProcessMemory = pendril::bench::ProcessMemory;

namespace {

// Timings and result of one search: wall milliseconds, the calling thread's CPU milliseconds, and
// how many events it returned.
struct Search {
    double wallMs = 0;
    double cpuMs = 0;
    qsizetype events = 0;
};

// Lists every calendar the store reports and searches all of them at once. CPU time comes from the
// calling thread's clock, so work done on other threads is not counted.
Search search(VdirCalendarStore& store, const QDateTime& now)
{
    QElapsedTimer wall;
    wall.start();
    const CpuClock::Duration cpu = CpuClock::thread().now();
    QStringList ids;
    for (const CalendarStore::CalendarInfo& calendar : store.calendars()) {
        ids << calendar.id;
    }
    // The window runs 3 × 3600 = 10,800 seconds from now.
    const QList<CalendarStore::Event> events = store.events(ids, now, now.addSecs(3 * 3600));
    return {static_cast<double>(wall.nsecsElapsed()) / 1e6,
            std::chrono::duration<double, std::milli>(CpuClock::thread().now() - cpu).count(),
            events.size()};
}

void readFolder(benchmark::State& state, const Hostile::Folder& folder)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto _ : state) {
        // Writing the folder, trimming the heap and constructing the store stay out of the timing;
        // only the two searches are measured.
        state.PauseTiming();
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("calendars"));
        folder.write(root, now, 1.0);
        ProcessMemory::returnFree();
        // The baseline is taken before the store exists, so kept_mb covers the store itself plus
        // whatever both searches left in it.
        const std::size_t before = ProcessMemory::allocated();
        VdirCalendarStore store(root, {}, Calendar(QTimeZone("Europe/Berlin")));
        // Its captured lines are counted into log_lines once both searches are done.
        Log::Capture quiet;
        state.ResumeTiming();
        const Search first = search(store, now);
        // The second search runs on the same store, so its time shows what the first one left
        // behind.
        const Search second = search(store, now);
        // Bytes over 1,048,576: for example, 3,145,728 bytes still held gives 3.0.
        state.counters["kept_mb"] =
            static_cast<double>(ProcessMemory::allocated() - before) / (1024.0 * 1024.0);
        state.counters["first_ms"] = first.wallMs;
        state.counters["first_cpu_ms"] = first.cpuMs;
        state.counters["second_ms"] = second.wallMs;
        state.counters["second_cpu_ms"] = second.cpuMs;
        state.counters["events"] = static_cast<double>(second.events);
        state.counters["log_lines"] = static_cast<double>(quiet.lines().size());
    }
}

// Runs during static initialisation and registers one single-iteration benchmark per hostile
// folder, named "CalendarRead/" plus the folder's name; the bool only exists to force the lambda
// to run.
const bool registered = [] {
    for (const Hostile::Folder& folder : Hostile::all()) {
        benchmark::RegisterBenchmark(("CalendarRead/" + folder.name).toStdString().c_str(),
                                     readFolder, folder)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
