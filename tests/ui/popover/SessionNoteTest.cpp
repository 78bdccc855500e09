/*
 * Tests the one-line session note. SessionNoteState::note picks at most one note from a
 * SessionNoteInputs snapshot, in this priority: a distraction warning, then a Do Not Disturb
 * problem, then the next calendar meeting, then the last session's focus score and top app. The
 * SessionNote widget shows that note, keeps a blank line's height while hiding it from
 * accessibility, opens the focus pane when the note's action asks for it, and elides a long text.
 * The helpers build the inputs: idle() is an idle focus phase at 15:00, running() makes it running
 * or paused with a given remaining time, and eventIn() places an event a given number of seconds
 * from now.
 */
#include "ui/popover/SessionNote.h"

#include "ServicesModel.h"
#include "core/time/TimeFormat.h"
#include "support/EventLoop.h"
#include "ui/popover/SessionNoteState.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

using namespace pendril;
using test::localMoment;

namespace pendril {

// gtest finds this PrintTo by argument-dependent lookup and uses it to print a Note when an
// expectation fails.
void PrintTo(const SessionNoteState::Note& note, std::ostream* out)
{
    *out << note.symbol.toStdString() << " \"" << note.text.toStdString() << "\""
         << (note.emphasized ? " emphasized" : "")
         << (note.action == SessionNoteState::Action::openFocusPane ? " opens the focus pane" : "");
}

} // namespace pendril

namespace {

// A fixed US English locale gives times such as "3:30 PM".
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
// 15:00 on the wall clock; made when asked, after the test main has chosen the zone.
QDateTime now()
{
    return localMoment(QDate(2026, 12, 14), QTime(15, 0));
}

// Idle on focus at 15:00 with the default settings and no service reporting anything.
SessionNoteInputs idle()
{
    SessionNoteInputs inputs;
    inputs.now = now();
    // 25 * 60 = 1500 seconds, a whole focus phase not yet started.
    inputs.remaining = 25 * 60;
    return inputs;
}

SessionNoteInputs running(double remaining, bool paused = false)
{
    SessionNoteInputs inputs = idle();
    inputs.isIdle = false;
    // Paused means neither idle nor running.
    inputs.isRunning = !paused;
    inputs.remaining = remaining;
    return inputs;
}

SessionNoteInputs::Event eventIn(double seconds, const QString& title = QStringLiteral("Standup"))
{
    // Fractional seconds are kept: 25.5 * 60 = 1530 seconds becomes 1530000 ms.
    return {title, now().addMSecs(static_cast<qint64>(seconds * 1000))};
}

AppUsage usage(const QString& id, const QString& name, double seconds)
{
    return AppUsage{id, name, seconds};
}

QString textOf(const std::optional<SessionNoteState::Note>& note)
{
    // Turns a missing note into "(none)", so the tables can compare text and absence the same way.
    return note ? note->text : QStringLiteral("(none)");
}

} // namespace

