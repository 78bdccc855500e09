/*
 * Drives TimerEngine through its phase cycle on a settable clock and configuration and checks
 * three things: the events it sends, the state visible as each arrives, and its change signals.
 * Harness builds the engine with a configuration lambda and a clock lambda that counts reads.
 * Inside the event hook it records each event with the phase, status, count, now, planned duration
 * and phase start. It also counts each notify signal by name. TimerEngineTestPeer reads two fields
 * the engine keeps private and presets the completed count. Each test sets the clock, calls
 * controls, then compares event texts and recorded states.
 */
#include "core/timer/TimerEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace pendril {

// Reaches the engine's private fields the tests must see or preset.
struct TimerEngineTestPeer {
    static std::optional<double> plannedDuration(const TimerEngine& engine)
    {
        return engine.m_plannedDuration;
    }
    static std::optional<QDateTime> phaseStart(const TimerEngine& engine)
    {
        return engine.m_phaseStart;
    }
    // This lets a test start next to the count's upper limit without running that many sessions.
    static void setCompletedFocusSessions(TimerEngine& engine, qint64 count)
    {
        engine.m_completedFocusSessions = count;
    }
};

} // namespace pendril

using namespace pendril;
using Peer = TimerEngineTestPeer;

namespace {

// Every test time is measured from t0, and at(s) is t0 plus s seconds.
const QDateTime t0(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);

QDateTime at(double seconds)
{
    // Rounding to whole milliseconds makes fractional times such as 0.5 or 1499.5 land exactly.
    return t0.addMSecs(qRound64(seconds * 1000));
}

// Seconds after t0, for readable event texts.
QString offset(const QDateTime& moment)
{
    // Test offsets stay under six digits, which QString::number's default six-digit precision
    // prints exactly: 1510, not 1510.0.
    return QString::number(double(t0.msecsTo(moment)) / 1000.0);
}

std::string describe(const TimerEvent& event)
{
    QString text;
    // Each event kind maps to one text, and a kind not listed here yields an empty string.
    if (const auto* started = event.as<TimerEvent::Started>()) {
        text = "started(" + rawValue(started->phase) + ", " + offset(started->end) + ")";
    } else if (const auto* paused = event.as<TimerEvent::Paused>()) {
        text = "paused(" + rawValue(paused->phase) + ")";
    } else if (const auto* finished = event.as<TimerEvent::Finished>()) {
        text = "finished(" + rawValue(finished->session.phase) + ")";
    } else if (const auto* interrupted = event.as<TimerEvent::Interrupted>()) {
        // An Interrupted event may carry no session; this happens for a reset within the first
        // second.
        text = "interrupted(" +
               (interrupted->session ? rawValue(interrupted->session->phase) : "none") + ")";
    } else if (const auto* changed = event.as<TimerEvent::PhaseChanged>()) {
        text = "phaseChanged(" + rawValue(changed->phase) + ")";
    }
    return text.toStdString();
}

// The engine's observable state when an event arrived.
struct Seen {
    TimerEvent event;
    Phase phase;
    TimerEngine::Status status;
    qint64 count;
    QDateTime now;
    std::optional<double> planned;
    std::optional<QDateTime> phaseStart;
};

// An engine on a settable clock and configuration that records every event with the state at
// that moment, every question to the duration hook, and every change signal.
struct Harness {
    QDateTime clockTime = t0;
    // This counts calls to the clock lambda, so a test can show that a control never read the
    // time.
    int clockReads = 0;
    // This gives 1500 s of focus, 300 s short and 900 s long breaks, and a long break after every
    // fourth focus, with both auto-starts off.
    TimerConfig config{25, 5, 15, 4, false, false};
    std::vector<Seen> seen;
    std::map<std::string, int> notified;
    // Both lambdas capture this, so changes to config or clockTime take effect at the engine's
    // next read. The engine is declared after clockTime and clockReads because its construction
    // already reads the clock once.
    TimerEngine engine{[this] { return config; },
                       [this] {
                           ++clockReads;
                           return clockTime;
                       }};

