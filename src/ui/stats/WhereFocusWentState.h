#pragma once

#include "core/records/AppUsage.h"
#include "core/records/FocusSession.h"
#include "core/time/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pendril {

// What where focus went reads of the model and the settings at one moment.
struct WhereFocusWentInputs {
    QList<FocusSession> sessions;
    QDateTime now;
    Calendar calendar = Calendar::system();
    int dayStartHour = 4;
    bool focusGuardOff = false;
    // Usage ids that count as distracting: the apps' ids and "site:" + each listed site rule.
    QSet<QString> distracting;
};

// One listed app or site.
struct AppUsageRowState {
    AppUsage app;
    // Its seconds relative to the first row's (at least 1 s), so 1 for the largest.
    double fraction = 0;
    bool distracting = false;
    // Whole minutes, at least 1: "1m", "59m", "1h 30m".
    QString time;
    // "distraction", or empty (the column stays).
    QString tag;

    // Column widths and the bar, in logical pixels.
    static constexpr int iconSize = 18;
    static constexpr int nameWidth = 160;
    static constexpr int timeWidth = 64;
    static constexpr int tagWidth = 64;
    static constexpr int spacing = 10;
    static constexpr int barHeight = 10;
    static constexpr double minimumBarWidth = 6;

    // The bar's width in a column `columnWidth` wide: the fraction of it, at least 6 px, never
    // more than the column; a NaN fraction counts as 0.
    static double barWidth(double fraction, double columnWidth);
    // The seconds shown as whole minutes, at least 1.
    static QString timeText(double seconds);

    friend bool operator==(const AppUsageRowState&, const AppUsageRowState&) = default;
};

// The section under the 14-day chart: the apps and listed sites in front during the focus
// sessions of today and the 13 days before, largest first, and the share of that time spent
// outside distractions.
struct WhereFocusWentState {
    // Hidden only while the focus guard is off and nothing was recorded in the window.
    bool visible = false;
    // The moment the first of the 14 days begins; sessions that start from then on count.
    QDateTime start;
    // At most six.
    QList<AppUsageRowState> rows;
    // "87% outside distractions" over every total, not just the rows; none without a
    // distracting list or without recorded time.
    std::optional<QString> score;
    // The privacy note under the rows, or the hint shown in their place.
    QString note;

    static constexpr int maximumRows = 6;

    static WhereFocusWentState of(const WhereFocusWentInputs& inputs);

    // The share in whole percent, halves away from zero: 0.125 → "13% outside distractions".
    static QString scoreText(double share);

    friend bool operator==(const WhereFocusWentState&, const WhereFocusWentState&) = default;
};

} // namespace pendril
