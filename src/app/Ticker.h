#pragma once

#include "app/ClockDemand.h"
#include "core/time/Calendar.h"
#include "core/time/Clock.h"
#include "platform/SystemEvents.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace pendril {

class AppSettings;
class TimerEngine;

// Brings the timer and the day up to the clock: while a phase runs it wakes for the next change
// of the clock that a view shows and at the phase's end, and it wakes at the end of the
// statistics' day, so that nothing wakes the program without a reason. A wake of the machine
// catches up at once.
class Ticker : public QObject {
    Q_OBJECT

public:
    // How far past a change that shows the ticker fires, so the clock has surely moved.
    static constexpr int tickLateMs = 5;
    // The longest wait for the day's end before the clock is looked at again (a day and an hour,
    // for a day that a change of clocks makes longer).
    static constexpr qint64 maxDayWaitMs = 25LL * 3600 * 1000;

    // Everything given must outlive the ticker. `systemEvents` may be null: then nothing
    // reports the machine's wake.
    Ticker(TimerEngine& engine, const AppSettings& settings, Clock clock, Calendar calendar,
           SystemEvents* systemEvents, QObject* parent = nullptr);

    // Brings the timer and the day's figures up to the clock, then waits for the next change.
    void tick();
    // What the views on screen need of the running clock.
    ClockDemand& clockDemand() { return m_clockDemand; }

signals:
    // A new statistics day began: the day's figures changed.
    void dayBegan();
    // The machine woke, and the timer and the day have caught up.
    void woke();

private:
    void scheduleTick();
    void checkDay();
    void awaitNextDay();
    QDateTime nextDayStart() const;

    TimerEngine& m_engine;
    const AppSettings& m_settings;
    Clock m_clock;
    Calendar m_calendar;
    // Children, so that tests see which of them run.
    QTimer m_ticker{this};
    ClockDemand m_clockDemand;
    QTimer m_dayChange{this};
    // When the statistics' day next changes.
    QDateTime m_nextDayStart;
};

} // namespace pendril