    Harness()
    {
        // The state is read inside the hook, so each Seen shows the engine as it was when that
        // event fired, not after the whole control returned.
        engine.setOnEvent([this](const TimerEvent& event) {
            seen.push_back({event, engine.phase(), engine.status(), engine.completedFocusSessions(),
                            engine.now(), Peer::plannedDuration(engine), Peer::phaseStart(engine)});
        });
        // There is one counting slot per signal name. A map entry exists only for a signal that
        // fired, so an empty map means nothing notified.
        const auto count = [this](const char* name) { return [this, name] { ++notified[name]; }; };
        QObject::connect(&engine, &TimerEngine::phaseChanged, count("phase"));
        QObject::connect(&engine, &TimerEngine::statusChanged, count("status"));
        QObject::connect(&engine, &TimerEngine::completedFocusSessionsChanged, count("count"));
        QObject::connect(&engine, &TimerEngine::nowChanged, count("now"));
        QObject::connect(&engine, &TimerEngine::plannedDurationChanged, count("planned"));
    }

    void setTime(double seconds) { clockTime = at(seconds); }

    std::vector<std::string> events() const
    {
        std::vector<std::string> texts;
        for (const Seen& s : seen) {
            texts.push_back(describe(s.event));
        }
        return texts;
    }

    // Events and notified from here on.
    void forget()
    {
        // Only the records are dropped; the clock time and the read count are kept.
        seen.clear();
        notified.clear();
    }

    // Ticks at the running phase's end.
    void tickAtEnd()
    {
        // std::get throws if the engine is not running, which fails the test at once.
        clockTime = std::get<TimerEngine::Running>(engine.status()).end;
        engine.tick();
    }
};

// The state at an event after the phase was abandoned or finished: idle, nothing planned, the
// phase and the count as given.
void expectCleared(const Seen& s, Phase phase, qint64 count)
{
    EXPECT_EQ(s.status, TimerEngine::Status(TimerEngine::Idle{}));
    EXPECT_EQ(s.phase, phase);
    EXPECT_EQ(s.count, count);
    EXPECT_FALSE(s.planned);
    EXPECT_FALSE(s.phaseStart);
}

using Events = std::vector<std::string>;

} // namespace

TEST(TimerEngine, NewEngineIsIdleOnFocusAndIgnoresControlsThatDoNotApply)
{
    Harness h;
    EXPECT_TRUE(h.engine.isIdle());
    EXPECT_EQ(h.engine.phase(), Phase::focus);
    EXPECT_EQ(h.engine.completedFocusSessions(), 0);
    EXPECT_EQ(h.engine.now(), t0);
    EXPECT_EQ(h.engine.remaining(), 1500);
    EXPECT_EQ(h.engine.currentDuration(), 1500);
    EXPECT_EQ(h.engine.progress(), 0);
    EXPECT_EQ(h.engine.cyclePosition(), 1);
    // Construction read the clock once to set now.
    EXPECT_EQ(h.clockReads, 1);

    // While idle these read no clock, send nothing and change nothing.
    h.setTime(60);
    h.engine.pause();
    h.engine.resume();
    h.engine.reset();
    h.engine.tick();
    h.engine.select(Phase::focus);
    EXPECT_EQ(h.clockReads, 1);
    EXPECT_EQ(h.engine.now(), t0);
    EXPECT_TRUE(h.seen.empty());
    EXPECT_TRUE(h.notified.empty());
}

TEST(TimerEngine, StartFixesTheLengthAndEndAndTicksMoveOnlyTheTime)
{
    Harness h;
    h.setTime(10);
    // Toggle from idle starts the phase: 10 + 1500 ends it at 1510.
    h.engine.toggle();
    EXPECT_EQ(h.events(), (Events{"started(focus, 1510)"}));
    const Seen& s = h.seen.at(0);
    EXPECT_EQ(s.status, TimerEngine::Status(TimerEngine::Running{at(1510)}));
    EXPECT_EQ(s.now, at(10));
    EXPECT_EQ(s.planned, 1500);
    EXPECT_EQ(s.phaseStart, at(10));
    // The phase did not change, so no phase signal fires; status, planned and now each notify
    // once.
    EXPECT_EQ(h.notified, (std::map<std::string, int>{{"now", 1}, {"planned", 1}, {"status", 1}}));

    h.forget();
    h.setTime(20);
    h.engine.start(); // already running
    EXPECT_TRUE(h.seen.empty());
    // now keeps its 10 s value, so the redundant start did not update it.
    EXPECT_EQ(h.engine.now(), at(10));

    h.setTime(385);
    h.engine.tick();
    EXPECT_TRUE(h.seen.empty());
    EXPECT_EQ(h.engine.now(), at(385));
    // 1510 − 385 leaves 1125 s, and progress is elapsed over planned: 375 / 1500 = 0.25.
    EXPECT_EQ(h.engine.remaining(), 1125);
    EXPECT_EQ(h.engine.progress(), 0.25);
    h.engine.tick(); // same time: nothing changes, nothing notifies
    // Only the first tick notified; the second saw the same clock time.
    EXPECT_EQ(h.notified, (std::map<std::string, int>{{"now", 1}}));
}