TEST(SessionNote, PicksDriftOverDoNotDisturbOverMeetingOverScore)
{
    // 1500 seconds in Mail reads "Mail 25m".
    const QList<AppUsage> lastUsage{usage("org.mail", "Mail", 1500)};
    SessionNoteInputs all = idle();
    all.driftAppName = QStringLiteral("Games");
    all.focusModeEnabled = true;
    all.focusModeProblem = QStringLiteral("Choose shortcuts");
    all.nextEvent = eventIn(20 * 60);
    all.fitSessionsToCalendar = false;
    all.lastUsage = lastUsage;

    using Action = SessionNoteState::Action;
    // The distraction and Do Not Disturb notes are emphasized, and only the Do Not Disturb notes
    // open the focus pane; the meeting and score notes are plain.
    const SessionNoteState::Note drift{"exclamationmark.circle",
                                       "Games is on your distractions list", true, Action::none};
    const SessionNoteState::Note notSetUp{"moon", "Do Not Disturb isn't set up \u00B7 Fix", true,
                                          Action::openFocusPane};
    const SessionNoteState::Note failed{"moon", "Do Not Disturb didn't turn on \u00B7 Details",
                                        true, Action::openFocusPane};
    const SessionNoteState::Note meeting{"calendar", "Standup in 20m", false, Action::none};
    const SessionNoteState::Note score{"scope", "Focused 100% \u00B7 Mail 25m", false,
                                       Action::none};

    const struct {
        const char* what;
        std::function<void(SessionNoteInputs&)> change;
        std::optional<SessionNoteState::Note> expected;
    } cases[] = {
        {"everything at once", {}, drift},
        {"no drift", [](auto& i) { i.driftAppName.reset(); }, notSetUp},
        {"Do Not Disturb off hides its problem",
         [](auto& i) {
             i.driftAppName.reset();
             i.focusModeEnabled = false;
         },
         meeting},
        {"no problem, no error",
         [](auto& i) {
             i.driftAppName.reset();
             i.focusModeProblem.reset();
         },
         meeting},
        {"an error while idle does not show",
         [](auto& i) {
             i.driftAppName.reset();
             i.focusModeProblem.reset();
             i.focusModeLastError = QStringLiteral("failed");
         },
         meeting},
        {"no meeting",
         [](auto& i) {
             i.driftAppName.reset();
             i.focusModeProblem.reset();
             i.nextEvent.reset();
         },
         score},
    };
    for (const auto& c : cases) {
        // Each case starts from the full set of inputs and applies its change; the first case has
        // an empty function and changes nothing.
        SessionNoteInputs inputs = all;
        if (c.change) {
            c.change(inputs);
        }
        EXPECT_EQ(SessionNoteState::note(inputs, usEnglish), c.expected) << c.what;
    }

    // The failure shows only while a phase runs: paused hides it, resuming shows it again.
    SessionNoteInputs failing = running(600);
    failing.focusModeEnabled = true;
    failing.focusModeLastError = QStringLiteral("The shortcut failed");
    EXPECT_EQ(SessionNoteState::note(failing, usEnglish), failed);
    failing.isRunning = false;
    // Paused: the error hides, and with no meeting and no usage nothing else shows.
    EXPECT_EQ(SessionNoteState::note(failing, usEnglish), std::nullopt);
    failing.phase = Phase::shortBreak;
    failing.isRunning = true;
    EXPECT_EQ(SessionNoteState::note(failing, usEnglish), failed) << "on a break too";
}

