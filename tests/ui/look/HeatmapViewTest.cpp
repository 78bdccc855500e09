/*
 * Checks HeatmapView's pure helpers and widget together. buildColumns lays out week columns that
 * start on Sunday, monthLabels places month names over them, border and levelOpacity pick each
 * square's look, and the widget's geometry, pixels and tooltips are checked against them. Each
 * view gets its fields from popoverFields and is sized to its sizeHint before being rendered or
 * probed. HeatmapLegend is checked against the same five shades, so the legend and the map can't
 * drift apart.
 */
#include "ui/look/HeatmapView.h"

#include "ApplicationScheme.h"
#include "WidgetImages.h"
#include "ui/look/HeatmapLegend.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QHelpEvent>

#include <cmath>

using namespace pendril;
using test::pixel;
using test::render;

namespace {

// Fixed so that month names and tooltip text come out the same whatever locale the machine running
// the tests has.
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

// The progress tab's heat map, ending on `today`.
HeatmapView::Fields popoverFields(DayKey today)
{
    HeatmapView::Fields fields;
    fields.today = today;
    // A fixed time zone keeps the calendar's days from depending on the machine's own zone.
    fields.calendar = Calendar(QTimeZone("America/New_York"));
    return fields;
}

QString columnDay(const HeatmapView::Column& column, int row)
{
    // An empty slot shows as "-", so a whole column can be compared as one list of strings.
    return column[row] ? column[row]->description() : QStringLiteral("-");
}

} // namespace

TEST(HeatmapView, ColumnsAndMonthLabels)
{
    // Each case fixes the first column's Sunday, the whole last column and the labels for 18 weeks
    // ending on `today`.
    const struct {
        const char* what;
        DayKey today;
        const char* firstSunday;
        // The last column, top to bottom.
        QStringList lastColumn;
        QList<HeatmapView::MonthLabel> labels;
    } cases[] = {
        // December starts in one of the last two columns: no label.
        {"Sunday 13 December",
         DayKey(2026, 12, 13),
         "2026-08-16",
         {"2026-12-13", "-", "-", "-", "-", "-", "-"},
         {{0, "Aug"}, {3, "Sep"}, {7, "Oct"}, {11, "Nov"}}},
        // Aug and Sep would crowd each other: Aug goes.
        {"Sunday 20 December",
         DayKey(2026, 12, 20),
         "2026-08-23",
         {"2026-12-20", "-", "-", "-", "-", "-", "-"},
         {{2, "Sep"}, {6, "Oct"}, {10, "Nov"}, {15, "Dec"}}},
        {"Saturday 19 December",
         DayKey(2026, 12, 19),
         "2026-08-16",
         {"2026-12-13", "2026-12-14", "2026-12-15", "2026-12-16", "2026-12-17", "2026-12-18",
          "2026-12-19"},
         {{0, "Aug"}, {3, "Sep"}, {7, "Oct"}, {11, "Nov"}}},
        {"Wednesday 16 December",
         DayKey(2026, 12, 16),
         "2026-08-16",
         {"2026-12-13", "2026-12-14", "2026-12-15", "2026-12-16", "-", "-", "-"},
         {{0, "Aug"}, {3, "Sep"}, {7, "Oct"}, {11, "Nov"}}},
    };
    for (const auto& c : cases) {
        // 18 columns end with the week holding `today`, so for Sunday 13 December the first Sunday
        // is 17 weeks back, 16 August.
        const auto columns = HeatmapView::buildColumns(c.today, 18);
        ASSERT_EQ(columns.size(), 18) << c.what;
        EXPECT_EQ(columnDay(columns.first(), 0), c.firstSunday) << c.what;
        QStringList last;
        for (int row = 0; row < 7; ++row) {
            // Rows run Sunday to Saturday, and slots after `today` stay empty.
            last << columnDay(columns.last(), row);
        }
        EXPECT_EQ(last, c.lastColumn) << c.what;
        // Every column is one week on from the one before.
        for (qsizetype i = 1; i < columns.size(); ++i) {
            // Only the top (Sunday) slot is compared, since it is never empty.
            EXPECT_EQ(columns[i][0], columns[i - 1][0]->adding(7)) << c.what;
        }
        // In the table, a label sits on the column whose Sunday is the month's first Sunday: 16
        // August plus 7 weeks is 4 October, hence {7, "Oct"}.
        EXPECT_EQ(HeatmapView::monthLabels(columns, usEnglish), c.labels) << c.what;
    }
    // Zero weeks give no columns rather than a column holding only today.
    EXPECT_TRUE(HeatmapView::buildColumns(DayKey(2026, 12, 13), 0).isEmpty());
    // A year's columns across a new year.
    const auto year = HeatmapView::buildColumns(DayKey(2027, 1, 6), 53);
    ASSERT_EQ(year.size(), 53);
    // 53 weeks ending in the week of 6 January 2027 start on Sunday 4 January 2026.
    EXPECT_EQ(columnDay(year.first(), 0), "2026-01-04");
    const auto labels = HeatmapView::monthLabels(year, usEnglish);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first(), (HeatmapView::MonthLabel{0, "Jan"}));
    // 4 January plus 48 weeks is 6 December, so December labels column 48, and January 2027's
    // first Sunday, in the last column, gets no label.
    EXPECT_EQ(labels.last(), (HeatmapView::MonthLabel{48, "Dec"}));
}

