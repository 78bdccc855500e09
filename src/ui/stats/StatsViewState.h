#pragma once

#include "WhereFocusWentState.h"
#include "core/records/FocusSession.h"
#include "core/stats/StreakCalculator.h"
#include "core/time/Calendar.h"
#include "core/time/DayKey.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <array>
#include <map>
#include <set>

namespace pendril {

// What the statistics pane reads of the model and the settings at one moment.
struct StatsInputs {
    QList<FocusSession> sessions;
    qint64 goalMinutes = 50;
    int dayStartHour = 4;
    bool streakFreezesEnabled = true;
    bool focusGuardOff = false;
    QSet<QString> distracting;
    QDateTime now;
    Calendar calendar = Calendar::system();
    QLocale locale;
};

// One key figure: a symbol name, the value and what it counts.
struct StatFigure {
    QString symbol;
    QString value;
    QString label;

    friend bool operator==(const StatFigure&, const StatFigure&) = default;
};

// Everything the statistics pane shows, computed in one pass over the history whenever an input
// changes (never while painting, never on the clock's tick).
struct StatsViewState {
    // Day streak, longest streak, total focus, sessions completed, average session, most
    // focused hour.
    std::array<StatFigure, 6> figures;
    std::map<DayKey, qint64> minutesByDay;
    std::set<DayKey> frozenDays;
    DayKey today;
    qint64 goal = 50;
    // "Each square is one day, shaded by focus time relative to your 50m goal."
    QString heatmapCaption;
    // Today and the 13 days before, oldest first, with their focus minutes.
    QList<DayKey> chartDays;
    QList<qint64> chartMinutes;
    WhereFocusWentState whereFocusWent;

    static constexpr double heatmapGap = 2.5;
    static constexpr int heatmapWeeks = 53;
    static constexpr int chartDayCount = 14;

    static StatsViewState of(const StatsInputs& inputs);

    // The heat map's cell side for a content column `contentWidth` wide: what lets 53 columns
    // and their gaps fit beside the weekday labels, in whole pixels from 7 to 13.
    static int cellSize(double contentWidth);

    // The most focused hour as the locale writes an hour alone: "12 AM" for 0 in en_US.
    static QString hourLabel(qint64 hour, const QLocale& locale);

    friend bool operator==(const StatsViewState&, const StatsViewState&) = default;
};

} // namespace pendril