TEST(SessionNote, MeetingTextsByTimerStateAndDistance)
{
    const QString at330 = usEnglish.toString(QTime(15, 30), QLocale::ShortFormat);
    // Guards the locale's format that the expected texts below depend on.
    ASSERT_EQ(at330, QStringLiteral("3:30 PM"));
    // Fitting examples with the 2-minute buffer: 20m away leaves 20 - 2 = 18 min, and 25.5m leaves
    // 23.5, floored to 23. Idle distances are floored: 89m59s reads 1h 29m. An event already
    // started still reads "in 1m". With 45 minutes left, an event 30 minutes out reads as its
    // clock time, 15:00 + 30m = 3:30 PM.
    const struct {
        const char* what;
        SessionNoteInputs inputs;
        double eventSeconds;
        const char* expected;
    } cases[] = {
        // Idle: the distance, less than 90 minutes away, floored, at least a minute.
        {"89m59s away", idle(), 89 * 60 + 59, "Standup in 1h 29m"},
        {"90m away", idle(), 90 * 60, "(none)"},
        {"25.5m away", idle(), 25.5 * 60, "Standup in 25m \u00B7 next session 23 min"},
        {"starting within two minutes", idle(), 90, "Standup in 1m"},
        {"already started", idle(), -300, "Standup in 1m"},
        // Fitting on, 25-minute focus, 2-minute buffer.
        {"20m away: shortened", idle(), 20 * 60, "Standup in 20m \u00B7 next session 18 min"},
        {"11m away: no room", idle(), 11 * 60, "Standup in 11m"},
        {"40m away: fits", idle(), 40 * 60, "Standup in 40m"},
        // Running or paused focus: the start time when the event comes before the end.
        {"running, before the end", running(45 * 60), 30 * 60, "Standup at 3:30 PM"},
        {"paused, before the end", running(45 * 60, true), 30 * 60, "Standup at 3:30 PM"},
        {"running, one second after the end", running(25 * 60), 25 * 60 + 1, "(none)"},
        {"running, exactly at the end", running(25 * 60), 25 * 60, "(none)"},
    };
    for (const auto& c : cases) {
        SessionNoteInputs inputs = c.inputs;
        inputs.nextEvent = eventIn(c.eventSeconds);
        EXPECT_EQ(textOf(SessionNoteState::note(inputs, usEnglish)), QString::fromUtf8(c.expected))
            << c.what;
    }

    // A locale whose short time carries seconds: the start is shown to the minute, as the status
    // row shows the end.
    SessionNoteInputs withSeconds = running(45 * 60);
    withSeconds.nextEvent = eventIn(30 * 60 + 42);
    // The C locale's time has seconds, but 15:30:42 is shown to the minute as 15:30.
    EXPECT_EQ(textOf(SessionNoteState::note(withSeconds, QLocale::c())), "Standup at 15:30");

    SessionNoteInputs noFitting = idle();
    noFitting.fitSessionsToCalendar = false;
    noFitting.nextEvent = eventIn(20 * 60);
    // With fitting off, the 20-minute case drops the "next session" part.
    EXPECT_EQ(textOf(SessionNoteState::note(noFitting, usEnglish)), "Standup in 20m");

    // A phase fitted to the meeting names no time, running or paused.
    for (const bool paused : {false, true}) {
        SessionNoteInputs fitted = running(10 * 60, paused);
        fitted.sessionWasShortened = true;
        fitted.nextEvent = eventIn(12 * 60);
        // A phase already shortened for the meeting names the meeting but gives no time.
        EXPECT_EQ(textOf(SessionNoteState::note(fitted, usEnglish)), "Ends before Standup");
    }

    // Breaks never show the meeting, idle or running.
    for (const bool isIdle : {true, false}) {
        SessionNoteInputs onBreak = isIdle ? idle() : running(300);
        onBreak.phase = Phase::shortBreak;
        onBreak.nextEvent = eventIn(10 * 60);
        // On breaks the meeting never shows, and with no usage the result is no note at all.
        EXPECT_EQ(SessionNoteState::note(onBreak, usEnglish), std::nullopt);
    }

    // An immediately called lambda builds the inputs in place.
    const auto meeting = SessionNoteState::note(
        [] {
            auto i = idle();
            i.nextEvent = eventIn(600);
            return i;
        }(),
        usEnglish);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->symbol, "calendar");
    EXPECT_FALSE(meeting->emphasized);
    EXPECT_EQ(meeting->action, SessionNoteState::Action::none);
}

TEST(SessionNote, OutsideNamesShowAsTheyAreOnOneLine)
{
    SessionNoteInputs inputs = idle();
    // Markup and the %1 placeholder come out as written, while the newline and the tab each become
    // a space.
    inputs.nextEvent = eventIn(30 * 60, QStringLiteral("<img src=x> %1 & co\nsecond\tline"));
    inputs.fitSessionsToCalendar = false;
    EXPECT_EQ(textOf(SessionNoteState::note(inputs, usEnglish)),
              "<img src=x> %1 & co second line in 30m");
    inputs.driftAppName = QStringLiteral("%1 <b>Game</b>\r\n");
    // Each of \r and \n becomes a space, so with the joining space there are three spaces before
    // "is".
    EXPECT_EQ(textOf(SessionNoteState::note(inputs, usEnglish)),
              "%1 <b>Game</b>   is on your distractions list");
}

