#include "platform/linux/calendar/VdirCalendarStore.h"

#include "core/base/Log.h"
#include "support/EventLoop.h"
#include "support/FakeCpuClock.h"
#include "support/FakeFolderWatch.h"
#include "support/HostileCalendars.h"
#include "support/TestFiles.h"
#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

using pendril::CalendarSearchBudget;
using pendril::CalendarStore;
using pendril::CpuClock;
using pendril::LocalFileSystem;
namespace Log = pendril::Log;
namespace test = pendril::test;
using Event = CalendarStore::Event;
using Participation = CalendarStore::Participation;
// The type under test; the fixture takes its name so that the suite is named after it.
using Store = pendril::VdirCalendarStore;

namespace {

QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

QByteArray ics(const QByteArray& body)
{
    return "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Pendril tests//EN\n" + body + "END:VCALENDAR\n";
}

QByteArray vevent(const QByteArray& lines)
{
    return "BEGIN:VEVENT\n" + lines + "END:VEVENT\n";
}

Event event(const QString& title, const char* start)
{
    Event result;
    result.title = title;
    result.start = at(start);
    return result;
}

// The disk, noting which files were read; on a fake CPU clock, reading a file costs what the
// test says.
class CountingFileSystem : public LocalFileSystem {
public:
    CountingFileSystem() = default;
    explicit CountingFileSystem(test::FakeCpuClock& cpu)
        : m_cpu(&cpu)
    {
    }

    std::optional<QByteArray> read(const QString& path, qint64 limit) const override
    {
        const QString name = QFileInfo(path).fileName();
        reads << name;
        if (m_cpu != nullptr) {
            m_cpu->advance(costs.value(name, CpuClock::Duration::zero()));
        }
        return LocalFileSystem::read(path, limit);
    }

    mutable QStringList reads;
    // By file name.
    QHash<QString, CpuClock::Duration> costs;

private:
    test::FakeCpuClock* m_cpu = nullptr;
};

class VdirCalendarStore : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(root()));
    }

    QString root() const { return m_dir.filePath("calendars"); }

    void addCalendar(const QString& id, const QByteArray& displayName = {}) const
    {
        ASSERT_TRUE(QDir().mkpath(root() + u'/' + id));
        if (!displayName.isNull()) {
            test::put(root() + u'/' + id + QStringLiteral("/displayname"), displayName);
        }
    }

    void addItem(const QString& id, const QString& file, const QByteArray& body) const
    {
        addCalendar(id);
        test::put(root() + u'/' + id + u'/' + file, ics(body));
    }

    // Floating times and all-day dates count in Berlin, whatever zone the test runs in. The
    // time a search may take is ample unless a test says otherwise, so that only the bounds on
    // steps stop a rule.
    Store open(const QStringList& addresses = {},
               const pendril::FileSystem& files = pendril::FileSystem::local(),
               pendril::CalendarSearchBudget budget = ample) const
    {
        return Store(root(), addresses, test::calendar("Europe/Berlin"), files, budget);
    }

    static constexpr pendril::CalendarSearchBudget ample{
        std::chrono::minutes(10), pendril::CalendarSearchBudget::defaultBytes,
        std::chrono::minutes(10)};

    QTemporaryDir m_dir;
};

TEST_F(VdirCalendarStore, AccessFollowsTheRootFolder)
{
    Store store = open();
    EXPECT_EQ(store.authorizationStatus(), CalendarStore::Authorization::fullAccess);

    // A missing root holds no calendars yet; there is nobody to ask.
    ASSERT_TRUE(QDir(root()).removeRecursively());
    EXPECT_EQ(store.authorizationStatus(), CalendarStore::Authorization::fullAccess);
    std::optional<bool> granted;
    store.requestFullAccess([&](bool answer) { granted = answer; });
    EXPECT_EQ(granted, true);
    EXPECT_TRUE(store.calendars().isEmpty());
    EXPECT_EQ(store.location(), root());

    test::put(root(), "not a folder");
    EXPECT_EQ(store.authorizationStatus(), CalendarStore::Authorization::denied);
    store.requestFullAccess([&](bool answer) { granted = answer; });
    EXPECT_EQ(granted, false);

    // A link in place of the root leads to calendars kept elsewhere.
    ASSERT_TRUE(QFile::remove(root()));
    const QString elsewhere = m_dir.filePath("synced");
    ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/home")));
    ASSERT_TRUE(QFile::link(elsewhere, root()));
    EXPECT_EQ(store.authorizationStatus(), CalendarStore::Authorization::fullAccess);
    store.requestFullAccess([&](bool answer) { granted = answer; });
    EXPECT_EQ(granted, true);
    ASSERT_EQ(store.calendars().size(), 1);
    EXPECT_EQ(store.calendars().first().id, QStringLiteral("home"));
}

TEST_F(VdirCalendarStore, CalendarsAreFoldersTitledByTheirDisplayNameWithinAccounts)
{
    addCalendar(QStringLiteral("work/team"), "  Team meetings \n");
    addItem(QStringLiteral("work/private"), QStringLiteral("a.ics"), {});
    addCalendar(QStringLiteral("personal"), "");
    addCalendar(QStringLiteral(".git/objects"));
    addCalendar(QStringLiteral("google/me@example.org/events"), "Mine");

    using Info = CalendarStore::CalendarInfo;
    const QList<Info> expected{
        {QStringLiteral("google/me@example.org/events"), QStringLiteral("Mine"),
         QStringLiteral("google/me@example.org")},
        {QStringLiteral("personal"), QStringLiteral("personal"), QString()},
        {QStringLiteral("work/private"), QStringLiteral("private"), QStringLiteral("work")},
        {QStringLiteral("work/team"), QStringLiteral("Team meetings"), QStringLiteral("work")},
    };
    EXPECT_EQ(open().calendars(), expected);
}