TEST(HeatmapView, ShadesBordersAndTooltips)
{
    test::ApplicationScheme light(ColorScheme::light);
    const DayKey today(2026, 12, 16); // a Wednesday: the last column's fourth slot
    const struct {
        const char* what;
        qint64 goal;
        qint64 minutes;
        int level;
    } shades[] = {
        {"goal 50, none", 50, 0, 0},    {"goal 50, 24", 50, 24, 1},
        {"goal 50, 25", 50, 25, 2},     {"goal 50, 49", 50, 49, 2},
        {"goal 50, 50", 50, 50, 3},     {"goal 50, 99", 50, 99, 3},
        {"goal 50, 100", 50, 100, 4},   {"goal 25, 12 (half is 12.5)", 25, 12, 1},
        {"goal 25, 13", 25, 13, 2},     {"goal 0 counts as 1, 1 minute", 0, 1, 3},
        {"goal 0, 2 minutes", 0, 2, 4},
    };
    // With goal g, the table gives level 1 below g/2, 2 up to g, 3 up to 2g and 4 from 2g on. A
    // goal of 0 is treated as 1, so 2 minutes already reach level 4.
    for (const auto& s : shades) {
        auto fields = popoverFields(today);
        fields.goal = s.goal;
        const DayKey monday(2026, 12, 14);
        // Only Monday 14 December has minutes, and it is drawn at column 17, row 1.
        fields.minutesByDay = {{monday, s.minutes}};
        HeatmapView view(fields);
        view.resize(view.sizeHint());
        const QImage image = render(view);
        const QColor expected = Theme::color(Theme::Role::primary, ColorScheme::light,
                                             HeatmapView::levelOpacity[size_t(s.level)]);
        const QColor drawn = pixel(image, view.slotRect(17, 1).center().toPoint());
        // Only alpha is compared, because the shades differ only in opacity.
        EXPECT_NEAR(drawn.alphaF(), expected.alphaF(), 0.02) << s.what;
    }

    const std::set<DayKey> frozen{DayKey(2026, 12, 15), today};
    using Border = HeatmapView::Border;
    // Today alone gets a solid border, a frozen day gets a dashed one even when it is today, and
    // any other day gets none.
    EXPECT_EQ(HeatmapView::border(today, today, {}), Border::solid);
    EXPECT_EQ(HeatmapView::border(today, today, frozen), Border::dashed) << "frozen over today";
    EXPECT_EQ(HeatmapView::border(DayKey(2026, 12, 15), today, frozen), Border::dashed);
    EXPECT_EQ(HeatmapView::border(DayKey(2026, 12, 14), today, frozen), Border::none);

    auto fields = popoverFields(today);
    fields.minutesByDay = {{DayKey(2026, 12, 14), 65}, {DayKey(2026, 12, 15), 30}};
    fields.frozenDays = {DayKey(2026, 12, 15)};
    HeatmapView view(fields);
    view.setLocale(usEnglish);
    view.resize(view.sizeHint());
    const struct {
        int column;
        int row;
        const char* tooltip;
    } tips[] = {
        {17, 1, "Dec 14 \u00B7 1h 5m"},
        // Frozen, whatever its minutes.
        {17, 2, "Dec 15 \u00B7 streak freeze used"},
        {17, 3, "Dec 16 \u00B7 no focus"},
        {17, 4, ""}, // after today
        {0, 0, "Aug 16 \u00B7 no focus"},
    };
    for (const auto& t : tips) {
        // The tooltip is looked up from the square's centre, so it also checks that slotRect and
        // the hit test agree.
        EXPECT_EQ(view.toolTipAt(view.slotRect(t.column, t.row).center().toPoint()),
                  QString::fromUtf8(t.tooltip))
            << t.column << "/" << t.row;
    }
    // The locale's own month-and-day form, not the English order.
    view.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(view.toolTipAt(view.slotRect(17, 1).center().toPoint()),
              QString::fromUtf8("14. Dez. \u00B7 1h 5m"));

    // Between squares and over the labels: nothing.
    const QRectF square = view.slotRect(5, 2);
    // Two pixels past a square's right edge fall into the gap, and (2, 2) falls on the labels, so
    // neither has a day.
    EXPECT_EQ(view.toolTipAt(QPointF(square.right() + 2, square.center().y()).toPoint()), "");
    EXPECT_EQ(view.toolTipAt(QPoint(2, 2)), "");

    // The tooltip event is answered for a square and ignored elsewhere.
    const QPoint over = view.slotRect(17, 1).center().toPoint();
    QHelpEvent help(QEvent::ToolTip, over, view.mapToGlobal(over));
    // sendEvent returns true here because the view accepts the tooltip event over a square.
    EXPECT_TRUE(QCoreApplication::sendEvent(&view, &help));
}