TEST(SessionNote, ScoreAndTopAppAfterASessionAndOnBreaks)
{
    const QSet<QString> distracting{QStringLiteral("org.games")};
    // Away time counts in neither the score nor the top app. Games and Mail give 1400 / 1600 =
    // 87.5%, shown as 88%, and Mail's 1400 seconds floor to 23m. Games on top gives 100 / 4000 =
    // 2.5%, shown as 3%, and 3900 seconds is 1h 5m.
    const struct {
        const char* what;
        QList<AppUsage> usage;
        QSet<QString> distracting;
        const char* expected;
    } cases[] = {
        {"score and top app",
         {usage("org.mail", "Mail", 1400), usage("org.games", "Games", 200)},
         distracting,
         "Focused 88% \u00B7 Mail 23m"},
        // Nothing listed: nothing counts against the score.
        {"empty distractions list",
         {usage("org.mail", "Mail", 1500)},
         {},
         "Focused 100% \u00B7 Mail 25m"},
        {"time away only", {usage(AppUsage::away, "Away", 900)}, distracting, "(none)"},
        {"away first, then a short app",
         {usage(AppUsage::away, "Away", 900), usage("org.term", "Terminal", 30)},
         distracting,
         "Focused 100% \u00B7 Terminal 1m"},
        {"a distraction on top",
         {usage("org.games", "Games", 3900), usage("org.mail", "Mail", 100)},
         distracting,
         "Focused 3% \u00B7 Games 1h 5m"},
    };
    for (const auto& c : cases) {
        SessionNoteInputs inputs = idle();
        inputs.lastUsage = c.usage;
        inputs.distractingSet = c.distracting;
        EXPECT_EQ(textOf(SessionNoteState::note(inputs, usEnglish)), QString::fromUtf8(c.expected))
            << c.what;
    }

    // Never during a focus phase, running or paused; idle and on breaks it shows.
    const struct {
        Phase phase;
        bool isIdle;
        bool isRunning;
        bool shows;
    } states[] = {
        {Phase::focus, true, false, true},      {Phase::focus, false, true, false},
        {Phase::focus, false, false, false},    {Phase::shortBreak, false, true, true},
        {Phase::longBreak, false, false, true}, {Phase::longBreak, true, false, true},
    };
    // Each state keeps 600 seconds of Mail usage; only a focus phase that has started, whether
    // running or paused, hides the score.
    for (const auto& s : states) {
        SessionNoteInputs inputs = idle();
        inputs.phase = s.phase;
        inputs.isIdle = s.isIdle;
        inputs.isRunning = s.isRunning;
        inputs.lastUsage = QList<AppUsage>{usage("org.mail", "Mail", 600)};
        EXPECT_EQ(SessionNoteState::note(inputs, usEnglish).has_value(), s.shows)
            << title(s.phase).toStdString() << s.isIdle << s.isRunning;
    }
}

TEST(SessionNote, BlankLineKeepsItsHeightAndIsHiddenFromAccessibility)
{
    test::ServicesModel f;
    // The widget reads its time from the scheduler's clock.
    SessionNote note(*f.model, f.scheduler.clock());
    note.resize(348, note.sizeHint().height());
    int brought = 0;
    note.bringWindowForward = [&] { ++brought; };

    EXPECT_EQ(note.note(), std::nullopt);
    // A blank line keeps the height of one line of text, so the row never collapses.
    EXPECT_EQ(note.sizeHint().height(), QFontMetrics(note.font()).height());
    EXPECT_GT(note.sizeHint().height(), 0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&note);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_EQ(accessible->role(), QAccessible::StaticText);
    QTest::mouseClick(&note, Qt::LeftButton, {}, note.rect().center());
    EXPECT_EQ(brought, 0);
    // Clicking the blank line brings nothing forward and leaves the model's pane as it was.
    EXPECT_EQ(f.model->windowPane(), Pane::statistics);
}

