/*
 * Checks TimerScheduler against a real event loop: schedule takes a wait in seconds (0.2 is
 * checked against 200 elapsed ms), a QObject context and a task, and returns an id that cancel
 * takes. Tasks run once, from the event loop, and never when cancelled or when their context is
 * destroyed first.
 */
#include "platform/linux/work/TimerScheduler.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>

using namespace pendril;
using namespace pendril::test;

namespace {

TEST(TimerScheduler, RunsOnceAfterTheWaitAndNeverInsideTheCall)
{
    TimerScheduler scheduler;
    QObject context;
    int runs = 0;
    QElapsedTimer clock;
    clock.start();
    scheduler.schedule(0.2, &context, [&runs] { ++runs; });
    // Even a zero wait does not run inside schedule: runs is still 0 just below.
    scheduler.schedule(0, &context, [&runs] { runs += 10; });
    EXPECT_EQ(runs, 0);

    // 11 can only come from each task running once, 10 plus 1.
    ASSERT_TRUE(waitUntil([&runs] { return runs == 11; }));
    EXPECT_GE(clock.elapsed(), 200);
    runEventLoop(50);
    EXPECT_EQ(runs, 11);
}

TEST(TimerScheduler, CancelledTasksAndTasksOfDestroyedContextsDoNotRun)
{
    TimerScheduler scheduler;
    QObject context;
    auto shortLived = std::make_unique<QObject>();
    QStringList ran;
    const auto cancelled = scheduler.schedule(0.05, &context, [&ran] { ran << "cancelled"; });
    scheduler.schedule(0.05, shortLived.get(), [&ran] { ran << "orphan"; });
    scheduler.schedule(0.1, &context, [&ran] { ran << "kept"; });
    EXPECT_NE(cancelled, 0u);
    scheduler.cancel(cancelled);
    // Cancelling the same id twice, or an id never handed out, must be harmless.
    scheduler.cancel(cancelled);
    scheduler.cancel(12345);
    shortLived.reset();

    ASSERT_TRUE(waitUntil([&ran] { return !ran.isEmpty(); }));
    runEventLoop(100);
    EXPECT_EQ(ran, QStringList{"kept"});
}

} // namespace
