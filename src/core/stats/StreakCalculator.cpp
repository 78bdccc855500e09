#include "core/stats/StreakCalculator.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace pendril::StreakCalculator {

namespace {

// The result as it grows while the days are walked in order.
class Walk {
public:
    explicit Walk(bool freezesEnabled)
        : m_freezesEnabled(freezesEnabled)
    {
    }

    void met()
    {
        ++m_result.current;
        if (m_freezesEnabled && m_result.current % daysPerFreeze == 0) {
            m_result.freezesAvailable = std::min(m_result.freezesAvailable + 1, maxFreezes);
        }
        m_result.longest = std::max(m_result.longest, m_result.current);
    }

    // `count` missed days in a row from the day numbered `first` on: each spends a freeze while
    // the run lasts and one is held; the first one without a freeze breaks the run.
    void missed(qint64 first, qint64 count)
    {
        if (count <= 0 || m_result.current == 0) {
            return;
        }
        const qint64 frozen = m_freezesEnabled ? std::min(count, m_result.freezesAvailable) : 0;
        for (qint64 i = 0; i < frozen; ++i) {
            m_result.frozenDays.insert(DayKey::fromDayNumber(first + i));
        }
        m_result.freezesAvailable -= frozen;
        if (count > frozen) {
            m_result.current = 0;
        }
    }

    StreakResult& result() { return m_result; }

private:
    const bool m_freezesEnabled;
    StreakResult m_result;
};

} // namespace

StreakResult compute(const std::map<DayKey, qint64>& minutesByDay, qint64 goalMinutes,
                     const DayKey& today, bool freezesEnabled)
{
    if (!today.isValid()) {
        return StreakResult::empty();
    }
    const qint64 goal = std::max<qint64>(goalMinutes, 1);
    const qint64 todayNumber = today.dayNumber();
    Walk walk(freezesEnabled);
    // Met days before today in order; the missed days between them are counted, not visited,
    // so the cost follows the number of entries, not the number of days they span.
    std::optional<qint64> previous;
    for (auto it = minutesByDay.begin(); it != minutesByDay.end() && it->first < today; ++it) {
        if (it->second < goal || !it->first.isValid()) {
            continue;
        }
        const qint64 day = it->first.dayNumber();
        if (previous) {
            walk.missed(*previous + 1, day - *previous - 1);
        }
        walk.met();
        previous = day;
    }
    if (previous) {
        walk.missed(*previous + 1, todayNumber - *previous - 1);
    }
    const auto entry = minutesByDay.find(today);
    walk.result().todayMet = entry != minutesByDay.end() && entry->second >= goal;
    if (walk.result().todayMet) {
        walk.met();
    }
    return std::move(walk.result());
}

} // namespace pendril::StreakCalculator