TEST(TimerEngine, DurationHookIsAskedAtEveryStartWithAOneSecondFloor)
{
    // A hook answer under one second, negative or NaN is raised to 1 s, and infinity is capped at
    // maxPhaseSeconds.
    const struct {
        double answer;
        double planned;
    } cases[] = {
        {600, 600},
        {0.2, 1},
        {-5, 1},
        {std::nan(""), 1},
        {std::numeric_limits<double>::infinity(), TimerEngine::maxPhaseSeconds},
    };
    for (const auto& c : cases) {
        Harness h;
        // 0.5 minutes reaches the hook as 30 s, as the check of what it was asked shows.
        h.config.shortBreakMinutes = 0.5;
        h.engine.select(Phase::shortBreak);
        // This drops the phaseChanged from select, so only start's effects are checked.
        h.forget();
        std::vector<std::pair<Phase, double>> asked;
        h.engine.setAdjustDuration([&](Phase phase, double seconds) {
            asked.emplace_back(phase, seconds);
            // The clock is read first; nothing else has changed yet.
            EXPECT_EQ(h.engine.now(), at(5));
            EXPECT_TRUE(h.engine.isIdle());
            EXPECT_FALSE(Peer::plannedDuration(h.engine));
            return c.answer;
        });
        h.setTime(5);
        h.engine.start();
        EXPECT_EQ(asked, (std::vector<std::pair<Phase, double>>{{Phase::shortBreak, 30}}));
        EXPECT_EQ(Peer::plannedDuration(h.engine), c.planned) << c.answer;
        EXPECT_EQ(h.engine.status(), TimerEngine::Status(TimerEngine::Running{at(5 + c.planned)}))
            << c.answer;
        EXPECT_EQ(h.engine.remaining(), c.planned);
    }
}

TEST(TimerEngine, PauseKeepsTheTimeLeftAndResumeRunsItAgainWithoutAskingTheHook)
{
    Harness h;
    int asked = 0;
    h.engine.setAdjustDuration([&](Phase, double seconds) {
        ++asked;
        return seconds;
    });
    h.engine.start();
    h.setTime(900);
    // Toggle while running pauses: 1500 − 900 leaves 600 s, held in Paused.
    h.engine.toggle();
    EXPECT_EQ(h.events(), (Events{"started(focus, 1500)", "paused(focus)"}));
    EXPECT_EQ(h.seen.at(1).status, TimerEngine::Status(TimerEngine::Paused{600}));
    EXPECT_EQ(h.seen.at(1).now, at(900));

    // Paused, the clock does not matter.
    h.forget();
    h.setTime(5000);
    h.engine.tick();
    h.engine.pause();
    EXPECT_TRUE(h.seen.empty());
    EXPECT_EQ(h.engine.now(), at(900));
    EXPECT_EQ(h.engine.remaining(), 600);
    // EXPECT_DOUBLE_EQ allows a few units in the last place for the floating-point 900 / 1500.
    EXPECT_DOUBLE_EQ(h.engine.progress(), 0.6);

    h.setTime(1500);
    // Resuming at 1500 with 600 s left ends at 2100. The Started event keeps the original plan and
    // phase start, and the hook is not asked again.
    h.engine.toggle();
    EXPECT_EQ(h.events(), (Events{"started(focus, 2100)"}));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(h.seen.at(0).planned, 1500);
    EXPECT_EQ(h.seen.at(0).phaseStart, t0);

    // The paused time counts in the span, not in the length.
    h.forget();
    h.setTime(2100);
    h.engine.tick();
    ASSERT_EQ(h.events(), (Events{"finished(focus)", "phaseChanged(shortBreak)"}));
    const FocusSession& session = h.seen.at(0).event.as<TimerEvent::Finished>()->session;
    EXPECT_EQ(session.start, t0);
    EXPECT_EQ(session.end, at(2100));
    EXPECT_EQ(session.plannedSeconds, 1500);
    // The session spans t0 to 2100, yet actualSeconds is 1500 because the 600 paused seconds do
    // not count.
    EXPECT_EQ(session.actualSeconds, 1500);
}