TEST_F(VdirCalendarStore, AByteOrderMarkOpensAFileButAU_FEFFInTextIsKept)
{
    const QByteArray mark = "\xEF\xBB\xBF";
    addCalendar(QStringLiteral("marked"), mark + "Work\n");
    addCalendar(QStringLiteral("twice"), mark + mark + "Home\n");
    addItem(QStringLiteral("marked"), QStringLiteral("plain.ics"),
            vevent("UID:a\nSUMMARY:" + mark + "Write\nDTSTART:20260302T090000Z\n"));
    test::put(root() + QStringLiteral("/marked/marked.ics"),
              mark + ics(vevent("UID:b\nSUMMARY:" + mark + "\nDTSTART:20260302T100000Z\n")));

    Store store = open();
    QStringList titles;
    for (const auto& calendar : store.calendars()) {
        titles << calendar.title;
    }
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Work"), QStringLiteral("\uFEFFHome")}));
    QList<Event> events = store.events({QStringLiteral("marked")}, at("2026-03-01T00:00:00Z"),
                                       at("2026-04-01T00:00:00Z"));
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.start < b.start; });
    EXPECT_EQ(events, (QList<Event>{event(QStringLiteral("\uFEFFWrite"), "2026-03-02T09:00:00Z"),
                                    event(QStringLiteral("\uFEFF"), "2026-03-02T10:00:00Z")}));
}

TEST_F(VdirCalendarStore, AWeeklySeriesKeepsItsExceptionsAndOverrides)
{
    addItem(QStringLiteral("home"), QStringLiteral("standup.ics"),
            vevent("UID:series\nSUMMARY:Standup\n"
                   "DTSTART;TZID=America/New_York:20260302T090000\n"
                   "DURATION:PT15M\nRRULE:FREQ=WEEKLY;COUNT=6\n"
                   "EXDATE;TZID=America/New_York:20260309T090000\n") +
                vevent("UID:series\nSUMMARY:Standup\nSTATUS:CANCELLED\n"
                       "RECURRENCE-ID;TZID=America/New_York:20260316T090000\n"
                       "DTSTART;TZID=America/New_York:20260316T090000\n") +
                // Moved to the next day, judged by its own start; the title comes from the series.
                vevent("UID:series\nRECURRENCE-ID:20260323T130000Z\n"
                       "DTSTART;TZID=America/New_York:20260324T110000\n"));

    Event cancelled = event(QStringLiteral("Standup"), "2026-03-16T13:00:00Z");
    cancelled.cancelled = true;
    const QList<Event> expected{
        event(QStringLiteral("Standup"), "2026-03-02T14:00:00Z"),
        cancelled,
        event(QStringLiteral("Standup"), "2026-03-24T15:00:00Z"),
        event(QStringLiteral("Standup"), "2026-03-30T13:00:00Z"),
        event(QStringLiteral("Standup"), "2026-04-06T13:00:00Z"),
    };
    EXPECT_EQ(open().events({QStringLiteral("home")}, at("2026-03-01T00:00:00Z"),
                            at("2026-05-01T00:00:00Z")),
              expected);
}

TEST_F(VdirCalendarStore, TimesCountInTheirOwnZoneAcrossDaylightSaving)
{
    const QByteArray officeTime = "BEGIN:VTIMEZONE\nTZID:Office Time\n"
                                  "BEGIN:STANDARD\nDTSTART:19701101T020000\n"
                                  "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\n"
                                  "TZOFFSETFROM:-0400\nTZOFFSETTO:-0500\nEND:STANDARD\n"
                                  "BEGIN:DAYLIGHT\nDTSTART:19700308T020000\n"
                                  "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\n"
                                  "TZOFFSETFROM:-0500\nTZOFFSETTO:-0400\nEND:DAYLIGHT\n"
                                  "END:VTIMEZONE\n";
    const QByteArray weekly = "RRULE:FREQ=WEEKLY;UNTIL=20260331T000000Z\n";
    addItem(QStringLiteral("home"), QStringLiteral("a-floating.ics"),
            vevent("UID:f\nSUMMARY:Floating\nDTSTART:20260323T090000\n" + weekly));
    addItem(QStringLiteral("home"), QStringLiteral("b-office.ics"),
            officeTime + vevent("UID:o\nSUMMARY:Office\nDTSTART;TZID=Office Time:20260302T090000\n"
                                "RRULE:FREQ=WEEKLY;COUNT=2\n"));
    addItem(QStringLiteral("home"), QStringLiteral("c-utc.ics"),
            vevent("UID:u\nSUMMARY:UTC\nDTSTART:20260323T090000Z\n" + weekly));
    addItem(QStringLiteral("home"), QStringLiteral("d-unknown.ics"),
            vevent("UID:m\nSUMMARY:Unknown zone\nDTSTART;TZID=../../etc/passwd:20260324T090000\n"));
    addItem(QStringLiteral("home"), QStringLiteral("e-all-day.ics"),
            vevent("UID:d\nSUMMARY:Holiday\nDTSTART;VALUE=DATE:20260330\n"));

    Event holiday = event(QStringLiteral("Holiday"), "2026-03-29T22:00:00Z");
    holiday.allDay = true;
    const QList<Event> expected{
        // Berlin moves its clocks on 29 March: 09:00 is 08:00 UTC before, 07:00 after.
        event(QStringLiteral("Floating"), "2026-03-23T08:00:00Z"),
        event(QStringLiteral("Floating"), "2026-03-30T07:00:00Z"),
        // The file's own zone definition: summer time from 8 March.
        event(QStringLiteral("Office"), "2026-03-02T14:00:00Z"),
        event(QStringLiteral("Office"), "2026-03-09T13:00:00Z"),
        event(QStringLiteral("UTC"), "2026-03-23T09:00:00Z"),
        event(QStringLiteral("UTC"), "2026-03-30T09:00:00Z"),
        // A zone the system does not know reads as floating.
        event(QStringLiteral("Unknown zone"), "2026-03-24T08:00:00Z"),
        holiday,
    };
    EXPECT_EQ(open().events({QStringLiteral("home")}, at("2026-03-01T00:00:00Z"),
                            at("2026-04-30T00:00:00Z")),
              expected);
}

