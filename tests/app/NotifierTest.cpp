/*
 * Tests Notifier against a fake notification centre that records each call as a string and keeps
 * each added request. The harness fixes the notifier's clock at t0, so every trigger interval is
 * an exact number of seconds from that moment. The tests cover a notifier without a centre, the
 * one-time setup on first use, the texts and triggers of phase-end, meeting and drift
 * notifications, withdrawals, and how a chosen button reaches onAction only later on the event
 * loop.
 */
#include "app/Notifier.h"

#include "core/base/Log.h"
#include "support/FakeNotificationCenter.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

using namespace pendril;

namespace {

// The moment every trigger below is measured from; a UTC time keeps it the same on any machine.
const QDateTime t0 = QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC);

// A notifier on a recording centre, at a fixed moment.
struct Harness {
    QDateTime now = t0;
    test::FakeNotificationCenter* center = nullptr;
    std::unique_ptr<Notifier> notifier;

    Harness()
    {
        auto fake = std::make_unique<test::FakeNotificationCenter>();
        center = fake.get();
        // The clock reads the harness's now on each call, so changing now moves the notifier's
        // time.
        notifier = std::make_unique<Notifier>(std::move(fake), [this] { return now; });
    }

    // The request added most recently; only valid once something has been added.
    const NotificationRequest& last() const { return center->added.constLast(); }
};

} // namespace

