// When the model wakes: the ticker only while a phase runs, the day's figures at the day's
// end, and a catch-up after the machine wakes.

#include "AppModelHarness.h"
#include "support/EventLoop.h"
#include "support/FakeSystemEvents.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace pendril;
using test::ModelHarness;

namespace {

// The model's timers that are running, by interval.
QList<int> runningTimers(const AppModel& model)
{
    QList<int> intervals;
    for (const QTimer* timer : model.findChildren<QTimer*>()) {
        if (timer->isActive()) {
            intervals << timer->interval();
        }
    }
    std::sort(intervals.begin(), intervals.end());
    return intervals;
}

// Whether a timer runs that fires within `milliseconds`.
bool wakesWithin(const AppModel& model, int milliseconds)
{
    const QList<int> running = runningTimers(model);
    return std::any_of(running.cbegin(), running.cend(),
                       [&](int interval) { return interval <= milliseconds; });
}

// A model whose day starts at midnight, with the machine's sleep and wake moved by hand.
struct TickerFixture {
    ModelHarness h;
    std::shared_ptr<test::FakeSystemEvents> events = std::make_shared<test::FakeSystemEvents>();
    AppModel* model = nullptr;

    explicit TickerFixture(const QDateTime& now)
    {
        h.now = now;
        h.defaults->setValue(QStringLiteral("dayStartHour"), qint64(0));
        AppEnvironment env = h.environment();
        env.systemEvents = events;
        h.model = std::make_unique<AppModel>(std::move(env));
        model = h.model.get();
    }
    TimerEngine& engine() { return model->engine(); }
    QDateTime end() const { return std::get<TimerEngine::Running>(model->engine().status()).end; }
};

// Functions, not constants: the zone is set when the tests start.
QDateTime morning()
{
    return test::localMoment(QDate(2026, 3, 14), QTime(10, 0));
}
QDateTime midnight()
{
    return test::localMoment(QDate(2026, 3, 15), QTime(0, 0));
}

} // namespace

TEST(Ticker, NothingWakesEachSecondUnlessAPhaseRuns)
{
    TickerFixture f(morning());
    // Idle: one timer, for the day's end.
    EXPECT_EQ(runningTimers(*f.model), QList<int>{int(morning().msecsTo(midnight()))});

    const struct {
        const char* step;
        std::function<void(TimerEngine&)> act;
        bool ticks;
    } steps[] = {
        {"start", [](TimerEngine& e) { e.toggle(); }, true},
        {"pause", [](TimerEngine& e) { e.toggle(); }, false},
        {"resume", [](TimerEngine& e) { e.toggle(); }, true},
        {"reset", [](TimerEngine& e) { e.reset(); }, false},
        {"a break",
         [](TimerEngine& e) {
             e.select(Phase::shortBreak);
             e.toggle();
         },
         true},
        {"skip to an idle focus phase", [](TimerEngine& e) { e.skip(); }, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act(f.engine());
        EXPECT_EQ(wakesWithin(*f.model, 1'000 + Ticker::tickLateMs), s.ticks)
            << runningTimers(*f.model).size();
        EXPECT_TRUE(wakesWithin(*f.model, int(morning().msecsTo(midnight()))))
            << "the day's end is still awaited";
        EXPECT_EQ(runningTimers(*f.model).size(), s.ticks ? 2 : 1);
    }
}

TEST(Ticker, TicksJustAfterEachShownSecondAndCompletesThePhaseOnTime)
{
    TickerFixture f(morning());
    f.engine().toggle();
    const QDateTime end = f.end();
    EXPECT_TRUE(wakesWithin(*f.model, 1'000 + Ticker::tickLateMs));

    // A third of a second in, the shown second changes in two thirds of one.
    f.h.now = morning().addMSecs(300);
    f.model->tick();
    EXPECT_EQ(runningTimers(*f.model).constFirst(), 700 + Ticker::tickLateMs);

    // Shortly before the end the next tick is the end itself, and it completes the phase
    // without anyone else ticking.
    f.h.now = end.addMSecs(-40);
    f.model->tick();
    EXPECT_EQ(runningTimers(*f.model).constFirst(), 40 + Ticker::tickLateMs);
    f.h.now = end;
    ASSERT_TRUE(test::waitUntil([&] { return f.model->sessions().size() == 1; }, 5'000));
    EXPECT_EQ(f.model->sessions().constFirst().end, end);
    EXPECT_EQ(f.engine().phase(), Phase::shortBreak);
}

TEST(Ticker, TheDaysFiguresChangeWhenTheDayBegins)
{
    TickerFixture f(midnight().addMSecs(-30));
    test::Emissions streak(f.model, &AppModel::streakChanged);
    test::Emissions minutes(f.model, &AppModel::todayMinutesChanged);
    EXPECT_EQ(runningTimers(*f.model), QList<int>{30});

    // The prompt that comes early (the clock was set back) looks again and waits anew.
    f.h.now = midnight().addMSecs(-20);
    test::runEventLoop(60);
    EXPECT_EQ(streak.size(), 0);
    EXPECT_EQ(runningTimers(*f.model), QList<int>{20});

    f.h.now = midnight();
    ASSERT_TRUE(test::waitUntil([&] { return streak.size() == 1; }, 5'000));
    EXPECT_EQ(minutes.size(), 1);
    EXPECT_EQ(runningTimers(*f.model), QList<int>{24 * 3600 * 1000});
}

TEST(Ticker, AWakeCatchesUpThePhaseAndTheDay)
{
    TickerFixture f(midnight().addSecs(-600));
    f.engine().toggle();
    const QDateTime end = f.end();

    // Asleep across the phase's end and midnight: the timers counted none of it.
    f.events->setAsleep(true);
    f.h.now = end.addSecs(3'600);
    test::Emissions minutes(f.model, &AppModel::todayMinutesChanged);
    f.events->setAsleep(false);
    ASSERT_EQ(f.model->sessions().size(), 1);
    EXPECT_EQ(f.model->sessions().constFirst().end, end);
    EXPECT_GE(minutes.size(), 1);
    // The new day's end is what is awaited now.
    EXPECT_TRUE(runningTimers(*f.model).contains(int(f.h.now.msecsTo(midnight().addDays(1)))))
        << runningTimers(*f.model).size();
}

TEST(Ticker, WakesOnlyForTheChangesThatShow)
{
    TickerFixture f(morning());
    ClockDemand& demand = f.model->clockDemand();
    demand.setDialSteps(120);
    f.engine().toggle();
    // A 25-minute focus phase with the dial alone: the first step comes after 6.25 s.
    EXPECT_EQ(runningTimers(*f.model).constFirst(), 6'251 + Ticker::tickLateMs);

    // The popover opens a second and a half in: it catches up at once and wakes each second.
    QObject popover;
    f.h.now = morning().addMSecs(1'500);
    demand.setShowsSeconds(&popover, true);
    EXPECT_EQ(f.engine().now(), f.h.now);
    EXPECT_EQ(runningTimers(*f.model).constFirst(), 500 + Ticker::tickLateMs);

    // Closed again: back to the dial's steps.
    f.h.now = morning().addMSecs(2'000);
    demand.setShowsSeconds(&popover, false);
    EXPECT_EQ(runningTimers(*f.model).constFirst(), 4'251 + Ticker::tickLateMs);

    // Nothing shows at all: the end, and only the end, completes the phase.
    demand.setDialSteps(0);
    EXPECT_EQ(runningTimers(*f.model).constFirst(), 1'498'000 + Ticker::tickLateMs);
}
