// The progress tab's state over ten years of history (streak, today's minutes and score, the
// heat map's minutes per day), and one paint of the statistics pane's 53-week heat map.

#include "TenYears.h"
#include "app/AppModel.h"
#include "core/stats/Stats.h"
#include "core/stats/StreakCalculator.h"
#include "core/storage/JSONStore.h"
#include "core/storage/MemoryDefaults.h"
#include "ui/look/HeatmapView.h"
#include "ui/progress/ProgressTab.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

using namespace pendril;
using pendril::bench::tenYears;

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "pendril_progress_bench";
    static char* argv[] = {name, nullptr};
    // The platform variable is set before the application object, since both are statics
    // initialised in order, so widgets can be made with no display.
    static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    Q_UNUSED(offscreen);
    static QApplication app(argc, argv);
    return app;
}

// The model on ten years of history, with the focus guard tracking and distractions listed, so
// today's score is computed too.
struct TenYearModel {
    // Declared before the model, so the model is destroyed first and the folder is removed only
    // after it.
    QTemporaryDir root;
    std::unique_ptr<AppModel> model;

    TenYearModel()
    {
        const QString data = root.path() + QStringLiteral("/Pendril");
        QDir().mkpath(data);
        // The history is saved before the model exists, so construction loads ten years of
        // sessions.
        JSONStore<QList<FocusSession>>(data + QStringLiteral("/sessions.json")).save(tenYears());
        AppEnvironment environment;
        environment.defaults = std::make_shared<MemoryDefaults>();
        environment.dataDirectory = data;
        environment.bundle = {QStringLiteral("1.0"), QStringLiteral("1"), std::nullopt};
        model = std::make_unique<AppModel>(std::move(environment));
        // Applied after construction, through the model's own settings.
        model->settings().setFocusGuardMode(FocusGuardMode::track);
        model->settings().setDistractingApps({QStringLiteral("org.example.App3")});
    }
};

void progressTabStateOverTenYears(benchmark::State& state)
{
    application();
    TenYearModel ten;
    ProgressTab tab(*ten.model);
    for (auto _ : state) {
        // Recomputes the whole tab state on each iteration, against the same model.
        tab.refresh();
        benchmark::DoNotOptimize(tab.computations());
    }
}

void paintYearHeatmap(benchmark::State& state)
{
    application();
    TenYearModel ten;
    const Calendar calendar = Calendar::system();
    HeatmapView::Fields fields;
    // The same 4 is passed to the day key below, so today's key lines up with the map's keys.
    fields.minutesByDay = Stats::focusMinutesByDay(ten.model->sessions(), 4, calendar);
    fields.frozenDays = ten.model->streak().frozenDays;
    fields.today = DayKey(QDateTime::currentDateTimeUtc(), 4, calendar);
    fields.weeks = 53;
    fields.cell = 11;
    fields.gap = 2.5;
    fields.width = 700;
    HeatmapView view(fields);
    view.resize(view.sizeHint());
    // The image holds twice the view's pixels at ratio 2, so painting runs at high-density
    // resolution.
    QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    for (auto _ : state) {
        // Cleared each time so every render starts from a blank image.
        image.fill(Qt::transparent);
        view.render(&image, {}, {}, QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(progressTabStateOverTenYears)->Unit(benchmark::kMillisecond);
BENCHMARK(paintYearHeatmap)->Unit(benchmark::kMillisecond);