TEST_F(VdirCalendarStore, EventsCarryWhatDecidesWhetherTheyBlockTime)
{
    const QByteArray me = "mailto:me@example.org";
    struct Case {
        QByteArray lines;
        std::function<void(Event&)> expect;
    };
    const QList<Case> cases{
        {"DTSTART;VALUE=DATE:20260310\n", [](Event& e) { e.allDay = true; }},
        {"TRANSP:TRANSPARENT\n", [](Event& e) { e.free = true; }},
        {"TRANSP:OPAQUE\nSTATUS:CANCELLED\n", [](Event& e) { e.cancelled = true; }},
        {"ATTENDEE;PARTSTAT=ACCEPTED:mailto:boss@example.org\n"
         "ATTENDEE;PARTSTAT=DECLINED:" +
             me + "\n",
         [](Event& e) { e.userParticipation = Participation::declined; }},
        {"ATTENDEE;PARTSTAT=NEEDS-ACTION:MAILTO:Me@Example.ORG\n",
         [](Event& e) { e.userParticipation = Participation::pending; }},
        {"ATTENDEE:" + me + "\n", [](Event& e) { e.userParticipation = Participation::pending; }},
        {"ATTENDEE;PARTSTAT=TENTATIVE:" + me + "\nATTENDEE;PARTSTAT=DECLINED:" + me + "\n",
         [](Event& e) { e.userParticipation = Participation::tentative; }},
        {"ATTENDEE;PARTSTAT=DECLINED:mailto:boss@example.org\n", [](Event&) {}},
        {"", [](Event&) {}},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QByteArray start =
            c.lines.contains("DTSTART") ? QByteArray() : "DTSTART:20260310T100000Z\n";
        ASSERT_TRUE(QDir(root()).removeRecursively());
        addItem(QStringLiteral("home"), QStringLiteral("item.ics"),
                vevent("UID:x\nSUMMARY:Item\n" + start + c.lines));

        Event expected =
            event(QStringLiteral("Item"),
                  c.lines.contains("DTSTART") ? "2026-03-09T23:00:00Z" : "2026-03-10T10:00:00Z");
        c.expect(expected);
        const QDateTime from = at("2026-03-09T00:00:00Z");
        const QDateTime to = at("2026-03-11T00:00:00Z");
        EXPECT_EQ(
            open({QStringLiteral(" Me@example.org ")}).events({QStringLiteral("home")}, from, to),
            QList<Event>{expected})
            << "case " << i;

        // Without the user's addresses no attendee is the user.
        expected.userParticipation.reset();
        EXPECT_EQ(open().events({QStringLiteral("home")}, from, to), QList<Event>{expected})
            << "case " << i;
    }
}

TEST_F(VdirCalendarStore, TheWindowHoldsItsStartButNotItsEnd)
{
    addItem(QStringLiteral("home"), QStringLiteral("a.ics"),
            vevent("UID:1\nSUMMARY:Before\nDTSTART:20260310T095959Z\n") +
                vevent("UID:2\nSUMMARY:First\nDTSTART:20260310T100000Z\n") +
                vevent("UID:3\nSUMMARY:Last\nDTSTART:20260310T125959Z\n") +
                vevent("UID:4\nSUMMARY:After\nDTSTART:20260310T130000Z\n"));
    const QList<Event> expected{event(QStringLiteral("First"), "2026-03-10T10:00:00Z"),
                                event(QStringLiteral("Last"), "2026-03-10T12:59:59Z")};
    EXPECT_EQ(open().events({QStringLiteral("home")}, at("2026-03-10T10:00:00Z"),
                            at("2026-03-10T13:00:00Z")),
              expected);
}

