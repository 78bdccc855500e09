// The statistics pane's pieces: the 14-day chart, where focus went and its rows.

#include "ViewRegistry.h"
#include "Viewshot.h"
#include "core/time/DayKey.h"
#include "ui/stats/DailyFocusChart.h"

#include <QVBoxLayout>

namespace pendril::viewshot {

namespace {

// The stretch below keeps the content at the top at its own height when the frame is taller.
QWidget* padded(QWidget* content, int margin = 28)
{
    auto* frame = new QWidget;
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    layout->addStretch();
    return frame;
}

QWidget* chart(const ViewContext& context, const QString& fixture)
{
    // The fourteen days run oldest first, from 13 days back to today, on a UTC calendar.
    const Calendar calendar(QTimeZone::utc());
    const DayKey today(context.clock(), 4, calendar);
    QList<DayKey> days;
    for (int offset = -13; offset <= 0; ++offset) {
        days << today.adding(offset);
    }
    // Any fixture not matched below, "empty" among them, keeps fourteen zeros and a goal of 50.
    // Each list below also has fourteen values, one per day.
    QList<qint64> minutes(days.size(), 0);
    qint64 goal = 50;
    if (fixture == QLatin1String("fortnight")) {
        minutes = {35, 60, 0, 75, 50, 25, 0, 0, 90, 55, 48, 110, 20, 5};
    } else if (fixture == QLatin1String("goal-above")) {
        minutes = {35, 60, 0, 75, 50, 25, 0, 0, 90, 55, 48, 110, 20, 5};
        // A goal of 240 lies above every day in the data, whose highest is 110.
        goal = 240;
    } else if (fixture == QLatin1String("long-days")) {
        minutes = {180, 240, 310, 0, 95, 400, 260, 0, 0, 150, 200, 2, 1, 330};
        goal = 120;
    }
    auto* view = new DailyFocusChart;
    view->setData(days, minutes, goal);
    return padded(view);
}

} // namespace

void registerStatsViews(ViewRegistry& registry)
{
    registry.add({QStringLiteral("daily-focus-chart"),
                  {QStringLiteral("fortnight"), QStringLiteral("empty"),
                   QStringLiteral("goal-above"), QStringLiteral("long-days")},
                  QSize(660, 236),
                  chart});
}

} // namespace pendril::viewshot