TEST(Notifier, WithoutACentreEveryOperationDoesNothing)
{
    Log::Capture log;
    // A null centre: every call below must return without effect.
    Notifier notifier(nullptr, [] { return t0; });
    int actions = 0;
    notifier.onAction = [&](Notifier::Action) { ++actions; };
    notifier.requestAuthorization();
    notifier.schedule(Phase::focus, t0.addSecs(60));
    notifier.scheduleMeetingHeadsUp(QStringLiteral("Standup"), t0.addSecs(600), 120);
    notifier.notifyDrift(QStringLiteral("Slack"), std::nullopt, Notifier::DriftStyle::nudge);
    notifier.notifyDataNotice(QStringLiteral("Title"), QStringLiteral("Body"));
    notifier.cancelPhaseEnd();
    notifier.cancelMeetingHeadsUp();
    notifier.withdrawDrift();
    notifier.systemDidWake();
    // Runs anything that might have been queued, so a deferred call would already have acted
    // before the checks.
    QCoreApplication::processEvents();

    // No centre was taken up, and nothing waits to fire later: no timer, no queued call, no
    // helper object, no log line.
    EXPECT_FALSE(notifier.didSetDelegate());
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->registeredTimers(&notifier).isEmpty());
    EXPECT_TRUE(notifier.children().isEmpty());
    EXPECT_EQ(actions, 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

// Two authorization requests register the categories only once, and neither the delegate nor the
// centre is touched before first use.
TEST(Notifier, FirstUseTakesTheResponsesAndRegistersTheCategoriesOnce)
{
    Harness h;
    EXPECT_FALSE(h.notifier->didSetDelegate());
    EXPECT_TRUE(h.center->calls.isEmpty());

    h.notifier->requestAuthorization();
    h.notifier->requestAuthorization();

    EXPECT_TRUE(h.notifier->didSetDelegate());
    EXPECT_TRUE(h.center->hasResponseHandler());
    // Categories come before the first authorization, and authorization itself is asked each time
    // it is requested.
    EXPECT_EQ(h.center->calls, QStringList({"categories", "authorization", "authorization"}));

    const NotificationAction hide{"pendril.drift.hide", "Hide App"};
    const NotificationAction snooze{"pendril.drift.snooze", "Allow 5 min"};
    // Nudge offers hiding the app and a five-minute snooze; hidden and site drifts offer only the
    // snooze.
    EXPECT_EQ(h.center->categories, QList<NotificationCategory>({
                                        {"pendril.drift.nudge", {hide, snooze}},
                                        {"pendril.drift.hidden", {snooze}},
                                        {"pendril.drift.site", {snooze}},
                                    }));
}

// Each schedule first removes the pending phase-end and then adds a new one, so only one stays
// pending. The trigger is the time left in seconds, fractions kept but at least 1: 1'500'000 ms
// gives 1500, 300'500 ms gives 300.5, while 400 ms and an end 30 s in the past both give 1.
TEST(Notifier, PhaseEndReplacesThePendingOneWithTextsByPhaseAndATriggerOfAtLeastOneSecond)
{
    struct Case {
        Phase phase;
        qint64 endInMilliseconds;
        const char* title;
        const char* body;
        double trigger;
    };
    const Case cases[] = {
        {Phase::focus, 1'500'000, "Focus complete", "Nice work. Time for a break.", 1500},
        {Phase::shortBreak, 300'500, "Break's over", "Ready for the next focus session?", 300.5},
        {Phase::longBreak, 400, "Break's over", "Ready for the next focus session?", 1},
        {Phase::focus, -30'000, "Focus complete", "Nice work. Time for a break.", 1},
    };
    for (const Case& c : cases) {
        Harness h;
        h.notifier->schedule(c.phase, t0.addMSecs(c.endInMilliseconds));
        EXPECT_EQ(h.center->calls, QStringList({"categories", "removePending pendril.phase-end",
                                                "add pendril.phase-end"}));
        EXPECT_EQ(h.last(),
                  (NotificationRequest{"pendril.phase-end", {c.title, c.body, {}}, c.trigger}))
            << c.endInMilliseconds;
    }
}

// The notification fires lead seconds before the start, at least 1 second from now: 600 − 120
// gives 480 and 3600 − 600 gives 3000. The minutes in the title are those left when it fires, the
// lead or the whole time left if shorter, rounded with halves up: 90 s gives 1.5 and so 2, 30 s
// gives 0.5 and so 1, while 29 s rounds to 0 and reads "is starting".
TEST(Notifier, MeetingHeadsUpRoundsTheMinutesLeftAndFiresLeadSecondsBeforeTheStart)
{
    struct Case {
        qint64 startInSeconds;
        double lead;
        const char* title;
        double trigger;
    };
    const Case cases[] = {
        {600, 120, "Standup in 2 min", 480},    {150, 120, "Standup in 2 min", 30},
        {90, 120, "Standup in 2 min", 1}, // 1.5 min goes to 2
        {30, 120, "Standup in 1 min", 1}, // a half minute goes up, not to even
        {29, 120, "Standup is starting", 1},    {25, 120, "Standup is starting", 1},
        {-20, 120, "Standup is starting", 1},   {-3600, 120, "Standup is starting", 1},
        {3600, 600, "Standup in 10 min", 3000},
    };
    for (const Case& c : cases) {
        Harness h;
        h.notifier->scheduleMeetingHeadsUp(QStringLiteral("Standup"), t0.addSecs(c.startInSeconds),
                                           c.lead);
        EXPECT_EQ(h.center->calls, QStringList({"categories", "removePending pendril.meeting",
                                                "add pendril.meeting"}));
        EXPECT_EQ(h.last(), (NotificationRequest{"pendril.meeting",
                                                 {c.title, "Time to wrap up this session.", {}},
                                                 c.trigger}))
            << c.startInSeconds;
    }
}

// Nudge and site drifts ask to go back to the task, or to focus without one, and name the app in
// the body; hidden drifts name the hidden app in the title and the task or session in the body.
// The category follows the style, and no trigger means the notification shows at once.
TEST(Notifier, DriftTextsAndCategoriesByStyleWithAndWithoutATask)
{
    using Style = Notifier::DriftStyle;
    struct Case {
        Style style;
        std::optional<QString> task;
        const char* title;
        const char* body;
        const char* category;
    };
    const Case cases[] = {
        {Style::nudge, "Write report", "Back to Write report?",
         "Slack is on your distractions list.", "pendril.drift.nudge"},
        {Style::nudge, std::nullopt, "Back to focus?", "Slack is on your distractions list.",
         "pendril.drift.nudge"},
        {Style::site, "Write report", "Back to Write report?",
         "Slack is on your distractions list.", "pendril.drift.site"},
        {Style::hidden, "Write report", "Hid Slack", "Still focusing on Write report.",
         "pendril.drift.hidden"},
        {Style::hidden, std::nullopt, "Hid Slack", "Still in a focus session.",
         "pendril.drift.hidden"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.notifier->notifyDrift(QStringLiteral("Slack"), c.task, c.style);
        // A drift is added without first removing a pending one.
        EXPECT_EQ(h.center->calls, QStringList({"categories", "add pendril.drift"}));
        EXPECT_EQ(h.last(), (NotificationRequest{
                                "pendril.drift", {c.title, c.body, c.category}, std::nullopt}))
            << c.title;
    }
}

TEST(Notifier, DataNoticeAndWithdrawals)
{
    Harness h;
    h.notifier->notifyDataNotice(QStringLiteral("Restored"), QStringLiteral("From a backup."));
    // A data notice has no category and no trigger.
    EXPECT_EQ(h.last(), (NotificationRequest{
                            "pendril.data", {"Restored", "From a backup.", {}}, std::nullopt}));

    // Cleared so that only the withdrawals' calls are compared below.
    h.center->calls.clear();
    h.notifier->cancelPhaseEnd();
    h.notifier->cancelMeetingHeadsUp();
    h.notifier->withdrawDrift();
    h.notifier->systemDidWake();
    // Scheduled notifications are removed while still pending, the drift once it has been
    // delivered, and waking asks the centre to recheck.
    EXPECT_EQ(h.center->calls,
              QStringList({"removePending pendril.phase-end", "removePending pendril.meeting",
                           "removeDelivered pendril.drift", "recheck"}));
}

// Only the two exact drift action identifiers map to actions; the default action and an identifier
// differing only in case give none.
TEST(Notifier, AChosenButtonReachesOnActionLaterOnTheEventLoop)
{
    struct Case {
        const char* actionIdentifier;
        std::optional<Notifier::Action> expected;
    };
    const Case cases[] = {
        {"pendril.drift.snooze", Notifier::Action::snooze},
        {"pendril.drift.hide", Notifier::Action::hideApp},
        {"default", std::nullopt},
        {"PENDRIL.DRIFT.HIDE", std::nullopt},
    };
    for (const Case& c : cases) {
        Harness h;
        QList<Notifier::Action> received;
        h.notifier->onAction = [&](Notifier::Action action) { received << action; };
        h.notifier->notifyDrift(QStringLiteral("Slack"), std::nullopt, Notifier::DriftStyle::nudge);

        h.center->respond(QStringLiteral("pendril.drift"), QString::fromUtf8(c.actionIdentifier));
        // The response is only queued, so onAction must not run inside respond.
        EXPECT_TRUE(received.isEmpty()) << "handed over synchronously";
        QCoreApplication::processEvents();
        if (c.expected) {
            EXPECT_EQ(received, QList<Notifier::Action>({*c.expected})) << c.actionIdentifier;
        } else {
            EXPECT_TRUE(received.isEmpty()) << c.actionIdentifier;
        }
    }
}

// A response that arrives when no onAction is set is dropped, and one still queued when the
// notifier is destroyed never reaches its handler.
TEST(Notifier, AResponseAfterTheNotifierIsGoneOrWithoutAHandlerIsDropped)
{
    Harness h;
    h.notifier->requestAuthorization();
    h.center->respond(QStringLiteral("pendril.drift"), QStringLiteral("pendril.drift.snooze"));
    QCoreApplication::processEvents(); // no onAction set

    bool called = false;
    h.notifier->onAction = [&](Notifier::Action) { called = true; };
    h.center->respond(QStringLiteral("pendril.drift"), QStringLiteral("pendril.drift.snooze"));
    // Destroyed after the response is queued but before the event loop runs it.
    h.notifier.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}
