#pragma once

#include "core/time/DayKey.h"

#include <QtGlobal>

#include <map>
#include <set>

namespace pendril {

// The streak as the views show it.
struct StreakResult {
    // Goal days in the current run, today included once today's goal is met.
    qint64 current = 0;
    qint64 longest = 0;
    // Freezes held now, 0 to StreakCalculator::maxFreezes.
    qint64 freezesAvailable = 0;
    // Every missed day on which a freeze was spent, even when the run broke later.
    std::set<DayKey> frozenDays;
    bool todayMet = false;

    static StreakResult empty() { return {}; }

    friend bool operator==(const StreakResult&, const StreakResult&) = default;
};

// Days in a row on which the daily goal was met. Every seven goal days in a run earn a freeze;
// a missed day inside a run spends one instead of breaking it. Today counts once its goal is met
// and can neither break the run nor spend a freeze before that.
namespace StreakCalculator {

inline constexpr qint64 daysPerFreeze = 7;
inline constexpr qint64 maxFreezes = 2;

// A day is met when it has an entry of at least the goal (a goal under 1 counts as 1). Entries
// after today, and keys that name no real day, play no part.
StreakResult compute(const std::map<DayKey, qint64>& minutesByDay, qint64 goalMinutes,
                     const DayKey& today, bool freezesEnabled);

} // namespace StreakCalculator
} // namespace pendril
