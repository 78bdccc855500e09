/*
 * Tests the popover's one-line status text. The static text function is checked against phase,
 * idle and paused inputs and against three locales. A live row built on a model is then checked as
 * focus sessions complete, as the sessions-per-cycle setting changes, and as the timer runs and
 * pauses. The last test makes spring animation visible to see that the row's fade drops only when
 * its words change.
 */
#include "ui/popover/SessionStatusRow.h"

#include "PopoverHarness.h"
#include "support/EventLoop.h"
#include "ui/look/SpringAnimation.h"

#include <gtest/gtest.h>

using namespace pendril;
using Inputs = SessionStatusRow::Inputs;

namespace {

// The UK locale's short time is 24-hour, which the expected "ends 14:35" texts rely on.
const QLocale british(QLocale::English, QLocale::UnitedKingdom);

// Restores the default locale when the test ends.
struct DefaultLocale {
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }
    // Not copyable, so the saved locale is restored once.
    DefaultLocale(const DefaultLocale&) = delete;
    DefaultLocale& operator=(const DefaultLocale&) = delete;

private:
    // Default-constructed before the constructor body runs, so it holds the default locale from
    // before setDefault; the destructor puts that back.
    QLocale m_saved;
};

// Runs one focus phase to its end and leaves the timer idle on focus.
void completeFocus(test::ModelHarness& harness)
{
    TimerEngine& engine = harness.model->engine();
    engine.select(Phase::focus);
    engine.toggle();
    // Moves the harness clock one second past the phase's length, so the next tick finds the phase
    // ended.
    harness.now = harness.now.addSecs(qint64(engine.currentDuration()) + 1);
    engine.tick();
    // If the phase that follows started by itself, reset stops it so the row shows its idle text.
    if (!engine.isIdle()) {
        engine.reset();
    }
    // Selects focus again, so the next call starts a focus phase whatever phase the cycle moved
    // to.
    engine.select(Phase::focus);
}

} // namespace

TEST(SessionStatusRow, TextByPhaseAndState)
{
    // 14:25:30 on the local wall clock, ten minutes left.
    const QDateTime now = test::localMoment(QDate(2026, 3, 14), QTime(14, 25, 30));
    // Idle rows have no suffix, paused rows add "paused", and running rows add the end time; break
    // phases show their name instead of a session count.
    const struct {
        Phase phase;
        bool idle;
        bool paused;
        const char* text;
    } cases[] = {
        {Phase::focus, true, false, "Session 3 of 4"},
        {Phase::focus, false, true, "Session 3 of 4 · paused"},
        {Phase::focus, false, false, "Session 3 of 4 · ends 14:35"},
        {Phase::shortBreak, true, false, "Short Break"},
        {Phase::shortBreak, false, true, "Short Break · paused"},
        {Phase::longBreak, false, false, "Long Break · ends 14:35"},
    };
    for (const auto& c : cases) {
        // Session 3 of 4 with 600 seconds left at 14:25:30 ends at 14:35:30, shown to the minute
        // as 14:35.
        const Inputs inputs{c.phase, c.idle, c.paused, 3, 4, now, 600};
        EXPECT_EQ(SessionStatusRow::text(inputs, british), QString::fromUtf8(c.text));
    }
    // The C locale's short time carries seconds; the end is shown to the minute all the same.
    EXPECT_EQ(SessionStatusRow::text({Phase::focus, false, false, 1, 4, now, 600}, QLocale::c()),
              QStringLiteral("Session 1 of 4 · ends 14:35"));
    // A 12-hour locale shows its own short time.
    const QString american =
        SessionStatusRow::text({Phase::focus, false, false, 1, 4, now, 600},
                               QLocale(QLocale::English, QLocale::UnitedStates));
    // Only the start and the end are checked, leaving the text between the minutes and PM
    // unpinned.
    EXPECT_TRUE(american.startsWith(QStringLiteral("Session 1 of 4 · ends 2:35")))
        << american.toStdString();
    EXPECT_TRUE(american.endsWith(QStringLiteral("PM"))) << american.toStdString();
}

TEST(SessionStatusRow, FollowsTheCycleAndTheSetting)
{
    // The live row formats with the default locale, as the expectation built from QLocale() below
    // assumes.
    const DefaultLocale locale(british);
    test::ModelHarness harness;
    AppModel& model = harness.start();
    model.settings().setAutoStartBreaks(false);
    SessionStatusRow row(model);
    EXPECT_EQ(row.text(), QStringLiteral("Session 1 of 4"));

    // Three completed focus sessions move the count from 1 to 4.
    for (int i = 0; i < 3; ++i) {
        completeFocus(harness);
    }
    EXPECT_EQ(row.text(), QStringLiteral("Session 4 of 4"));
    // The count follows the new setting at once: session 4 of 4 reads as 2 of 2.
    model.settings().setSessionsBeforeLongBreak(2);
    EXPECT_EQ(row.text(), QStringLiteral("Session 2 of 2"));
    model.settings().setSessionsBeforeLongBreak(4);
    // A fourth completed focus finishes the cycle, so the count starts again at 1.
    completeFocus(harness);
    EXPECT_EQ(row.text(), QStringLiteral("Session 1 of 4"));

    model.engine().toggle();
    // The focus length is 1500 seconds, so the end is the harness clock plus 1500 seconds in local
    // time.
    const QString ends =
        QLocale().toString(harness.now.addSecs(1500).toLocalTime().time(), QLocale::ShortFormat);
    EXPECT_EQ(row.text(), QStringLiteral("Session 1 of 4 · ends ") + ends);
    model.engine().toggle();
    EXPECT_EQ(row.text(), QStringLiteral("Session 1 of 4 · paused"));
}

TEST(SessionStatusRow, CrossFadesOnlyWhenTheWordsChange)
{
    const DefaultLocale locale(british);
    // Turns off instant landing so the fade can be seen part-way; it is turned back on at the end.
    SpringAnimation::setLandAtOnce(false);
    test::ModelHarness harness;
    AppModel& model = harness.start();
    SessionStatusRow row(model);
    model.engine().toggle();
    row.show();
    // Waits for the fade-in after showing to reach 1.
    ASSERT_TRUE(test::waitUntil([&] { return row.fade() == 1; }));

    // A tick within the same end minute changes nothing drawn.
    const QString text = row.text();
    harness.now = harness.now.addSecs(1);
    model.engine().tick();
    EXPECT_EQ(row.text(), text);
    EXPECT_DOUBLE_EQ(row.fade(), 1);

    model.engine().toggle();
    // Pausing changes the words, which restarts the fade from below one half.
    EXPECT_LT(row.fade(), 0.5);
    EXPECT_TRUE(row.text().endsWith(QStringLiteral("paused")));
    SpringAnimation::setLandAtOnce(true);
}