TEST(TimerEngine, FinishedThenPhaseChangedThenAutoStartedWithTheStateAtEach)
{
    Harness h;
    h.config.autoStartBreaks = true;
    std::vector<std::pair<Phase, double>> asked;
    h.engine.setAdjustDuration([&](Phase phase, double seconds) {
        asked.emplace_back(phase, seconds);
        return seconds;
    });
    h.engine.start();
    // 1499.5 is still before the end, so the tick finishes nothing.
    h.setTime(1499.5);
    h.engine.tick();
    EXPECT_EQ(h.events(), (Events{"started(focus, 1500)"}));

    // The tick comes late, as after a sleep: the session still ends at the scheduled end, and
    // the break runs its full length from the tick.
    h.forget();
    h.setTime(1520);
    // One tick sends Finished, then PhaseChanged, then Started. The break starts at 1520 and runs
    // its 300 s to 1820.
    h.engine.tick();
    ASSERT_EQ(h.events(),
              (Events{"finished(focus)", "phaseChanged(shortBreak)", "started(shortBreak, 1820)"}));

    const Seen& finished = h.seen.at(0);
    // At Finished the engine is already idle with nothing planned, but it is still on focus and
    // the count is not yet raised. The count reads 1 only from PhaseChanged on.
    expectCleared(finished, Phase::focus, 0);
    const FocusSession& session = finished.event.as<TimerEvent::Finished>()->session;
    EXPECT_FALSE(session.id.isNull());
    EXPECT_EQ(session.start, t0);
    // The end is the scheduled 1500, not the late tick at 1520.
    EXPECT_EQ(session.end, at(1500));
    EXPECT_EQ(session.phase, Phase::focus);
    EXPECT_EQ(session.plannedSeconds, 1500);
    EXPECT_EQ(session.actualSeconds, 1500);
    EXPECT_TRUE(session.completed);
    EXPECT_FALSE(session.taskID);
    EXPECT_FALSE(session.apps);

    const Seen& changed = h.seen.at(1);
    EXPECT_EQ(changed.phase, Phase::shortBreak);
    EXPECT_EQ(changed.status, TimerEngine::Status(TimerEngine::Idle{}));
    EXPECT_EQ(changed.count, 1);

    const Seen& started = h.seen.at(2);
    EXPECT_EQ(started.now, at(1520));
    EXPECT_EQ(started.phaseStart, at(1520));
    EXPECT_EQ(asked, (std::vector<std::pair<Phase, double>>{{Phase::focus, 1500},
                                                            {Phase::shortBreak, 300}}));

    // A break that ends with focus auto-start off leaves the engine idle on focus.
    h.forget();
    h.tickAtEnd();
    EXPECT_EQ(h.events(), (Events{"finished(shortBreak)", "phaseChanged(focus)"}));
    EXPECT_TRUE(h.engine.isIdle());
    EXPECT_EQ(h.engine.phase(), Phase::focus);
    EXPECT_EQ(h.engine.completedFocusSessions(), 1);
    // One focus is done, so the next focus is the second of the cycle.
    EXPECT_EQ(h.engine.cyclePosition(), 2);
}

