#pragma once

#include "core/time/DayKey.h"

#include <QFontMetricsF>
#include <QList>
#include <QLocale>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>

namespace pendril {

// The geometry of the statistics pane's bar chart of recent days against the daily goal: a
// "nice" minutes scale from 0 that always holds the goal, one bar per day, the dashed goal rule
// with its label, the day-of-month labels and the minutes axis on the trailing side. A pure
// function of its inputs; the widget only draws it.
struct DailyFocusChartLayout {
    struct Input {
        // Oldest first; `minutes` has one value per day (missing ones count as 0).
        QList<DayKey> days;
        QList<qint64> minutes;
        qint64 goal = 50;
        QSizeF size;
        // Font of the axis texts and of the goal label (both the small caption).
        QFontMetricsF metrics{QFont()};
        QLocale locale;
    };

    struct Bar {
        DayKey day;
        qint64 minutes = 0;
        // Empty (zero height) for a day without focus.
        QRectF rect;
        qreal radius = 0;
        QString label;
        QRectF labelRect;
    };

    struct Tick {
        qint64 value = 0;
        qreal y = 0;
        QString text;
        QRectF textRect;
    };

    QRectF plot;
    qint64 scaleMax = 1;
    QList<Bar> bars;
    QList<Tick> ticks;
    qreal goalY = 0;
    QRectF goalLabelRect;
    QRectF axisLabelRect;

    static constexpr qreal barRadius = 5;
    // Of each day's slot, the share the bar takes.
    static constexpr qreal barShare = 0.62;
    static constexpr qreal maximumBarWidth = 30;
    static constexpr qreal minimumBarHeight = 2;
    static constexpr qreal axisGap = 6;
    static constexpr qreal labelGap = 4;
    static constexpr int height = 180;

    static DailyFocusChartLayout of(const Input& input);

    // The step of the minutes scale: 1, 2 or 5, or 1, 2, 2.5 or 5 times a power of ten from 10
    // on, the smallest that covers `top` in at most five steps.
    static qint64 niceStep(qint64 top);
    // The top of the scale: `top` (at least 1) rounded up to a whole step.
    static qint64 niceMaximum(qint64 top);
    // A bar's corner radius: 5, but no more than half its width or height, and 0 for no bar.
    static qreal radiusFor(const QSizeF& bar);
};

} // namespace pendril
