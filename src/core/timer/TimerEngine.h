#pragma once

#include "core/records/Phase.h"
#include "core/records/TimerConfig.h"
#include "core/time/Clock.h"
#include "core/timer/TimerEvent.h"

#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>
#include <variant>

namespace pendril {

// Runs the focus cycle (focus, short break, a long break after every so many focus phases) and
// reports each step through onEvent. It owns no timer: the owner calls tick() from outside, and
// every reading of the time goes through the injected clock.
class TimerEngine : public QObject {
    Q_OBJECT

public:
    // Where the current phase stands: not started, running until `end`, or paused with
    // `remaining` seconds left. Equal when the case and its payload are.
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct Running {
        QDateTime end;
        friend bool operator==(const Running&, const Running&) = default;
    };
    struct Paused {
        double remaining = 0;
        friend bool operator==(const Paused&, const Paused&) = default;
    };
    using Status = std::variant<Idle, Running, Paused>;

    using ConfigProvider = std::function<TimerConfig()>;
    using EventHook = std::function<void(const TimerEvent&)>;
    using DurationHook = std::function<double(Phase, double)>;

    // No phase is ever longer than this (about 31 years), so its end is always a valid date.
    static constexpr double maxPhaseSeconds = 1e9;

    // Reads the clock once, for now(). The provider is asked anew whenever the configuration
    // matters, so the engine always follows the current settings.
    explicit TimerEngine(ConfigProvider config, Clock clock = systemClock(),
                         QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    const Status& status() const { return m_status; }
    // Focus phases that ran to their end since the engine was made; stops at the qint64 maximum.
    qint64 completedFocusSessions() const { return m_completedFocusSessions; }
    // The clock's value at the last operation that read it; everything derived uses this.
    const QDateTime& now() const { return m_now; }

    // The hooks run synchronously inside the engine's operations and must not call its
    // controls. The engine keeps them for its whole life, so a hook that refers back to the
    // owner must hold it weakly (a QPointer) or be cleared before the owner goes away.
    void setOnEvent(EventHook hook) { m_onEvent = std::move(hook); }
    const EventHook& onEvent() const { return m_onEvent; }
    // Asked for the length (seconds) of every phase that starts from idle, never on resume; a
    // result below one second, or not a number, gives one second.
    void setAdjustDuration(DurationHook hook) { m_adjustDuration = std::move(hook); }
    const DurationHook& adjustDuration() const { return m_adjustDuration; }

    TimerConfig config() const { return m_config(); }
    bool isIdle() const { return std::holds_alternative<Idle>(m_status); }
    bool isRunning() const { return std::holds_alternative<Running>(m_status); }
    bool isPaused() const { return std::holds_alternative<Paused>(m_status); }
    // The current phase's fixed length, or the configured one while idle.
    double currentDuration() const;
    double remaining() const;
    // The seconds left as of `at` rather than the last reading of the clock: for a reader between
    // two ticks. Reads nothing else and changes nothing, so a phase past its end stays until
    // the next tick completes it.
    double remaining(const QDateTime& at) const;
    // The share of the phase that has run, in [0, 1].
    double progress() const;
    // The place (from 1) of the current or next focus phase in the long-break cycle.
    qint64 cyclePosition() const;

    void toggle();
    void start();
    void pause();
    void resume();
    void reset();
    void skip();
    void select(Phase phase);
    void tick();

signals:
    void phaseChanged();
    void statusChanged();
    void completedFocusSessionsChanged();
    void nowChanged();
    void plannedDurationChanged();

private:
    friend struct TimerEngineTestPeer;

    void readClock();
    void setPhase(Phase phase);
    void setStatus(Status status);
    void setPlannedDuration(std::optional<double> duration);
    void send(TimerEvent event) const;

    std::optional<FocusSession> partialSession() const;
    void clearActive();
    void advance(bool countingCompletion, bool allowAutoStart);
    void complete(const QDateTime& end);
    void interrupt();

    Phase m_phase = Phase::focus;
    Status m_status = Idle{};
    qint64 m_completedFocusSessions = 0;
    QDateTime m_now;
    std::optional<double> m_plannedDuration;
    EventHook m_onEvent;
    DurationHook m_adjustDuration;
    const Clock m_clock;
    const ConfigProvider m_config;
    std::optional<QDateTime> m_phaseStart;
};

} // namespace pendril