TEST_F(VdirCalendarStore, EqualStartsComeInCalendarOrderThenByFileName)
{
    const auto item = [](const QByteArray& title) {
        return vevent("UID:" + title + "\nSUMMARY:" + title + "\nDTSTART:20260310T100000Z\n");
    };
    addCalendar(QStringLiteral("b-cal"), "Alpha");
    addCalendar(QStringLiteral("a-cal"), "Beta");
    addCalendar(QStringLiteral("account/c-cal"), "Alpha");
    addCalendar(QStringLiteral("ignored"));
    addItem(QStringLiteral("b-cal"), QStringLiteral("2.ics"), item("Alpha 2"));
    addItem(QStringLiteral("b-cal"), QStringLiteral("10.ics"), item("Alpha 10"));
    addItem(QStringLiteral("a-cal"), QStringLiteral("1.ics"), item("Beta 1"));
    addItem(QStringLiteral("account/c-cal"), QStringLiteral("1.ics"), item("Account Alpha"));
    addItem(QStringLiteral("ignored"), QStringLiteral("1.ics"), item("Ignored"));

    QStringList titles;
    for (const Event& each :
         open().events({QStringLiteral("account/c-cal"), QStringLiteral("a-cal"),
                        QStringLiteral("b-cal"), QStringLiteral("no-such-calendar")},
                       at("2026-03-10T00:00:00Z"), at("2026-03-11T00:00:00Z"))) {
        titles << each.title;
    }
    // Calendars without an account come first, then by title; file names in code-point order.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Alpha 10"), QStringLiteral("Alpha 2"),
                                   QStringLiteral("Beta 1"), QStringLiteral("Account Alpha")}));
}

TEST_F(VdirCalendarStore, HostileRulesAndDamagedFilesCostLittleAndHideNothingElse)
{
    const auto rule = [](const QByteArray& start, const QByteArray& rrule) {
        return vevent("UID:" + rrule + "\nSUMMARY:Hostile\nDTSTART:" + start + "\nRRULE:" + rrule +
                      "\n");
    };
    // Rules that never match, and counted rules from long ago: without bounds each would keep
    // the recurrence iterator busy for minutes.
    addItem(QStringLiteral("hostile"), QStringLiteral("1.ics"),
            rule("19700101T000000Z", "FREQ=MINUTELY;BYMONTH=2;BYMONTHDAY=30"));
    addItem(QStringLiteral("hostile"), QStringLiteral("2.ics"),
            rule("19700101T000000Z", "FREQ=SECONDLY;COUNT=2000000000"));
    addItem(QStringLiteral("hostile"), QStringLiteral("3.ics"),
            rule("19700101T000000Z", "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=30;COUNT=5"));
    addItem(QStringLiteral("hostile"), QStringLiteral("4.ics"),
            rule("19700101T000000", "FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30"));
    addItem(QStringLiteral("hostile"), QStringLiteral("5.ics"),
            rule("19700101T000000Z", "FREQ=SECONDLY"));
    test::put(root() + QStringLiteral("/hostile/6.ics"), "this is not a calendar");
    test::put(root() + QStringLiteral("/hostile/7.ics"), QByteArray(8, '\0'));
    addItem(QStringLiteral("weekly"), QStringLiteral("since-2020.ics"),
            vevent("UID:w\nSUMMARY:Weekly\nDTSTART:20200107T110000Z\nRRULE:FREQ=WEEKLY\n"));
    addItem(QStringLiteral("weekly"), QStringLiteral("single.ics"),
            vevent("UID:s\nSUMMARY:Single\nDTSTART:20260310T103000Z\n"));
    addItem(QStringLiteral("weekly"), QStringLiteral("truncated.ics"),
            "BEGIN:VEVENT\nUID:t\nSUMMARY:Truncated\nDTSTART:2026031");

    Store store = open();
    const QStringList ids{QStringLiteral("hostile"), QStringLiteral("weekly")};
    const QDateTime from = at("2026-03-10T10:00:00Z");
    const QDateTime to = from.addSecs(3 * 3600);
    Log::Capture log;
    const QList<Event> events = store.events(ids, from, to);

    // Every second from 1970 on gives one occurrence a second, as many as a rule may give.
    ASSERT_EQ(events.size(), pendril::IcsFile::maxOccurrencesPerRule + 2);
    for (qsizetype i = 0; i < pendril::IcsFile::maxOccurrencesPerRule; ++i) {
        ASSERT_EQ(events[i].start, from.addSecs(i));
    }
    EXPECT_EQ(events.mid(events.size() - 2),
              (QList<Event>{event(QStringLiteral("Weekly"), "2026-03-10T11:00:00Z"),
                            event(QStringLiteral("Single"), "2026-03-10T10:30:00Z")}));
    const QString skipped =
        QStringLiteral("Pendril: skipped calendar file %1: not an iCalendar file");
    EXPECT_EQ(log.lines(), (QStringList{skipped.arg(QStringLiteral("hostile/6.ics")),
                                        skipped.arg(QStringLiteral("hostile/7.ics")),
                                        skipped.arg(QStringLiteral("weekly/truncated.ics"))}));

    // A damaged file is reported once, not on every search.
    log.clear();
    EXPECT_EQ(store.events(ids, from, to).size(), events.size());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();

    // A search with no time at all leaves every file out, and says so.
    Store hurried = open({}, pendril::FileSystem::local(), {std::chrono::nanoseconds(0)});
    EXPECT_TRUE(hurried.events({QStringLiteral("weekly")}, from, to).isEmpty());
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Pendril: the calendar search ran out of time before "
                       "weekly/since-2020.ics, weekly/single.ics, weekly/truncated.ics; they are "
                       "left out of this search")))
        << log.lines().join(u'\n').toStdString();
}

