#include "Ticker.h"

#include "core/time/DayKey.h"
#include "core/timer/TimerEngine.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <cmath>

namespace pendril {

Ticker::Ticker(TimerEngine& engine, const AppSettings& settings, Clock clock, Calendar calendar,
               SystemEvents* systemEvents, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_settings(settings)
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
    // Nothing wakes the program without a reason: the ticker runs only while a phase runs, and
    // the day's figures wait for the day's end instead of looking at the clock each second.
    m_ticker.setSingleShot(true);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &Ticker::tick);
    connect(&m_engine, &TimerEngine::statusChanged, this, &Ticker::scheduleTick);
    m_dayChange.setSingleShot(true);
    connect(&m_dayChange, &QTimer::timeout, this, &Ticker::checkDay);
    // What shows changed (the popover opened, the tray's clock came): catch up at once, then wake
    // as the new demand says.
    connect(&m_clockDemand, &ClockDemand::changed, this, [this] {
        if (m_engine.isRunning()) {
            tick();
        }
    });
    scheduleTick();

    if (systemEvents) {
        // A phase that ended during sleep completes at once, the day's figures follow a day that
        // began meanwhile, and notifications that fell due show.
        connect(systemEvents, &SystemEvents::didWake, this, [this] {
            m_engine.tick();
            // The timers counted no time asleep: both wait anew from the clock.
            checkDay();
            scheduleTick();
            emit woke();
        });
    }

    connect(&m_settings, &AppSettings::dayStartHourChanged, this, [this] {
        m_nextDayStart = nextDayStart();
        awaitNextDay();
    });
    m_nextDayStart = nextDayStart();
    awaitNextDay();
}

QDateTime Ticker::nextDayStart() const
{
    const int hour = static_cast<int>(m_settings.dayStartHour());
    return DayKey(m_clock(), hour, m_calendar).adding(1).start(hour, m_calendar);
}

void Ticker::scheduleTick()
{
    const auto* running = std::get_if<TimerEngine::Running>(&m_engine.status());
    if (running == nullptr) {
        m_ticker.stop();
        return;
    }
    const qint64 left = m_clock().msecsTo(running->end);
    const auto duration = qint64(std::llround(m_engine.currentDuration() * 1000));
    m_ticker.start(static_cast<int>(m_clockDemand.msToNextChange(left, duration) + tickLateMs));
}

void Ticker::tick()
{
    m_engine.tick();
    // The day's values change when a new day begins, not with the seconds.
    if (m_clock() >= m_nextDayStart) {
        checkDay();
    }
    scheduleTick();
}

void Ticker::checkDay()
{
    if (m_clock() >= m_nextDayStart) {
        m_nextDayStart = nextDayStart();
        emit dayBegan();
    }
    awaitNextDay();
}

void Ticker::awaitNextDay()
{
    // The timer counts time awake and the wall clock may be set, so it is only a prompt to look
    // at the clock again: a wake checks too, and an early prompt waits anew.
    const qint64 left = m_clock().msecsTo(m_nextDayStart);
    m_dayChange.start(static_cast<int>(std::clamp<qint64>(left, 0, maxDayWaitMs)));
}

} // namespace pendril
