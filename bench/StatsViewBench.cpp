// The statistics pane's view state over ten years of history: the six figures, minutes by day,
// the streak, the 14 chart days and where focus went with its score. It runs on the main thread
// after every change of the history or of a setting the pane reads, so it has to stay well
// under a frame's worth of a second.

#include "TenYears.h"
#include "core/records/AppUsage.h"
#include "ui/stats/StatsViewState.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

using namespace pendril;

namespace {

void statsViewStateOverTenYears(benchmark::State& state)
{
    StatsInputs inputs;
    inputs.sessions = bench::tenYears();
    // An hour after the last session, so the 14 days hold sessions and apps.
    inputs.now = inputs.sessions.last().start.addSecs(3600);
    inputs.calendar = Calendar(QTimeZone("America/New_York"));
    inputs.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    inputs.goalMinutes = 50;
    inputs.dayStartHour = 4;
    inputs.distracting = {QStringLiteral("org.example.App3"),
                          AppUsage::siteID(QStringLiteral("news.example"))};
    for (auto _ : state) {
        const StatsViewState view = StatsViewState::of(inputs);
        benchmark::DoNotOptimize(view.figures[0].value.size());
        benchmark::DoNotOptimize(view.whereFocusWent.rows.size());
    }
}

} // namespace

BENCHMARK(statsViewStateOverTenYears)->Unit(benchmark::kMillisecond);