// A day no month of the rule has never comes; it is left out before the library hunts for it (a
// tenth of a second or more in one call), and days that some month has must still come.
TEST_F(VdirCalendarStore, RulesOfDaysNoMonthHasGiveNothingAndTheRestKeepTheirDays)
{
    const struct {
        const char* rule;
        std::optional<const char*> first;
    } cases[] = {
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", "2028-02-29T09:00:00Z"},
        {"FREQ=YEARLY;BYMONTH=4,5;BYMONTHDAY=31", "2026-05-31T09:00:00Z"},
        {"FREQ=MONTHLY;BYMONTHDAY=-31", "2026-01-01T09:00:00Z"},
        {"FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=31", std::nullopt},
        {"FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30", std::nullopt},
        {"FREQ=MONTHLY;BYMONTH=2,4,6,9,11;BYMONTHDAY=31,-31", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        ASSERT_TRUE(QDir(root()).removeRecursively());
        addItem(QStringLiteral("home"), QStringLiteral("rule.ics"),
                vevent(QByteArray("UID:r\nSUMMARY:Rule\nDTSTART:20251231T090000Z\nRRULE:") +
                       c.rule + "\n"));
        const QList<Event> events = open().events(
            {QStringLiteral("home")}, at("2026-01-01T00:00:00Z"), at("2029-01-01T00:00:00Z"));
        if (c.first) {
            ASSERT_FALSE(events.isEmpty());
            EXPECT_EQ(events.first(), event(QStringLiteral("Rule"), *c.first));
        } else {
            EXPECT_TRUE(events.isEmpty());
        }
    }
}

TEST_F(VdirCalendarStore, OnlyFilesThatChangedAreReadAgain)
{
    addItem(QStringLiteral("home"), QStringLiteral("a.ics"),
            vevent("UID:a\nSUMMARY:A\nDTSTART:20260310T100000Z\n"));
    addItem(QStringLiteral("home"), QStringLiteral("b.ics"),
            vevent("UID:b\nSUMMARY:B\nDTSTART:20260310T110000Z\n"));
    CountingFileSystem files;
    Store store = open({}, files);
    const auto titles = [&] {
        QStringList result;
        for (const Event& each : store.events({QStringLiteral("home")}, at("2026-03-10T00:00:00Z"),
                                              at("2026-03-11T00:00:00Z"))) {
            result << each.title;
        }
        return result;
    };

    EXPECT_EQ(titles(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(files.reads, (QStringList{QStringLiteral("a.ics"), QStringLiteral("b.ics")}));

    files.reads.clear();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_TRUE(files.reads.isEmpty());

    addItem(QStringLiteral("home"), QStringLiteral("b.ics"),
            vevent("UID:b\nSUMMARY:B moved\nDTSTART:20260310T090000Z\n"));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("A"), QStringLiteral("B moved")}));
    EXPECT_EQ(files.reads, QStringList{QStringLiteral("b.ics")});
}

TEST_F(VdirCalendarStore, ChangesAreReportedAlsoInNewCalendars)
{
    addCalendar(QStringLiteral("home"));
    Store store = open();
    int changes = 0;
    // As the watcher does, each change is followed by a listing, which the watch follows.
    store.setChangeHandler([&] {
        ++changes;
        store.calendars();
    });
    store.calendars();
    test::runEventLoop(2 * Store::settleMilliseconds);
    changes = 0;

    // Sync tools write a temporary file and rename it into place.
    const auto deliver = [&](const QString& id, const QString& name) {
        const QString temporary = m_dir.filePath(QStringLiteral("incoming.tmp"));
        test::put(temporary, ics(vevent("UID:" + name.toUtf8() + "\nDTSTART:20260310T100000Z\n")));
        ASSERT_TRUE(QFile::rename(temporary, root() + u'/' + id + u'/' + name));
    };
    deliver(QStringLiteral("home"), QStringLiteral("1.ics"));
    deliver(QStringLiteral("home"), QStringLiteral("2.ics"));
    ASSERT_TRUE(test::waitUntil([&] { return changes > 0; }));

    // A calendar that appears is watched from then on.
    addCalendar(QStringLiteral("work"));
    ASSERT_TRUE(test::waitUntil([&] { return changes > 1; }));
    test::runEventLoop(2 * Store::settleMilliseconds);
    changes = 0;
    deliver(QStringLiteral("work"), QStringLiteral("1.ics"));
    EXPECT_TRUE(test::waitUntil([&] { return changes > 0; }));
}

TEST_F(VdirCalendarStore, TheRootIsPickedUpWhenItAppearsAndEmptiedWhenItGoes)
{
    ASSERT_TRUE(QDir(root()).removeRecursively());
    Store store = open();
    int changes = 0;
    store.setChangeHandler([&] {
        ++changes;
        store.calendars();
    });
    EXPECT_TRUE(store.calendars().isEmpty());

    // The folder that holds the root changes for other reasons too.
    test::runEventLoop(2 * Store::settleMilliseconds);
    changes = 0;
    test::put(m_dir.filePath(QStringLiteral("recently-used.xbel")), "<xbel/>");
    test::runEventLoop(2 * Store::settleMilliseconds);
    EXPECT_EQ(changes, 0);

    // A sync tool makes the folder elsewhere and moves it into place.
    const QString staged = m_dir.filePath(QStringLiteral("staged"));
    ASSERT_TRUE(QDir().mkpath(staged + QStringLiteral("/home")));
    test::put(staged + QStringLiteral("/home/1.ics"),
              ics(vevent("UID:1\nSUMMARY:Planning\nDTSTART:20260310T100000Z\n")));
    ASSERT_TRUE(QDir().rename(staged, root()));
    ASSERT_TRUE(test::waitUntil([&] { return changes > 0; }));
    ASSERT_EQ(store.calendars().size(), 1);
    EXPECT_EQ(store.events({QStringLiteral("home")}, at("2026-03-10T00:00:00Z"),
                           at("2026-03-11T00:00:00Z")),
              QList<Event>{event(QStringLiteral("Planning"), "2026-03-10T10:00:00Z")});

    // Moved away whole, as removing each calendar would.
    test::runEventLoop(2 * Store::settleMilliseconds);
    changes = 0;
    ASSERT_TRUE(QDir().rename(root(), m_dir.filePath(QStringLiteral("away"))));
    ASSERT_TRUE(test::waitUntil([&] { return changes > 0; }));
    EXPECT_TRUE(store.calendars().isEmpty());
}

