// The statistics the views recompute on every read, over ten years of history: 30,000 sessions,
// 20,000 of them focus sessions with five app entries each.

#include "core/stats/Stats.h"
#include "core/stats/StreakCalculator.h"
#include "core/time/Calendar.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

namespace {

using namespace pendril;

// 30,000 sessions spread across 3,653 days, about 8.2 a day.
constexpr int sessionCount = 30'000;
constexpr int dayCount = 3'653;

const QList<FocusSession>& history()
{
    // Built once on first call; the benchmarks call history() inside their loops without
    // rebuilding it.
    static const QList<FocusSession> sessions = [] {
        const QList<AppUsage> pool{
            {"org.editor", "Editor", 0},   {"org.terminal", "Terminal", 0},
            {"org.browser", "Browser", 0}, {"org.mail", "Mail", 0},
            {"org.chat", "Chat", 0},       {"site:news.example", "news.example", 0},
            {"org.music", "Music", 0},     {AppUsage::away, "Away", 0},
        };
        const QDateTime first(QDate(2015, 1, 1), QTime(13, 0), Qt::UTC);
        QList<FocusSession> list;
        list.reserve(sessionCount);
        for (int i = 0; i < sessionCount; ++i) {
            FocusSession s;
            s.id = QUuid::createUuid();
            // The day index is i × 3653 / 30000, rounded down: i = 8 gives 0, i = 9 gives 1, and i
            // = 29,999 gives 3652, which falls on 2024-12-31.
            const qint64 day = qint64(i) * dayCount / sessionCount;
            // Starts at 13:00 UTC plus (i % 9) half-hours, so between 13:00 and 17:00.
            s.start = first.addSecs(day * 86'400 + (i % 9) * 1'800);
            // Two focus sessions in every three.
            s.phase = i % 3 == 2 ? Phase::shortBreak : Phase::focus;
            s.plannedSeconds = s.phase == Phase::focus ? 1'500 : 300;
            // One in seven sessions is cut short at half its plan: i = 7 is a focus session that
            // ends after 750 seconds.
            s.completed = i % 7 != 0;
            s.actualSeconds = s.completed ? s.plannedSeconds : s.plannedSeconds / 2;
            s.end = s.start.addSecs(qint64(s.actualSeconds));
            if (s.phase == Phase::focus) {
                QList<AppUsage> apps;
                for (int k = 0; k < 5; ++k) {
                    // The pool index is (i + 3k) % 8, and since 3 shares no factor with 8 the five
                    // entries differ: i = 0 gives 0, 3, 6, 1, 4. Seconds run 60·(k+1) plus i % 11.
                    AppUsage usage = pool[(i + k * 3) % pool.size()];
                    usage.seconds = 60.0 * (k + 1) + i % 11;
                    apps.append(usage);
                }
                s.apps = apps;
            }
            list.append(s);
        }
        return list;
    }();
    return sessions;
}

Calendar newYork()
{
    // Builds a new calendar on each call, so no zone lookup carries over between iterations.
    return Calendar(QTimeZone("America/New_York"));
}

// A new calendar each time, so the zone's offsets are looked up afresh as on a first read.
void focusMinutesByDay(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(Stats::focusMinutesByDay(history(), 4, newYork()));
    }
}
BENCHMARK(focusMinutesByDay)->Unit(benchmark::kMillisecond);

void summary(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(Stats::summary(history(), newYork()));
    }
}
BENCHMARK(summary)->Unit(benchmark::kMillisecond);

void appTotals(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(Stats::appTotals(history(), QDateTime()));
    }
}
BENCHMARK(appTotals)->Unit(benchmark::kMillisecond);

void streak(benchmark::State& state)
{
    // Computed once outside the loop, so only the streak calculation is timed.
    const auto minutes = Stats::focusMinutesByDay(history(), 4, newYork());
    // Today is set to one day after the last day that has minutes, taken from the end of the
    // ordered map.
    const DayKey today = minutes.rbegin()->first.adding(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(StreakCalculator::compute(minutes, 25, today, true));
    }
}
BENCHMARK(streak)->Unit(benchmark::kMillisecond);

// What a read of the streak costs in all: minutes per day, then the streak.
void streakFromHistory(benchmark::State& state)
{
    // The last session day is 2024-12-31, so this fixed date sits right after it, matching the
    // streak benchmark's today.
    const DayKey today(2025, 1, 1);
    for (auto _ : state) {
        const auto minutes = Stats::focusMinutesByDay(history(), 4, newYork());
        benchmark::DoNotOptimize(StreakCalculator::compute(minutes, 25, today, true));
    }
}
BENCHMARK(streakFromHistory)->Unit(benchmark::kMillisecond);

} // namespace