TEST(SessionNote, DoNotDisturbNoteOpensTheFocusPaneOnce)
{
    test::ServicesModel f;
    SessionNote note(*f.model, f.scheduler.clock());
    note.resize(348, note.sizeHint().height());
    note.show();
    int brought = 0;
    note.bringWindowForward = [&] { ++brought; };

    // Switched on without shortcuts: the note shows even while idle.
    f.model->settings().setFocusModeEnabled(true);
    ASSERT_TRUE(note.note());
    EXPECT_EQ(note.note()->text, "Do Not Disturb isn't set up \u00B7 Fix");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&note);
    // An actionable note is a button to screen readers, and it is no longer marked invisible.
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_FALSE(accessible->state().invisible);

    test::Emissions paneChanges(f.model, &AppModel::windowPaneChanged);
    QTest::mouseClick(&note, Qt::LeftButton, {}, note.lineRect().center());
    EXPECT_EQ(f.model->windowPane(), Pane::focus);
    EXPECT_EQ(brought, 1);
    // Already on the focus pane: not set again, the window still comes forward.
    QTest::mouseClick(&note, Qt::LeftButton, {}, note.lineRect().center());
    // A second click on the pane already set makes no further windowPaneChanged emission, yet the
    // window still comes forward.
    EXPECT_EQ(paneChanges.size(), 1);
    EXPECT_EQ(brought, 2);

    // Without a coordinator the click does nothing.
    f.model->setWindowPane(Pane::general);
    note.bringWindowForward = nullptr;
    QTest::mouseClick(&note, Qt::LeftButton, {}, note.lineRect().center());
    // With bringWindowForward cleared, the click leaves the pane alone.
    EXPECT_EQ(f.model->windowPane(), Pane::general);

    f.model->settings().setFocusModeEnabled(false);
    EXPECT_EQ(note.note(), std::nullopt);
}

TEST(SessionNote, FollowsTheGuardAndTheCalendarAndStaysOneLine)
{
    test::ServicesModel f;
    SessionNote note(*f.model, f.scheduler.clock());
    note.resize(348, note.sizeHint().height());

    // A focus phase in Mail ends: its usage becomes the note once the timer is idle again.
    f.frontApps->activate(test::makeApp(100, QStringLiteral("org.mail"), QStringLiteral("Mail")));
    f.model->engine().toggle();
    EXPECT_EQ(note.note(), std::nullopt);
    // Ten seconds past the 25-minute phase; after reset the guard's Mail usage becomes the score
    // note.
    f.scheduler.advance(25 * 60 + 10);
    f.model->engine().reset();
    ASSERT_TRUE(note.note());
    EXPECT_EQ(note.note()->text, "Focused 100% \u00B7 Mail 25m");

    // A long meeting title soon: cut at the end, within the row width.
    const QString longTitle = QStringLiteral("Quarterly planning ").repeated(12);
    f.calendarStore->calendarList = {{QStringLiteral("cal"), QStringLiteral("Work"), QString()}};
    CalendarStore::Event meeting;
    meeting.title = longTitle;
    meeting.start = f.now().addSecs(30 * 60);
    f.calendarStore->items = {{QStringLiteral("cal"), meeting}};
    f.model->settings().setCalendarEnabled(true);
    f.model->calendar()->refresh();
    // The calendar answers from a read off the main thread.
    ASSERT_TRUE(test::waitUntil(
        [&note] {
            return note.note() &&
                   note.note()->text.startsWith(QStringLiteral("Quarterly planning"));
        },
        60000));
    // The shown text ends in an ellipsis (U+2026), so it is cut at the end.
    EXPECT_TRUE(note.shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(note.lineRect().width(), SessionNote::maximumLineWidth);
    // The cut line stays within maximumLineWidth and is centred in the widget.
    EXPECT_EQ(note.lineRect().center().x(), note.rect().center().x());
}