// What a search costs is measured on a fake CPU clock here, where each file costs what the test
// says, so that the cut falls at the same file on every machine.
TEST_F(VdirCalendarStore, ASearchEndsWhenItsTimeIsUpAndTheNextGoesOnWhereItEnded)
{
    using namespace std::chrono_literals;
    for (int i = 1; i <= 5; ++i) {
        addItem(QStringLiteral("home"), QStringLiteral("%1.ics").arg(i),
                vevent("UID:" + QByteArray::number(i) + "\nSUMMARY:" + QByteArray::number(i) +
                       "\nDTSTART:2026031" + QByteArray::number(i) + "T100000Z\n"));
    }
    test::FakeCpuClock cpu;
    CountingFileSystem files(cpu);
    for (int i = 1; i <= 5; ++i) {
        files.costs.insert(QStringLiteral("%1.ics").arg(i), 100ms);
    }
    Store store(root(), {}, test::calendar("Europe/Berlin"), files, {250ms, 1 << 20, 1s}, cpu);

    // A file is read while time is left; one that the end of the search cuts short counts as
    // not read, and is read whole by the next search. What was read is kept.
    const struct {
        QStringList found;
        QStringList reads;
        QString leftOut;
    } searches[] = {
        {{"1", "2"}, {"1.ics", "2.ics", "3.ics"}, "home/3.ics, home/4.ics, home/5.ics"},
        {{"1", "2", "3", "4"}, {"3.ics", "4.ics", "5.ics"}, "home/5.ics"},
        {{"1", "2", "3", "4", "5"}, {"5.ics"}, {}},
        {{"1", "2", "3", "4", "5"}, {}, {}},
    };
    for (const auto& search : searches) {
        SCOPED_TRACE(search.found.join(u' ').toStdString());
        files.reads.clear();
        Log::Capture log;
        QStringList found;
        for (const Event& each : store.events({QStringLiteral("home")}, at("2026-03-10T00:00:00Z"),
                                              at("2026-03-20T00:00:00Z"))) {
            found << each.title;
        }
        EXPECT_EQ(found, search.found);
        EXPECT_EQ(files.reads, search.reads);
        EXPECT_EQ(log.lines(),
                  search.leftOut.isEmpty()
                      ? QStringList()
                      : QStringList{QStringLiteral("Pendril: the calendar search ran out of time "
                                                   "before ") +
                                    search.leftOut +
                                    QStringLiteral("; they are left out of this search")});
    }
}

TEST_F(VdirCalendarStore, AFileThatTakesMoreThanItsShareIsLeftOutUntilItChanges)
{
    using namespace std::chrono_literals;
    const auto item = [](const QByteArray& title, const QByteArray& hour) {
        return vevent("UID:" + title + "\nSUMMARY:" + title + "\nDTSTART:20260310T" + hour +
                      "0000Z\n");
    };
    addItem(QStringLiteral("home"), QStringLiteral("a.ics"), item("A", "09"));
    addItem(QStringLiteral("home"), QStringLiteral("slow.ics"), item("Slow", "10"));
    addItem(QStringLiteral("home"), QStringLiteral("z.ics"), item("Z", "11"));
    test::FakeCpuClock cpu;
    CountingFileSystem files(cpu);
    files.costs = {{QStringLiteral("a.ics"), 10ms},
                   {QStringLiteral("slow.ics"), 600ms},
                   {QStringLiteral("z.ics"), 10ms}};
    Store store(root(), {}, test::calendar("Europe/Berlin"), files, {10s, 1 << 20, 500ms}, cpu);
    const auto titles = [&] {
        QStringList result;
        for (const Event& each : store.events({QStringLiteral("home")}, at("2026-03-10T00:00:00Z"),
                                              at("2026-03-11T00:00:00Z"))) {
            result << each.title;
        }
        return result;
    };

    Log::Capture log;
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("A"), QStringLiteral("Z")}));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral(
                               "Pendril: calendar files took too long to read: home/slow.ics; "
                               "they are left out until they change")});

    // Not read again while it stays as it is, though the search has time to spare.
    files.reads.clear();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("A"), QStringLiteral("Z")}));
    EXPECT_TRUE(files.reads.isEmpty()) << files.reads.join(u' ').toStdString();

    addItem(QStringLiteral("home"), QStringLiteral("slow.ics"), item("Slow, changed", "10"));
    files.costs.insert(QStringLiteral("slow.ics"), 10ms);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("A"), QStringLiteral("Slow, changed"),
                                     QStringLiteral("Z")}));
    EXPECT_EQ(files.reads, QStringList{QStringLiteral("slow.ics")});
}

