// The heat map and its legend, the statistic blocks, and the popover's progress pieces, each
// with the states worth looking at as fixtures.

#include "ViewRegistry.h"
#include "core/time/DayKey.h"
#include "ui/look/HeatmapLegend.h"
#include "ui/look/HeatmapView.h"
#include "ui/look/StatBlock.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace pendril::viewshot {

namespace {

// A made-up history ending today: a twelve-day streak with one frozen day in it, and a
// scattering of older days in every shade.
HeatmapView::Fields heatmapFields(const ViewContext& context, const QString& fixture)
{
    HeatmapView::Fields fields;
    // Today comes from the context's fixed clock, so the picture does not change with the day the
    // tool runs.
    fields.today = DayKey(context.clock(), 4, fields.calendar);
    if (fixture == QLatin1String("year")) {
        fields.weeks = 53;
        fields.gap = 2.5;
        fields.width = 700;
        // With these numbers (700 - 30 + 2.5) / 53 - 2.5 is about 10.19, which floors to 10,
        // inside the 7 to 13 clamp.
        fields.cell = std::min(std::max(std::floor((700 - 30 + 2.5) / 53 - 2.5), 7.0), 13.0);
    }
    // The empty fixture returns before any minutes are written, leaving the default number of
    // weeks with no history.
    if (fixture == QLatin1String("empty")) {
        return fields;
    }
    const int span = fields.weeks * 7;
    // Starting at 13 keeps the older days from overwriting the twelve-day streak written below.
    // For example, back 13 gives 481 % 140 - 30 = 31 minutes, while every fifth day and every
    // non-positive result stays blank.
    for (int back = 13; back < span; ++back) {
        // A fixed pattern, so every run draws the same picture.
        const int minutes = (back * 37) % 140 - 30;
        if (minutes > 0 && back % 5 != 0) {
            fields.minutesByDay[fields.today.adding(-back)] = minutes;
        }
    }
    for (int back = 1; back <= 12; ++back) {
        // Day 4 back gets 0 minutes and is listed as frozen below; back 1, for example, gets 45 +
        // 23 = 68.
        fields.minutesByDay[fields.today.adding(-back)] = back == 4 ? 0 : 45 + (back * 23) % 70;
    }
    fields.frozenDays = {fields.today.adding(-4)};
    fields.minutesByDay[fields.today] = 20;
    return fields;
}

QWidget* heatmap(const ViewContext& context, const QString& fixture)
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    layout->addWidget(new HeatmapView(heatmapFields(context, fixture), panel));
    // Only the year fixture gets the legend, set at the right edge.
    if (fixture == QLatin1String("year")) {
        auto* legend = new HeatmapLegend(panel);
        layout->addWidget(legend, 0, Qt::AlignRight);
    }
    layout->addStretch();
    return panel;
}

QWidget* statBlocks()
{
    auto* panel = new QWidget;
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(24);
    layout->addWidget(new StatBlock(QStringLiteral("flame.fill"), QStringLiteral("12"),
                                    QStringLiteral("Current streak"), true, panel));
    layout->addWidget(new StatBlock(QStringLiteral("trophy"), QStringLiteral("31"),
                                    QStringLiteral("Best streak"), false, panel));
    layout->addWidget(new StatBlock(QStringLiteral("scope"), QStringLiteral("87%"),
                                    QStringLiteral("Focus score"), false, panel));
    layout->addStretch();
    return panel;
}

} // namespace

void registerProgressViews(ViewRegistry& registry)
{
    // The default fixture "streak12" matches no branch in heatmapFields, so it draws the default
    // weeks with the full made-up history.
    registry.add({QStringLiteral("heatmap"),
                  {QStringLiteral("streak12"), QStringLiteral("empty"), QStringLiteral("year")},
                  {348, 150},
                  heatmap});
    // The stat blocks look the same whatever the context or fixture.
    registry.add({QStringLiteral("statblock"),
                  {QStringLiteral("normal")},
                  {348, 64},
                  [](const ViewContext&, const QString&) { return statBlocks(); }});
}

} // namespace pendril::viewshot