TEST(HeatmapView, GeometryForTheTwoCallers)
{
    HeatmapView popover(popoverFields(DayKey(2026, 12, 13)));
    // 18 cells of 12 plus 17 gaps of 4 make 216 + 68 = 284.
    EXPECT_DOUBLE_EQ(popover.gridWidth(), 284);
    EXPECT_DOUBLE_EQ(popover.labelColumnWidth(), 27);
    EXPECT_EQ(popover.sizeHint(), QSize(316, 13 + 4 + 7 * 12 + 6 * 4));
    // The grid starts 5 past the 27-wide label column (x 32) and below the 13-high month row plus
    // a gap of 4 (y 17).
    EXPECT_EQ(popover.slotRect(0, 0), QRectF(32, 17, 12, 12));
    EXPECT_EQ(popover.slotRect(17, 6).right(), 316);

    // The statistics pane: 53 weeks at the cell its width gives, with and without a width.
    const double paneWidth = 700;
    // The same fit the pane makes: (700 - 30 + 2.5) / 53 - 2.5 is about 10.19, floored to 10 and
    // kept within 7 to 13.
    const double cell =
        std::min(std::max(std::floor((paneWidth - 30 + 2.5) / 53 - 2.5), 7.0), 13.0);
    auto year = popoverFields(DayKey(2026, 12, 13));
    year.weeks = 53;
    year.cell = cell;
    year.gap = 2.5;
    year.width = paneWidth;
    HeatmapView given(year);
    // With a cell of 10, this is 53 × 12.5 - 2.5 = 660.
    EXPECT_DOUBLE_EQ(given.gridWidth(), 53 * (cell + 2.5) - 2.5);
    // A given width is taken as the size hint's width, whatever the grid needs.
    EXPECT_EQ(given.sizeHint().width(), paneWidth);
    year.width.reset();
    HeatmapView natural(year);
    // Only as wide as the labels and the grid.
    EXPECT_GT(natural.labelColumnWidth(), 10);
    EXPECT_LT(natural.labelColumnWidth(), 27);
    // Without a width, the hint is the label column, the gap of 5 and the grid, rounded up.
    EXPECT_EQ(natural.sizeHint().width(),
              int(std::ceil(natural.labelColumnWidth() + 5 + natural.gridWidth())));
}

TEST(HeatmapLegend, FiveShadesFromLessToMore)
{
    test::ApplicationScheme dark(ColorScheme::dark);
    HeatmapLegend legend;
    legend.resize(legend.sizeHint());
    const QImage image = render(legend);
    // The squares sit between the two words, in the heat map's five shades in order.
    const QFontMetricsF metrics(legend.font());
    // The first square starts after "Less" and one spacing, and each later one a square and a
    // spacing further.
    double x = metrics.horizontalAdvance("Less") + HeatmapLegend::spacing;
    for (const double opacity : HeatmapView::levelOpacity) {
        const QColor drawn =
            pixel(image, QPoint(int(x + HeatmapLegend::square / 2), legend.height() / 2));
        const QColor expected = Theme::color(Theme::Role::primary, ColorScheme::dark, opacity);
        // A tolerance of 4 allows for blending against the dark background.
        EXPECT_TRUE(test::near(drawn, expected, 4)) << opacity;
        x += HeatmapLegend::square + HeatmapLegend::spacing;
    }
    // "More" must fit after the last square and its spacing.
    EXPECT_GE(legend.width(), int(x + metrics.horizontalAdvance("More")));
}
