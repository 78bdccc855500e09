#pragma once

#include "core/records/FocusSession.h"
#include "core/stats/StreakCalculator.h"
#include "core/time/Calendar.h"
#include "core/time/Clock.h"

#include <QList>
#include <QObject>

#include <optional>

namespace pendril {

class AppSettings;

// Today's figures from the history and the settings: the streak, today's focus minutes and
// today's focus score. Computed on every read, never cached; each is announced when one of its
// inputs changes: the settings it reads here, the history and the day through announce().
class TodayFigures : public QObject {
    Q_OBJECT

public:
    // The history and the settings must outlive the figures.
    TodayFigures(const QList<FocusSession>& history, const AppSettings& settings, Clock clock,
                 Calendar calendar, QObject* parent = nullptr);

    StreakResult streak() const;
    qint64 todayMinutes() const;
    // None while the focus guard is off or nothing counts as distracting.
    std::optional<double> todayFocusScore() const;

    // Says that every figure may have changed: the history changed, or a new day began.
    void announce();

signals:
    void streakChanged();
    void todayMinutesChanged();
    void todayFocusScoreChanged();

private:
    const QList<FocusSession>& m_history;
    const AppSettings& m_settings;
    Clock m_clock;
    Calendar m_calendar;
};

} // namespace pendril