// A folder that cannot be watched, for want of permission (as a sync tool run by root leaves
// one) or because the user's watches are used up, is read like the others, tried once and
// logged once: trying again after each listing would report a change each time, and each
// change brings another listing.
TEST_F(VdirCalendarStore, AFolderThatCannotBeWatchedIsReadAndLoggedOnce)
{
    const auto item = [](const QByteArray& title) {
        return vevent("UID:" + title + "\nSUMMARY:" + title + "\nDTSTART:20260310T100000Z\n");
    };
    addItem(QStringLiteral("home"), QStringLiteral("1.ics"), item("Home"));
    addItem(QStringLiteral("work/locked"), QStringLiteral("1.ics"), item("Locked"));
    addItem(QStringLiteral("work/open"), QStringLiteral("1.ics"), item("Open"));
    const struct {
        const char* name;
        QStringList refused;
        // The root and its parent take the first two watches.
        qsizetype limit;
        QStringList unwatched;
        QString why;
    } cases[] = {
        {"no permission",
         {QStringLiteral("work/locked")},
         100,
         {QStringLiteral("work/locked")},
         QStringLiteral("refused")},
        {"no watches left",
         {},
         3,
         {QStringLiteral("work"), QStringLiteral("work/locked"), QStringLiteral("work/open")},
         QStringLiteral("no watch left")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto owned = std::make_unique<test::FakeFolderWatch>();
        test::FakeFolderWatch& watch = *owned;
        for (const QString& folder : c.refused) {
            watch.refused << root() + u'/' + folder;
        }
        watch.limit = c.limit;
        Store store(root(), {}, test::calendar("Europe/Berlin"), pendril::FileSystem::local(),
                    ample, CpuClock::thread(), std::move(owned));
        int changes = 0;
        // As the watcher does, each change is followed by a listing, which the watch follows.
        store.setChangeHandler([&] {
            ++changes;
            store.calendars();
        });
        Log::Capture log;
        store.calendars();
        QStringList titles;
        for (const Event& each :
             store.events({QStringLiteral("home"), QStringLiteral("work/locked"),
                           QStringLiteral("work/open")},
                          at("2026-03-10T00:00:00Z"), at("2026-03-11T00:00:00Z"))) {
            titles << each.title;
        }
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Home"), QStringLiteral("Locked"),
                                       QStringLiteral("Open")}));

        // The folders watched for the first time count as one change; then all is quiet.
        ASSERT_TRUE(test::waitUntil([&] { return changes > 0; }, 60000));
        test::runEventLoop(3 * Store::settleMilliseconds);
        EXPECT_EQ(changes, 1);
        QStringList lines;
        for (const QString& folder : c.unwatched) {
            const QString path = root() + u'/' + folder;
            EXPECT_EQ(watch.tries.count(path), 1) << folder.toStdString();
            lines << QStringLiteral("Pendril: cannot watch ") + path +
                         QStringLiteral(" for calendar changes (") + c.why +
                         QStringLiteral("); changes there show at the next refresh");
        }
        EXPECT_EQ(log.lines(), lines);

        // A change elsewhere and the listings after it try nothing again.
        watch.reportChange(root() + QStringLiteral("/home"));
        ASSERT_TRUE(test::waitUntil([&] { return changes > 1; }, 60000));
        test::runEventLoop(3 * Store::settleMilliseconds);
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(log.lines(), lines);
        EXPECT_EQ(watch.tries.count(root() + QStringLiteral("/work/locked")), 1);
    }
}

// Without a handler nothing is watched, so no sync and no change beside the calendars wakes the
// program, not even after a listing that was under way finds new folders.
TEST_F(VdirCalendarStore, AnEmptyHandlerEndsEveryWatch)
{
    addCalendar(QStringLiteral("home"));
    auto owned = std::make_unique<test::FakeFolderWatch>();
    test::FakeFolderWatch& watch = *owned;
    Store store(root(), {}, test::calendar("Europe/Berlin"), pendril::FileSystem::local(), ample,
                CpuClock::thread(), std::move(owned));
    int changes = 0;
    const auto handler = [&] {
        ++changes;
        store.calendars();
    };
    store.setChangeHandler(handler);
    store.calendars();
    ASSERT_TRUE(test::waitUntil([&] { return changes > 0; }, 60000));
    const QStringList watching{root(), m_dir.path(), root() + QStringLiteral("/home")};
    EXPECT_EQ(watch.watched, watching);

    // A listing under way when the handler goes hands its folders to the watch afterwards.
    store.calendars();
    store.setChangeHandler({});
    EXPECT_TRUE(watch.watched.isEmpty());
    addCalendar(QStringLiteral("work"));
    store.calendars();
    test::runEventLoop(2 * Store::settleMilliseconds);
    EXPECT_TRUE(watch.watched.isEmpty());

    // Set again, the watch starts afresh.
    changes = 0;
    store.setChangeHandler(handler);
    store.calendars();
    ASSERT_TRUE(test::waitUntil([&] { return changes > 0; }, 60000));
    EXPECT_EQ(watch.watched, watching + QStringList{root() + QStringLiteral("/work")});
}

