/*
 * Runs the engine as a state machine over Idle, Running and Paused. Each control checks the state,
 * reads the injected clock once, changes state through setters that emit only on a real change,
 * and reports through send. A running phase keeps only its end date, so the time left is
 * recomputed from the last clock reading; pausing turns it into stored seconds and resuming into a
 * new end. tick completes a phase whose end has passed, and both complete and skip go through
 * advance, which picks the next phase and may start it.
 */
#include "core/timer/TimerEngine.h"

#include <QUuid>

#include <cmath>
#include <limits>

namespace pendril {

namespace {

// Whole milliseconds of a phase length, within [0, maxPhaseSeconds] so the sum with a date
// cannot overflow; not a number counts as nothing.
qint64 phaseMSecs(double seconds)
{
    // NaN fails every comparison, so it needs its own test before the negative check.
    if (std::isnan(seconds) || seconds < 0) {
        return 0;
    }
    // The cap keeps the product small: 1e9 seconds give 1e12 milliseconds, far inside qint64.
    return qRound64(std::min(seconds, TimerEngine::maxPhaseSeconds) * 1000.0);
}

// Seconds from `now` to `end`, 0 once the end has passed.
double secondsLeft(const QDateTime& now, const QDateTime& end)
{
    return std::max(0.0, double(now.msecsTo(end)) / 1000.0);
}

} // namespace

TimerEngine::TimerEngine(ConfigProvider config, Clock clock, QObject* parent)
    : QObject(parent)
    , m_now(clock())
    , m_clock(std::move(clock))
    , m_config(std::move(config))
{
}

double TimerEngine::currentDuration() const
{
    // The planned length is fixed at start, so a settings change during a phase neither stretches
    // nor shrinks it.
    return m_plannedDuration ? *m_plannedDuration : config().duration(m_phase);
}

double TimerEngine::remaining() const
{
    return remaining(m_now);
}

double TimerEngine::remaining(const QDateTime& at) const
{
    if (const auto* running = std::get_if<Running>(&m_status)) {
        return secondsLeft(at, running->end);
    }
    if (const auto* paused = std::get_if<Paused>(&m_status)) {
        return paused->remaining;
    }
    // While idle this is the configured length, not the hook's result, since the hook only runs at
    // start.
    return config().duration(m_phase);
}

double TimerEngine::progress() const
{
    const double duration = currentDuration();
    if (!(duration > 0)) {
        return 0;
    }
    const double share = 1.0 - remaining() / duration;
    if (std::isnan(share) || share < 0) {
        return 0;
    }
    return std::min(share, 1.0);
}

qint64 TimerEngine::cyclePosition() const
{
    const qint64 cycle = std::max<qint64>(config().sessionsBeforeLongBreak, 1);
    // Example: with 4 sessions before a long break and 6 completed, 6 % 4 + 1 = 3. A setting of 0
    // or below counts as 1.
    return m_completedFocusSessions % cycle + 1;
}

void TimerEngine::toggle()
{
    if (isRunning()) {
        pause();
    } else if (isPaused()) {
        resume();
    } else {
        start();
    }
}

void TimerEngine::start()
{
    if (!isIdle()) {
        return;
    }
    // Read first, so the end counts from the moment of starting rather than from an older reading.
    readClock();
    double duration = config().duration(m_phase);
    if (m_adjustDuration) {
        // Called through a copy, as in send, so a hook that replaces itself is not destroyed while
        // it runs.
        const DurationHook hook = m_adjustDuration;
        duration = hook(m_phase, duration);
    }
    // The hook may return anything; the result is held to [1, maxPhaseSeconds] here.
    if (std::isnan(duration) || duration < 1) {
        duration = 1;
    }
    duration = std::min(duration, maxPhaseSeconds);
    setPlannedDuration(duration);
    m_phaseStart = m_now;
    const QDateTime end = m_now.addMSecs(phaseMSecs(duration));
    setStatus(Running{end});
    send({TimerEvent::Started{m_phase, end}});
}

void TimerEngine::pause()
{
    const auto* running = std::get_if<Running>(&m_status);
    if (running == nullptr) {
        return;
    }
    const QDateTime end = running->end;
    readClock();
    setStatus(Paused{secondsLeft(m_now, end)});
    send({TimerEvent::Paused{m_phase}});
}

void TimerEngine::resume()
{
    const auto* paused = std::get_if<Paused>(&m_status);
    if (paused == nullptr) {
        return;
    }
    const double left = paused->remaining;
    readClock();
    const QDateTime end = m_now.addMSecs(phaseMSecs(left));
    setStatus(Running{end});
    send({TimerEvent::Started{m_phase, end}});
}

void TimerEngine::reset()
{
    if (isIdle()) {
        return;
    }
    interrupt();
}

void TimerEngine::skip()
{
    // Taken before interrupt makes the engine idle: only a phase that was running lets the next
    // one start on its own.
    const bool wasRunning = isRunning();
    if (!isIdle()) {
        interrupt();
    }
    // A skipped focus phase is not counted, but the break after it is still chosen as if it had
    // been.
    advance(false, wasRunning);
}

void TimerEngine::select(Phase phase)
{
    if (!isIdle() || phase == m_phase) {
        return;
    }
    setPhase(phase);
    send({TimerEvent::PhaseChanged{phase}});
}

void TimerEngine::tick()
{
    const auto* running = std::get_if<Running>(&m_status);
    if (running == nullptr) {
        return;
    }
    const QDateTime end = running->end;
    readClock();
    // complete gets the stored end rather than now, so a late tick still records the session as
    // ending on time.
    if (m_now >= end) {
        complete(end);
    }
}

void TimerEngine::readClock()
{
    const QDateTime now = m_clock();
    if (now != m_now) {
        m_now = now;
        emit nowChanged();
    }
}

void TimerEngine::setPhase(Phase phase)
{
    if (phase != m_phase) {
        m_phase = phase;
        emit phaseChanged();
    }
}

void TimerEngine::setStatus(Status status)
{
    if (status != m_status) {
        m_status = std::move(status);
        emit statusChanged();
    }
}

void TimerEngine::setPlannedDuration(std::optional<double> duration)
{
    if (duration != m_plannedDuration) {
        m_plannedDuration = duration;
        emit plannedDurationChanged();
    }
}

void TimerEngine::send(TimerEvent event) const
{
    // A copy, so a hook that replaces itself does not destroy the closure that is running.
    const EventHook hook = m_onEvent;
    if (hook) {
        hook(event);
    }
}

std::optional<FocusSession> TimerEngine::partialSession() const
{
    const double planned = currentDuration();
    // Paused time does not count, since the stored seconds left do not change while paused.
    const double elapsed = planned - remaining();
    if (std::isnan(elapsed) || elapsed < 1 || !m_phaseStart) {
        return std::nullopt;
    }
    return FocusSession{.id = QUuid::createUuid(),
                        .start = *m_phaseStart,
                        .end = m_now,
                        .plannedSeconds = planned,
                        .actualSeconds = elapsed,
                        .apps = std::nullopt,
                        .taskID = std::nullopt,
                        .phase = m_phase,
                        .completed = false};
}

void TimerEngine::clearActive()
{
    setStatus(Idle{});
    setPlannedDuration(std::nullopt);
    m_phaseStart.reset();
}

void TimerEngine::interrupt()
{
    readClock();
    // Built before clearActive, which drops the phase start and planned length the session needs.
    std::optional<FocusSession> session = partialSession();
    clearActive();
    send({TimerEvent::Interrupted{std::move(session)}});
}

void TimerEngine::complete(const QDateTime& end)
{
    // A completed phase records its planned length as its actual one, from its start to its
    // scheduled end.
    const double planned = currentDuration();
    FocusSession session{.id = QUuid::createUuid(),
                         .start = m_phaseStart.value_or(end),
                         .end = end,
                         .plannedSeconds = planned,
                         .actualSeconds = planned,
                         .apps = std::nullopt,
                         .taskID = std::nullopt,
                         .phase = m_phase,
                         .completed = true};
    clearActive();
    send({TimerEvent::Finished{std::move(session)}});
    // Runs after Finished is sent, so the owner sees the finish before the PhaseChanged of the
    // next phase.
    advance(true, true);
}

void TimerEngine::advance(bool countingCompletion, bool allowAutoStart)
{
    // One reading decides both the long break and the auto-start, whatever the hooks change.
    const TimerConfig config = m_config();
    // After any break, the next phase is focus.
    Phase next = Phase::focus;
    if (m_phase == Phase::focus) {
        const qint64 count = m_completedFocusSessions;
        // Saturates at the qint64 maximum instead of overflowing.
        const qint64 n = count < std::numeric_limits<qint64>::max() ? count + 1 : count;
        if (countingCompletion) {
            // Announced even when saturated: a finished focus phase always notifies.
            m_completedFocusSessions = n;
            emit completedFocusSessionsChanged();
        }
        const qint64 cycle = std::max<qint64>(config.sessionsBeforeLongBreak, 1);
        // Example: with a cycle of 4, the 4th, 8th, 12th focus phase is followed by a long break,
        // every other one by a short break.
        next = n % cycle == 0 ? Phase::longBreak : Phase::shortBreak;
    }
    setPhase(next);
    send({TimerEvent::PhaseChanged{next}});
    const bool autoStart = isBreak(next) ? config.autoStartBreaks : config.autoStartFocus;
    if (allowAutoStart && autoStart) {
        start();
    }
}

} // namespace pendril
