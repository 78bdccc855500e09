#pragma once

#include "core/time/Calendar.h"
#include "core/time/DayKey.h"

#include <QList>
#include <QLocale>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <map>
#include <optional>
#include <set>

namespace pendril {

// The recent past as a grid of day squares, one week per column from Sunday at the top, shaded
// by the day's focus minutes against the goal; frozen days get a dashed border, today a solid
// one, days after today stay empty. A pure function of its fields: it reads no model.
class HeatmapView : public QWidget {
    Q_OBJECT

public:
    struct Fields {
        // A missing day counts as 0 minutes.
        std::map<DayKey, qint64> minutesByDay;
        std::set<DayKey> frozenDays;
        qint64 goal = 50;
        DayKey today;
        int weeks = 18;
        double cell = 12;
        double gap = 4;
        // The total width to take; none lets the weekday labels take their natural width.
        std::optional<double> width = 316;
        Calendar calendar = Calendar::system();
        double labelHeight = 13;
        double labelSpacing = 5;
    };

    // Seven slots, Sunday first; none for a day after today.
    using Column = std::array<std::optional<DayKey>, 7>;

    struct MonthLabel {
        int column = 0;
        QString name;
        friend bool operator==(const MonthLabel&, const MonthLabel&) = default;
    };

    // The opacity of the primary colour for each of the five shade levels.
    static constexpr std::array<double, 5> levelOpacity{0.07, 0.25, 0.45, 0.7, 1.0};

    explicit HeatmapView(QWidget* parent = nullptr);
    explicit HeatmapView(Fields fields, QWidget* parent = nullptr);

    void setFields(Fields fields);
    const Fields& fields() const { return m_fields; }

    // What a screen reader says of the map: the focus in its weeks, on how many days, and the
    // busiest day, e.g. "18 weeks: 12h 30m of focus on 20 days, the most on Mar 3: 2h 5m".
    static QString summary(const Fields& fields, const QLocale& locale = QLocale());

    // The rules, public for the tests and the statistics pane.
    static QList<Column> buildColumns(const DayKey& today, int weeks);
    static QList<MonthLabel> monthLabels(const QList<Column>& columns,
                                         const QLocale& locale = QLocale());
    // A frozen day's dashed border wins over today's solid one.
    enum class Border { none, dashed, solid };
    static Border border(const DayKey& day, const DayKey& today,
                         const std::set<DayKey>& frozenDays);
    // "Dec 13 · 1h 5m", "Dec 13 · no focus", "Dec 13 · streak freeze used".
    static QString tooltip(const DayKey& day, qint64 minutes, bool frozen, const Calendar& calendar,
                           const QLocale& locale = QLocale());

    double gridWidth() const;
    double labelColumnWidth() const;
    // Where the grid starts and where a slot sits, in the view's coordinates.
    QPointF gridOrigin() const;
    QRectF slotRect(int column, int row) const;
    // The day under a point; none between squares and for days after today.
    std::optional<DayKey> dayAt(QPointF point) const;
    // The tooltip shown at a point; empty where there is none.
    QString toolTipAt(QPoint point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    qint64 minutesOf(const DayKey& day) const;

    Fields m_fields;
    QList<Column> m_columns;
    QList<MonthLabel> m_labels;
};

} // namespace pendril