// Folders like the ones an attacker or an unlucky user could leave, read the way a refresh reads
// them, twice, with every look at the clock costing a tenth of a millisecond: each search cuts
// off what its budget does not cover and logs it, the second reads nothing the first did not
// leave out, and the ordinary event in the first calendar is found every time.
TEST_F(VdirCalendarStore, EachHostileFolderIsCutWhereItsBudgetEnds)
{
    using namespace std::chrono_literals;
    namespace Hostile = test::HostileCalendars;
    // Smaller than the program's budget, for folders a thirtieth of the full size.
    const CalendarSearchBudget budget{400ms, 512 * 1024, 100ms};
    const QDateTime now = at("2026-03-10T10:00:00Z");
    const Event standup = event(QStringLiteral("Standup"), "2026-03-10T10:30:00Z");
    const auto line = [](const QString& text) { return QStringLiteral("Pendril: ") + text; };
    const auto tooLong = [&line](const QString& names) {
        return line(QStringLiteral("calendar files took too long to read: ") + names +
                    QStringLiteral("; they are left out until they change"));
    };
    // Four files of 128 kB fill the bytes a search may read: in code-point order 0, 1, 10 and 11.
    QStringList beyondBytes;
    for (int i = 2; i < 35; ++i) {
        if (i != 10 && i != 11) {
            beyondBytes << QStringLiteral("large/%1.ics").arg(i);
        }
    }
    beyondBytes.sort();
    const QString zone = line(QStringLiteral(
        "calendar file zone/event.ics: the definition of time zone \"Europe/Berlin\" repeats more "
        "often than yearly; its times are read in the system's zone of that name"));
    // What the first search logs; the second reads no file again.
    const QHash<QString, QStringList> logged{
        {QStringLiteral("one valid event soon"), {}},
        {QStringLiteral("hostile rules"),
         {tooLong(QStringLiteral("rules/count.ics, rules/endless.ics"))}},
        {QStringLiteral("damaged and strange files"),
         {line(QStringLiteral("skipped calendar file damaged/large.ics: larger than 4 MB")),
          line(QStringLiteral("skipped calendar file damaged/nested.ics: not an iCalendar file")),
          line(QStringLiteral(
              "skipped calendar file damaged/unterminated.ics: not an iCalendar file")),
          // Zone names that are paths are never looked up as files: no zone has them.
          line(QStringLiteral("calendar file damaged/zone-paths.ics: time zones "
                              "\"../../../etc/passwd\", \"/etc/localtime\" are not known; "
                              "their times are read as local times"))}},
        {QStringLiteral("many small files"), {}},
        {QStringLiteral("many calendars"), {}},
        {QStringLiteral("a file of secondly events"),
         {tooLong(QStringLiteral("secondly/all.ics"))}},
        {QStringLiteral("a file of never-matching rules"),
         {tooLong(QStringLiteral("never/all.ics"))}},
        {QStringLiteral("many files of events"),
         {line(QStringLiteral("the calendar files hold more than a search reads; ") +
               beyondBytes.join(QStringLiteral(", ")) + QStringLiteral(" are left out"))}},
        {QStringLiteral("a time zone recurring hourly"), {zone}},
        {QStringLiteral("a time zone recurring minutely"), {zone}},
        {QStringLiteral("a time zone recurring secondly"), {zone}},
    };

    for (const Hostile::Folder& folder : Hostile::all()) {
        SCOPED_TRACE(folder.name.toStdString());
        ASSERT_TRUE(QDir(root()).removeRecursively());
        folder.write(root(), now, 1.0 / 32);
        test::FakeCpuClock cpu(100us);
        CountingFileSystem files;
        Store store(root(), {}, test::calendar("Europe/Berlin"), files, budget, cpu);
        QStringList ids;
        for (const CalendarStore::CalendarInfo& calendar : store.calendars()) {
            ids << calendar.id;
        }
        ASSERT_TRUE(logged.contains(folder.name));
        Log::Capture log;
        QList<Event> events = store.events(ids, now, now.addSecs(3 * 3600));
        EXPECT_TRUE(events.contains(standup));
        EXPECT_EQ(log.lines(), logged.value(folder.name));
        files.reads.clear();
        events = store.events(ids, now, now.addSecs(3 * 3600));
        EXPECT_TRUE(events.contains(standup));
        EXPECT_TRUE(files.reads.isEmpty()) << files.reads.join(u' ').toStdString();
        if (folder.name.startsWith(QStringLiteral("a time zone"))) {
            // Read in the system's zone of the same name, the event keeps its time.
            EXPECT_EQ(events.last().start, now.addSecs(7200));
        }
    }
}

// The one test on the real CPU clock: however the hostile folders are cut, a search ends close
// to its budget, where without one it would run for minutes. The margin is wide, for a machine
// that is busy, slow or checking every access.
TEST_F(VdirCalendarStore, AHostileFolderCostsAboutItsBudgetInCpuTime)
{
    using namespace std::chrono_literals;
    namespace Hostile = test::HostileCalendars;
    const CalendarSearchBudget budget{400ms, 512 * 1024, 100ms};
    const auto margin = 2s;
    const QDateTime now = at("2026-03-10T10:00:00Z");
    const Event standup = event(QStringLiteral("Standup"), "2026-03-10T10:30:00Z");
    const CpuClock& thread = CpuClock::thread();
    for (const Hostile::Folder& folder : Hostile::all()) {
        SCOPED_TRACE(folder.name.toStdString());
        ASSERT_TRUE(QDir(root()).removeRecursively());
        folder.write(root(), now, 1.0 / 32);
        Store store(root(), {}, test::calendar("Europe/Berlin"), pendril::FileSystem::local(),
                    budget);
        QStringList ids;
        for (const CalendarStore::CalendarInfo& calendar : store.calendars()) {
            ids << calendar.id;
        }
        const Log::Capture log;
        const CpuClock::Duration before = thread.now();
        const QList<Event> events = store.events(ids, now, now.addSecs(3 * 3600));
        EXPECT_LE(thread.now() - before, budget.cpu + margin);
        EXPECT_TRUE(events.contains(standup));
    }
}

} // namespace