TEST(TimerEngine, LongBreakAfterEverySoManyFocusPhases)
{
    // A value of 1, 0 or below gives a long break after every focus, and the position stays at 1.
    const struct {
        qint64 sessionsBeforeLongBreak;
        std::vector<Phase> breaks;
        std::vector<qint64> positions;
    } cases[] = {
        {4,
         {Phase::shortBreak, Phase::shortBreak, Phase::shortBreak, Phase::longBreak},
         {1, 2, 3, 4, 1}},
        {2,
         {Phase::shortBreak, Phase::longBreak, Phase::shortBreak, Phase::longBreak},
         {1, 2, 1, 2, 1}},
        {1,
         {Phase::longBreak, Phase::longBreak, Phase::longBreak, Phase::longBreak},
         {1, 1, 1, 1, 1}},
        {0,
         {Phase::longBreak, Phase::longBreak, Phase::longBreak, Phase::longBreak},
         {1, 1, 1, 1, 1}},
        {-3,
         {Phase::longBreak, Phase::longBreak, Phase::longBreak, Phase::longBreak},
         {1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        Harness h;
        h.config.sessionsBeforeLongBreak = c.sessionsBeforeLongBreak;
        h.config.autoStartBreaks = true;
        h.config.autoStartFocus = true;
        std::vector<Phase> breaks;
        std::vector<qint64> positions;
        h.engine.start();
        // Each round runs one focus and one break, both auto-started. It records the position
        // during the focus and the break that follows it.
        for (int i = 0; i < 4; ++i) {
            positions.push_back(h.engine.cyclePosition());
            h.tickAtEnd();
            breaks.push_back(h.engine.phase());
            h.tickAtEnd();
        }
        positions.push_back(h.engine.cyclePosition());
        EXPECT_EQ(breaks, c.breaks) << c.sessionsBeforeLongBreak;
        EXPECT_EQ(positions, c.positions) << c.sessionsBeforeLongBreak;
        EXPECT_EQ(h.engine.completedFocusSessions(), 4);
        EXPECT_EQ(h.engine.phase(), Phase::focus);
        EXPECT_TRUE(h.engine.isRunning());
    }
}

TEST(TimerEngine, ResetAbandonsThePhaseAndHandsOverWhatRanFromOneSecondOn)
{
    Harness h;
    h.engine.start();
    h.setTime(0.5);
    // Only 0.5 s ran, so the reset hands over no session.
    h.engine.reset();
    EXPECT_EQ(h.events(), (Events{"started(focus, 1500)", "interrupted(none)"}));

    h.forget();
    h.setTime(10);
    h.engine.start();
    h.setTime(100);
    h.engine.reset();
    ASSERT_EQ(h.events(), (Events{"started(focus, 1510)", "interrupted(focus)"}));
    const Seen& s = h.seen.at(1);
    expectCleared(s, Phase::focus, 0);
    // actualSeconds is 100 − 10 = 90. The id is taken from the event itself because the test
    // cannot know it in advance.
    EXPECT_EQ(s.event.as<TimerEvent::Interrupted>()->session,
              (FocusSession{.id = s.event.as<TimerEvent::Interrupted>()->session->id,
                            .start = at(10),
                            .end = at(100),
                            .plannedSeconds = 1500,
                            .actualSeconds = 90,
                            .apps = std::nullopt,
                            .taskID = std::nullopt,
                            .phase = Phase::focus,
                            .completed = false}));

    // Paused: only the time that ran counts, and the session ends at the reset.
    h.forget();
    // The long break lasts 900 s, so starting at 200 ends it at 1100.
    h.engine.select(Phase::longBreak);
    h.setTime(200);
    h.engine.start();
    h.setTime(320);
    h.engine.pause();
    h.setTime(1320);
    h.engine.reset();
    ASSERT_EQ(h.events(), (Events{"phaseChanged(longBreak)", "started(longBreak, 1100)",
                                  "paused(longBreak)", "interrupted(longBreak)"}));
    const FocusSession paused = *h.seen.at(3).event.as<TimerEvent::Interrupted>()->session;
    EXPECT_EQ(paused.start, at(200));
    EXPECT_EQ(paused.end, at(1320));
    // It ran from 200 to 320, 120 s. The 1000 paused seconds are excluded, though the session ends
    // at the reset, 1320.
    EXPECT_EQ(paused.actualSeconds, 120);
    EXPECT_EQ(paused.plannedSeconds, 900);
    EXPECT_EQ(h.engine.phase(), Phase::longBreak);
    EXPECT_TRUE(h.engine.isIdle());
}

TEST(TimerEngine, SkipDependsOnWhetherThePhaseWasRunningPausedOrIdle)
{
    enum class From { running, paused, idle };
    const struct {
        From from;
        Events events;
        bool runningAfter;
    } cases[] = {
        {From::running,
         {"interrupted(focus)", "phaseChanged(shortBreak)", "started(shortBreak, 360)"},
         true},
        {From::paused, {"interrupted(focus)", "phaseChanged(shortBreak)"}, false},
        {From::idle, {"phaseChanged(shortBreak)"}, false},
    };
    for (const auto& c : cases) {
        Harness h;
        h.config.autoStartBreaks = true;
        h.config.autoStartFocus = true;
        if (c.from != From::idle) {
            h.engine.start();
        }
        h.setTime(60);
        if (c.from == From::paused) {
            h.engine.pause();
        }
        h.forget();
        h.engine.skip();
        EXPECT_EQ(h.events(), c.events);
        EXPECT_EQ(h.engine.isRunning(), c.runningAfter);
        EXPECT_EQ(h.engine.phase(), Phase::shortBreak);
        EXPECT_EQ(h.engine.completedFocusSessions(), 0);
        if (c.from != From::idle) {
            // 60 s had run before the skip in both the running and the paused case.
            EXPECT_EQ(h.seen.at(0).event.as<TimerEvent::Interrupted>()->session->actualSeconds, 60);
            expectCleared(h.seen.at(0), Phase::focus, 0);
        }
    }
}

TEST(TimerEngine, SkippingTheLastFocusOfACycleGivesALongBreakWithoutCountingIt)
{
    Harness h;
    // Each round finishes a focus, then skips its idle break, so three focus phases count.
    for (int i = 0; i < 3; ++i) {
        h.engine.start();
        h.tickAtEnd();
        h.engine.skip(); // the break, while idle
    }
    EXPECT_EQ(h.engine.cyclePosition(), 4);
    h.engine.start();
    h.forget();
    h.engine.skip();
    // The fourth focus ran no time because the clock had not moved, so no session is handed over.
    // The skip still leads to the long break, while the count stays 3 and the position stays 4.
    EXPECT_EQ(h.events(), (Events{"interrupted(none)", "phaseChanged(longBreak)"}));
    EXPECT_EQ(h.engine.completedFocusSessions(), 3);
    EXPECT_EQ(h.engine.cyclePosition(), 4);

    // This skips the idle long break, back to focus.
    h.engine.skip();
    h.engine.start();
    h.tickAtEnd();
    EXPECT_EQ(h.engine.completedFocusSessions(), 4);
    // The fourth finished focus is followed by the long break.
    EXPECT_EQ(h.engine.phase(), Phase::longBreak);
}

TEST(TimerEngine, SelectChangesThePhaseOnlyWhileIdle)
{
    Harness h;
    // Selecting the current phase is no change and sends nothing.
    h.engine.select(Phase::focus);
    EXPECT_TRUE(h.seen.empty());
    h.engine.select(Phase::longBreak);
    EXPECT_EQ(h.events(), (Events{"phaseChanged(longBreak)"}));
    EXPECT_EQ(h.engine.remaining(), 900);

    h.forget();
    h.engine.start();
    h.engine.select(Phase::shortBreak);
    h.engine.pause();
    h.engine.select(Phase::shortBreak);
    // Both selects, while running and while paused, were ignored.
    EXPECT_EQ(h.events(), (Events{"started(longBreak, 900)", "paused(longBreak)"}));
    EXPECT_EQ(h.engine.phase(), Phase::longBreak);
}

TEST(TimerEngine, PausingAfterTheEndBeforeTheTickLeavesNothingAndTheNextTickFinishes)
{
    Harness h;
    h.engine.start();
    // Pausing at 1600, past the 1500 end, keeps 0 s left, and progress is 1.
    h.setTime(1600);
    h.engine.pause();
    EXPECT_EQ(h.engine.status(), TimerEngine::Status(TimerEngine::Paused{0}));
    EXPECT_EQ(h.engine.progress(), 1);
    h.setTime(2000);
    // Resuming with 0 s left sets the end to now, 2000. The tick at that same time finishes the
    // phase, and the session ends at 2000.
    h.engine.resume();
    h.engine.tick();
    EXPECT_EQ(h.events(), (Events{"started(focus, 1500)", "paused(focus)", "started(focus, 2000)",
                                  "finished(focus)", "phaseChanged(shortBreak)"}));
    EXPECT_EQ(h.seen.at(3).event.as<TimerEvent::Finished>()->session.end, at(2000));
}

TEST(TimerEngine, AClockThatGoesBackMakesTheRemainingTimeGrow)
{
    Harness h;
    h.engine.start();
    h.setTime(600);
    h.engine.tick();
    EXPECT_EQ(h.engine.remaining(), 900);
    // With the clock at −100, remaining is 1500 + 100 = 1600, while progress is held at 0 rather
    // than going negative.
    h.setTime(-100);
    h.engine.tick();
    EXPECT_EQ(h.engine.remaining(), 1600);
    EXPECT_EQ(h.engine.progress(), 0);
    EXPECT_TRUE(h.engine.isRunning());
    h.setTime(1500);
    h.engine.tick();
    // Reaching the original end at 1500 still finishes the phase.
    EXPECT_EQ(h.engine.phase(), Phase::shortBreak);
}

TEST(TimerEngine, FieldsNotifyOnlyOnRealChangeAndAFinishedFocusAlwaysCounts)
{
    Harness h;
    h.engine.select(Phase::shortBreak);
    h.engine.select(Phase::shortBreak);
    h.config.focusMinutes = 50; // the configuration is not observed through the engine
    // Two selects of the same phase notify once, and the configuration change notifies nothing.
    EXPECT_EQ(h.notified, (std::map<std::string, int>{{"phase", 1}}));

    // Start and resume at the same moment as the last clock reading: now does not change.
    h.forget();
    // The clock at 0 equals what now already holds, so none of these controls notifies now.
    h.setTime(0);
    h.engine.select(Phase::focus);
    h.engine.start();
    h.engine.pause();
    h.engine.resume();
    // Status changes three times, to running, paused and running again, while planned is set once,
    // at start.
    EXPECT_EQ(h.notified,
              (std::map<std::string, int>{{"phase", 1}, {"planned", 1}, {"status", 3}}));

    h.forget();
    h.tickAtEnd();
    // Finishing a focus changes all five fields: count, now to the end, phase to the break,
    // planned cleared and status idle.
    EXPECT_EQ(h.notified,
              (std::map<std::string, int>{
                  {"count", 1}, {"now", 1}, {"phase", 1}, {"planned", 1}, {"status", 1}}));
}

TEST(TimerEngine, CountStopsAtTheLargestValueInsteadOfOverflowing)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    Harness h;
    Peer::setCompletedFocusSessions(h.engine, max - 1);
    for (int i = 0; i < 2; ++i) {
        h.forget();
        h.engine.start();
        h.tickAtEnd();
        // max − 1 plus one reaches max, and the second round stays there.
        EXPECT_EQ(h.engine.completedFocusSessions(), max);
        EXPECT_EQ(h.notified["count"], 1);              // announced even when it can grow no more
        EXPECT_EQ(h.engine.phase(), Phase::shortBreak); // max % 4 == 3
        h.engine.skip();
    }
    // Here the engine is idle on focus. The skip picks the break from the capped count, and it is
    // still a short break.
    h.engine.skip(); // a focus skipped at the limit
    EXPECT_EQ(h.engine.phase(), Phase::shortBreak);
    EXPECT_EQ(h.engine.completedFocusSessions(), max);
    EXPECT_EQ(h.engine.cyclePosition(), 4);
}

TEST(TimerEngine, OneConfigurationReadingDecidesTheBreakAndItsAutoStart)
{
    Harness h;
    h.config.autoStartBreaks = true;
    // This hook replaces the recorder and turns autoStartBreaks off on PhaseChanged. The break
    // still starts, so the engine had read the configuration before sending PhaseChanged.
    h.engine.setOnEvent([&h](const TimerEvent& event) {
        h.seen.push_back({event, h.engine.phase(), h.engine.status(), 0, {}, {}, {}});
        if (event.as<TimerEvent::PhaseChanged>()) {
            h.config.autoStartBreaks = false;
        }
    });
    h.engine.start();
    h.tickAtEnd();
    EXPECT_EQ(h.events(), (Events{"started(focus, 1500)", "finished(focus)",
                                  "phaseChanged(shortBreak)", "started(shortBreak, 1800)"}));
}

TEST(TimerEngine, AnEventHookMayReplaceItselfWhileItRuns)
{
    Harness h;
    int later = 0;
    const std::string owned(4096, 'x');
    // The hook replaces itself while running. Its captured string must stay readable until it
    // returns, which the size read after the swap shows.
    h.engine.setOnEvent([&h, &later, owned](const TimerEvent&) {
        h.engine.setOnEvent([&later](const TimerEvent&) { ++later; });
        later += int(owned.size()); // the closure's own state, read after replacing it
    });
    h.engine.start();
    h.engine.pause();
    // 4096 comes from the first hook at start, and 1 from its replacement at pause.
    EXPECT_EQ(later, 4097);
}
