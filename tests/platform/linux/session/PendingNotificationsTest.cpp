/*
 * Tests a queue of notifications that are due at wall-clock instants. The queue takes a clock
 * function and a delivery function. Each scheduled request's trigger, in seconds, is turned into
 * an instant read from that clock. recheck() delivers every request that is due by the clock and
 * drops it. A timer of its own also delivers without a recheck. The harness moves the clock by
 * hand, so a jump in the clock stands for the machine sleeping.
 */
#include "platform/linux/session/PendingNotifications.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

// A fixed UTC start, so every expected due time is an exact offset from it.
const QDateTime t0 = QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC);

// Builds a request from an identifier, content whose title is set and whose other two fields are
// empty, and a trigger in seconds from now.
NotificationRequest request(const char* identifier, double seconds, const char* title = "T")
{
    return {QString::fromUtf8(identifier), {QString::fromUtf8(title), {}, {}}, seconds};
}

// Pending notifications on a settable clock, recording what they deliver.
struct Harness {
    QDateTime now = t0;
    QStringList delivered;
    // The clock reads h.now, so tests set it directly. Each delivery is recorded as
    // "identifier:title" so order and replacement show in one list.
    PendingNotifications pending{[this] { return now; },
                                 [this](const NotificationRequest& r) {
                                     delivered << r.identifier + QLatin1Char(':') + r.content.title;
                                 }};
};

} // namespace

TEST(PendingNotifications, DueAtAWallClockInstantAndDeliveredAfterAWakeEarliestFirst)
{
    Harness h;
    // Due at t0+1500, scheduled first but due last.
    h.pending.schedule(request("pendril.phase-end", 1500));
    h.pending.schedule(request("pendril.meeting", 480));
    EXPECT_EQ(h.pending.dueAt("pendril.meeting"), t0.addSecs(480));

    // At t0+479 the meeting is one second short of its t0+480, so nothing is delivered.
    h.now = t0.addSecs(479);
    h.pending.recheck();
    EXPECT_TRUE(h.delivered.isEmpty());

    // The machine slept through both instants; the wake finds both due.
    h.now = t0.addSecs(7200);
    h.pending.recheck();
    // At t0+7200 both are overdue. They come in due order, meeting (480) before phase-end (1500),
    // not in the order they were scheduled.
    EXPECT_EQ(h.delivered, QStringList({"pendril.meeting:T", "pendril.phase-end:T"}));
    EXPECT_FALSE(h.pending.contains("pendril.phase-end"));

    // Delivered requests are gone, so a second recheck finds nothing.
    h.pending.recheck();
    EXPECT_EQ(h.delivered.size(), 2) << "delivered once";
}

TEST(PendingNotifications, AnIdentifierNamesOneRequestAndCancellingDropsIt)
{
    Harness h;
    h.pending.schedule(request("pendril.phase-end", 60, "first"));
    // The same identifier replaces the earlier request, so only "second" is delivered.
    h.pending.schedule(request("pendril.phase-end", 120, "second"));
    h.pending.schedule(request("pendril.meeting", 30));
    h.pending.cancel("pendril.meeting");
    // Cancelling an identifier that was never scheduled has no effect.
    h.pending.cancel("unknown");

    h.now = t0.addSecs(600);
    h.pending.recheck();
    EXPECT_EQ(h.delivered, QStringList({"pendril.phase-end:second"}));
}

TEST(PendingNotifications, OddTriggersAreDueAtOnce)
{
    Harness h;
    h.pending.schedule(request("a", 0));
    h.pending.schedule(request("b", -5));
    h.pending.schedule(request("c", std::numeric_limits<double>::quiet_NaN()));
    // An infinite trigger must still give a valid, far-off instant rather than one that wrapped
    // around.
    h.pending.schedule(request("d", std::numeric_limits<double>::infinity()));
    EXPECT_EQ(h.pending.dueAt("a"), t0);
    EXPECT_EQ(h.pending.dueAt("b"), t0);
    EXPECT_EQ(h.pending.dueAt("c"), t0);
    EXPECT_GT(h.pending.dueAt("d"), t0.addYears(9)) << "far away, not overflowed";
}

TEST(PendingNotifications, TheTimerDeliversWithoutARecheck)
{
    Harness h;
    // A 0.05 s trigger fires the timer soon. The clock is already past the due time when it fires,
    // so it delivers on its own.
    h.pending.schedule(request("pendril.phase-end", 0.05));
    h.now = t0.addSecs(1);
    EXPECT_TRUE(test::waitUntil([&] { return !h.delivered.isEmpty(); }));
    EXPECT_EQ(h.delivered, QStringList({"pendril.phase-end:T"}));
}
