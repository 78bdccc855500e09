#include "focus/CalendarWatcher.h"

#include "core/base/Log.h"
#include "platform/linux/calendar/VdirCalendarStore.h"
#include "platform/linux/files/InotifyFolderWatch.h"
#include "settings/AppSettings.h"
#include "support/EventLoop.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeCpuClock.h"
#include "support/FakeFolderWatch.h"
#include "support/FakeScheduler.h"
#include "support/HostileCalendars.h"
#include "support/MemoryDefaults.h"
#include "support/TestFiles.h"
#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <semaphore>

using pendril::AppSettings;
using pendril::CalendarStore;
namespace test = pendril::test;
using Authorization = CalendarStore::Authorization;
using Info = CalendarStore::CalendarInfo;
using StoreEvent = CalendarStore::Event;
// The type under test; the fixture takes its name so that the suite is named after it.
using Watcher = pendril::CalendarWatcher;

namespace {

// The calendar folders on disk, as the watcher reads them on its thread: the files read, by name
// within the root, and the searches asked for.
class Disk : public pendril::LocalFileSystem {
public:
    explicit Disk(QString root)
        : m_root(std::move(root))
    {
    }

    std::optional<QByteArray> read(const QString& path, qint64 limit) const override
    {
        const QString name = QDir(m_root).relativeFilePath(path);
        {
            const QMutexLocker locker(&m_mutex);
            m_reads << name;
        }
        if (onRead) {
            onRead(name);
        }
        return LocalFileSystem::read(path, limit);
    }

    QStringList reads() const
    {
        const QMutexLocker locker(&m_mutex);
        return m_reads;
    }

    // Runs on the reading thread before each file is read.
    std::function<void(const QString& name)> onRead;

private:
    QString m_root;
    mutable QMutex m_mutex;
    mutable QStringList m_reads;
};

// The store, counting the searches the watcher asks of it.
class CountingStore : public CalendarStore {
public:
    explicit CountingStore(std::unique_ptr<CalendarStore> store)
        : m_store(std::move(store))
    {
    }

    Authorization authorizationStatus() const override { return m_store->authorizationStatus(); }
    void requestFullAccess(std::function<void(bool)> done) override
    {
        m_store->requestFullAccess(std::move(done));
    }
    QList<CalendarInfo> calendars() override { return m_store->calendars(); }
    QList<StoreEvent> events(const QStringList& ids, const QDateTime& from,
                             const QDateTime& to) override
    {
        ++searches;
        return m_store->events(ids, from, to);
    }
    void setChangeHandler(ChangeHandler handler) override
    {
        m_store->setChangeHandler(std::move(handler));
    }
    void stopReading() override { m_store->stopReading(); }

    std::atomic<int> searches = 0;

private:
    std::unique_ptr<CalendarStore> m_store;
};

// Writes one event into a calendar file, making its folders.
void putEvent(const QString& path, const QString& title, const QDateTime& start)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    test::put(path, "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:" + title.toUtf8() +
                        "\nSUMMARY:" + title.toUtf8() + "\nDTSTART:" +
                        start.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1() +
                        "\nEND:VEVENT\nEND:VCALENDAR\n");
}

// Waits until the reads the watcher was asked for have given their answers.
[[nodiscard]] bool settled(const Watcher& watcher)
{
    return test::waitUntil([&watcher] { return !watcher.isReading(); }, 60000);
}

class CalendarWatcher : public testing::Test {
protected:
    void SetUp() override
    {
        m_settings.setCalendarEnabled(true);
        m_store->status = Authorization::fullAccess;
        m_store->calendarList = {{QStringLiteral("work"), QStringLiteral("Work"), QString()},
                                 {QStringLiteral("home"), QStringLiteral("Home"), QString()}};
    }

    // Starts the watcher on the fake store, and waits for its first read; the fixture keeps a
    // hand on the store.
    Watcher& start()
    {
        m_watcher = std::make_unique<Watcher>(m_settings, std::move(m_owned), m_scheduler,
                                              m_scheduler.clock());
        EXPECT_TRUE(settled(*m_watcher));
        return *m_watcher;
    }

    // Refreshes and waits for the answer.
    void refreshed(Watcher& watcher)
    {
        watcher.refresh();
        EXPECT_TRUE(settled(watcher));
    }

    QDateTime in(qint64 seconds) const { return m_scheduler.now().addSecs(seconds); }

    StoreEvent event(const QString& title, qint64 secondsFromNow) const
    {
        StoreEvent result;
        result.title = title;
        result.start = in(secondsFromNow);
        return result;
    }

    void add(const StoreEvent& event, const QString& calendar = QStringLiteral("work"))
    {
        m_store->items.append({calendar, event});
    }

    std::optional<Watcher::Event> next(const QString& title, qint64 secondsFromNow) const
    {
        return Watcher::Event{title, in(secondsFromNow)};
    }

    test::MemoryDefaults m_defaults;
    AppSettings m_settings{m_defaults};
    test::FakeScheduler m_scheduler;
    std::unique_ptr<test::FakeCalendarStore> m_owned = std::make_unique<test::FakeCalendarStore>();
    test::FakeCalendarStore* m_store = m_owned.get();
    std::unique_ptr<Watcher> m_watcher;
};

TEST_F(CalendarWatcher, TheNextEventIsTheEarliestUpcomingOneThatBlocksTime)
{
    StoreEvent allDay = event(QStringLiteral("All day"), 60);
    allDay.allDay = true;
    StoreEvent cancelled = event(QStringLiteral("Cancelled"), 120);
    cancelled.cancelled = true;
    StoreEvent free = event(QStringLiteral("Free"), 180);
    free.free = true;
    StoreEvent declined = event(QStringLiteral("Declined"), 240);
    declined.userParticipation = CalendarStore::Participation::declined;
    StoreEvent unanswered = event(QStringLiteral("Unanswered"), 600);
    unanswered.userParticipation = CalendarStore::Participation::pending;

    add(event(QStringLiteral("Under way"), -60));
    add(event(QStringLiteral("Starting now"), 0));
    add(allDay);
    add(cancelled);
    add(free);
    add(declined);
    add(event(QStringLiteral("Later"), 900));
    add(unanswered);
    add(event(QStringLiteral("Same start, second"), 600));

    EXPECT_EQ(start().nextEvent(), next(QStringLiteral("Unanswered"), 600));
    ASSERT_EQ(m_store->searches.size(), 1);
    EXPECT_EQ(m_store->searches.first(), std::make_pair(in(0), in(Watcher::lookAheadSeconds)));
}

TEST_F(CalendarWatcher, AnUntitledEventIsCalledEventAndTitlesAreKeptAsStored)
{
    add(event(QString(), 600));
    Watcher& watcher = start();
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Event"), 600));

    m_store->items.clear();
    add(event(QStringLiteral("  <b>Review</b> "), 600));
    refreshed(watcher);
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("  <b>Review</b> "), 600));
}

TEST_F(CalendarWatcher, IgnoredCalendarsAreNotSearched)
{
    add(event(QStringLiteral("Work"), 600), QStringLiteral("work"));
    add(event(QStringLiteral("Home"), 1200), QStringLiteral("home"));
    m_settings.setIgnoredCalendarIDs({QStringLiteral("work")});
    Watcher& watcher = start();
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Home"), 1200));

    m_settings.setIgnoredCalendarIDs({QStringLiteral("work"), QStringLiteral("home")});
    const qsizetype searches = m_store->searches.size();
    refreshed(watcher);
    EXPECT_EQ(watcher.nextEvent(), std::nullopt);
    EXPECT_EQ(m_store->searches.size(), searches);
}

TEST_F(CalendarWatcher, WhenAnEventStartsTheFollowingOneTakesItsPlaceASecondLater)
{
    add(event(QStringLiteral("Standup"), 600));
    add(event(QStringLiteral("Review"), 600 + Watcher::lookAheadSeconds));
    Watcher& watcher = start();
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Standup"), 600));
    EXPECT_EQ(m_scheduler.pendingDelays(), QList<double>{601});

    m_scheduler.advance(600);
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Standup"), 0));
    m_scheduler.advance(1);
    ASSERT_TRUE(settled(watcher));
    // The review lay beyond the look-ahead when the standup was found, and is within it now.
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Review"), Watcher::lookAheadSeconds - 1));

    // After the last event nothing more is scheduled.
    m_scheduler.advance(Watcher::lookAheadSeconds);
    ASSERT_TRUE(settled(watcher));
    EXPECT_EQ(watcher.nextEvent(), std::nullopt);
    EXPECT_TRUE(m_scheduler.pendingDelays().isEmpty());
}

TEST_F(CalendarWatcher, StoreChangesRelistCalendarsAndTheNextEventObserversHearOnlyChanges)
{
    add(event(QStringLiteral("Standup"), 600));
    Watcher& watcher = start();
    EXPECT_EQ(watcher.calendars(),
              (QList<Info>{{QStringLiteral("home"), QStringLiteral("Home"), QString()},
                           {QStringLiteral("work"), QStringLiteral("Work"), QString()}}));
    int nextChanges = 0;
    int calendarChanges = 0;
    QObject::connect(&watcher, &Watcher::nextEventChanged, [&] { ++nextChanges; });
    QObject::connect(&watcher, &Watcher::calendarsChanged, [&] { ++calendarChanges; });

    watcher.refresh();
    m_store->reportChange();
    ASSERT_TRUE(settled(watcher));
    EXPECT_EQ(nextChanges, 0);
    EXPECT_EQ(calendarChanges, 0);

    m_store->calendarList.append(
        {QStringLiteral("team"), QStringLiteral("Team"), QStringLiteral("Office")});
    add(event(QStringLiteral("Team lunch"), 300), QStringLiteral("team"));
    m_store->reportChange();
    ASSERT_TRUE(settled(watcher));
    EXPECT_EQ(calendarChanges, 1);
    EXPECT_EQ(watcher.calendars().last().id, QStringLiteral("team"));
    EXPECT_EQ(nextChanges, 1);
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Team lunch"), 300));
}

TEST_F(CalendarWatcher, AccessAtStartDecidesWhetherToConnectOrAsk)
{
    struct Case {
        Authorization status;
        bool connects;
        bool denied;
    };
    const QList<Case> cases{
        {Authorization::fullAccess, true, false},     {Authorization::denied, false, true},
        {Authorization::restricted, false, true},     {Authorization::writeOnly, false, true},
        {Authorization::notDetermined, false, false},
    };
    for (const Case& c : cases) {
        auto store = std::make_unique<test::FakeCalendarStore>();
        store->status = c.status;
        store->calendarList = m_store->calendarList;
        test::FakeCalendarStore& fake = *store;
        const Watcher watcher(m_settings, std::move(store), m_scheduler, m_scheduler.clock());
        m_scheduler.advance(0);
        ASSERT_TRUE(settled(watcher));
        const int status = static_cast<int>(c.status);
        EXPECT_EQ(watcher.hasAccess(), c.connects) << status;
        EXPECT_EQ(watcher.accessDenied(), c.denied) << status;
        EXPECT_EQ(watcher.calendars().isEmpty(), !c.connects) << status;
        // Only a user who was never asked is asked, and on a later turn of the event loop.
        EXPECT_EQ(fake.requests, c.status == Authorization::notDetermined ? 1 : 0) << status;
    }
}

TEST_F(CalendarWatcher, TheAnswerToTheRequestDecidesAccess)
{
    struct Case {
        bool granted;
        // The status after a refusal: a store may leave the question open.
        Authorization statusAfter;
        bool denied;
    };
    for (const Case& c :
         {Case{true, Authorization::fullAccess, false}, Case{false, Authorization::denied, true},
          Case{false, Authorization::notDetermined, true}}) {
        auto store = std::make_unique<test::FakeCalendarStore>();
        store->calendarList = m_store->calendarList;
        test::FakeCalendarStore& fake = *store;
        Watcher watcher(m_settings, std::move(store), m_scheduler, m_scheduler.clock());
        m_scheduler.advance(0);
        ASSERT_TRUE(fake.openRequest);

        fake.answer(c.granted, c.statusAfter);
        ASSERT_TRUE(settled(watcher));
        EXPECT_EQ(watcher.hasAccess(), c.granted);
        EXPECT_EQ(watcher.accessDenied(), c.denied);
        EXPECT_EQ(watcher.calendars().size(), c.granted ? 2 : 0);

        // Enabling again after an answer asks nothing more.
        watcher.enable();
        EXPECT_EQ(fake.requests, c.statusAfter == Authorization::notDetermined ? 2 : 1);
    }
}

TEST_F(CalendarWatcher, AnAnswerAfterTheWatcherIsGoneIsDropped)
{
    m_store->status = Authorization::notDetermined;
    start();
    m_scheduler.advance(0);
    ASSERT_TRUE(m_store->openRequest);
    const std::function<void(bool)> answer = m_store->openRequest;
    m_watcher.reset();
    answer(true);
}

TEST_F(CalendarWatcher, SwitchedOnLaterItConnectsThenAndSwitchedOffItForgets)
{
    m_settings.setCalendarEnabled(false);
    add(event(QStringLiteral("Standup"), 600));
    Watcher& watcher = start();
    EXPECT_TRUE(watcher.hasAccess());
    EXPECT_TRUE(watcher.calendars().isEmpty());
    EXPECT_EQ(watcher.nextEvent(), std::nullopt);

    m_settings.setCalendarEnabled(true);
    refreshed(watcher);
    EXPECT_EQ(watcher.calendars().size(), 2);
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Standup"), 600));
    EXPECT_TRUE(m_store->changeHandler);

    m_settings.setCalendarEnabled(false);
    watcher.stop();
    EXPECT_EQ(watcher.nextEvent(), std::nullopt);
    EXPECT_TRUE(m_scheduler.pendingDelays().isEmpty());
    // Nothing more is heard from the store.
    EXPECT_FALSE(m_store->changeHandler);
    watcher.refresh();
    EXPECT_EQ(watcher.nextEvent(), std::nullopt);

    m_settings.setCalendarEnabled(true);
    refreshed(watcher);
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Standup"), 600));
    EXPECT_TRUE(m_store->changeHandler);
}

// The watcher on calendar folders: an event delivered by a sync tool shows up by itself.
TEST_F(CalendarWatcher, AnEventWrittenIntoACalendarFolderBecomesTheNextEvent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("calendars"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/home")));
    auto store = std::make_unique<pendril::VdirCalendarStore>(root, QStringList(),
                                                              test::calendar("Europe/Berlin"));
    const Watcher watcher(m_settings, std::move(store), m_scheduler, m_scheduler.clock());
    ASSERT_TRUE(settled(watcher));
    ASSERT_EQ(watcher.calendars().size(), 1);
    EXPECT_EQ(watcher.nextEvent(), std::nullopt);

    const QString temporary = dir.filePath(QStringLiteral("incoming.tmp"));
    const QByteArray start = in(1800).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
    test::put(temporary, "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:1\nSUMMARY:Planning\n"
                         "DTSTART:" +
                             start + "\nEND:VEVENT\nEND:VCALENDAR\n");
    ASSERT_TRUE(QFile::rename(temporary, root + QStringLiteral("/home/1.ics")));
    EXPECT_TRUE(test::waitUntil([&] { return watcher.nextEvent().has_value(); }));
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Planning"), 1800));
}

// The store is read on a thread of its own: an answer that a newer request overtook is never
// shown, and requests made during a read give exactly one more read, whose answer is shown.
TEST_F(CalendarWatcher, AnOvertakenAnswerIsDroppedAndChangesDuringAReadGiveOneMoreRead)
{
    add(event(QStringLiteral("Standup"), 600));
    std::binary_semaphore entered(0);
    std::binary_semaphore release(0);
    bool hold = true;
    m_store->afterSearch = [&] {
        if (std::exchange(hold, false)) {
            entered.release();
            release.acquire();
        }
    };
    m_watcher =
        std::make_unique<Watcher>(m_settings, std::move(m_owned), m_scheduler, m_scheduler.clock());
    Watcher& watcher = *m_watcher;
    int nextChanges = 0;
    QObject::connect(&watcher, &Watcher::nextEventChanged, [&] { ++nextChanges; });
    ASSERT_TRUE(entered.try_acquire_for(std::chrono::seconds(60)));

    // While the first read is held, the meeting moves and the store says so, twice; the user
    // opens the popover too.
    EXPECT_TRUE(watcher.isReading());
    m_store->items.clear();
    add(event(QStringLiteral("Standup, moved"), 900));
    m_store->reportChange();
    m_store->reportChange();
    watcher.refresh();
    bool answered = false;
    watcher.afterRefresh([&] { answered = true; });
    release.release();

    ASSERT_TRUE(settled(watcher));
    EXPECT_TRUE(answered);
    EXPECT_EQ(m_store->searches.size(), 2);
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Standup, moved"), 900));
    // The first read's answer never showed.
    EXPECT_EQ(nextChanges, 1);
    EXPECT_EQ(m_scheduler.pendingDelays(), QList<double>{901});
}

// The worst of the hostile folders, read with the program's own budget, on a CPU clock that
// charges the hostile file more than a file may take: while its read is held, the main thread
// goes on answering, and the answer holds the ordinary event and leaves the file out.
TEST_F(CalendarWatcher, TheMainThreadAnswersWhileAHostileFolderIsRead)
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("calendars"));
    for (const test::HostileCalendars::Folder& folder : test::HostileCalendars::all()) {
        if (folder.name == QStringLiteral("a file of never-matching rules")) {
            folder.write(root, m_scheduler.now(), 1.0 / 8);
        }
    }
    test::FakeCpuClock cpu;
    Disk disk(root);
    std::binary_semaphore entered(0);
    std::binary_semaphore release(0);
    disk.onRead = [&](const QString& name) {
        if (name == QStringLiteral("never/all.ics")) {
            cpu.advance(pendril::CalendarSearchBudget::defaultFileCpu + 1ms);
            entered.release();
            release.acquire();
        }
    };
    pendril::Log::Capture log;
    const Watcher watcher(m_settings,
                          std::make_unique<pendril::VdirCalendarStore>(
                              root, QStringList(), test::calendar("Europe/Berlin"), disk,
                              pendril::CalendarSearchBudget{}, cpu),
                          m_scheduler, m_scheduler.clock());
    ASSERT_TRUE(entered.try_acquire_for(60s));

    // Work posted to the main thread is done while the read is held.
    QObject context;
    int answered = 0;
    for (int i = 0; i < 3; ++i) {
        QMetaObject::invokeMethod(
            &context, [&] { ++answered; }, Qt::QueuedConnection);
        ASSERT_TRUE(test::waitUntil([&] { return answered == i + 1; }, 60000));
    }
    EXPECT_TRUE(watcher.isReading());
    release.release();

    ASSERT_TRUE(settled(watcher));
    EXPECT_EQ(watcher.nextEvent(),
              next(QStringLiteral("Standup"), test::HostileCalendars::standupSeconds));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Pendril: calendar files took too long to read: never/all.ics; they are "
                       "left out until they change")))
        << log.lines().join(u'\n').toStdString();
}

// A calendar folder that cannot be watched is read with the others, once, and no read follows:
// it is not tried again after each read, which would report a change, and so another read,
// forever; nor polled. Here one folder is refused a watch (as a folder a sync tool left to root),
// or every folder is, when the system has no inotify instance left to give.
TEST_F(CalendarWatcher, AFolderThatCannotBeWatchedIsReadOnceAndNoReadFollows)
{
    using WatchMaker = std::function<std::unique_ptr<pendril::FolderWatch>(const QString& root)>;
    const struct {
        const char* name;
        WatchMaker watch;
        // Within the temporary folder; each is logged once, with why.
        QStringList unwatched;
        QString why;
        // The first read, and one after the folders it found are watched, for what a sync may
        // have written in between.
        int searches;
    } cases[] = {
        {"one folder refused",
         [](const QString& root) {
             auto watch = std::make_unique<test::FakeFolderWatch>();
             watch->refused << root + QStringLiteral("/locked");
             return watch;
         },
         {QStringLiteral("calendars/locked")},
         QStringLiteral("refused"),
         2},
        {"no inotify instance left",
         [](const QString&) {
             return std::make_unique<pendril::InotifyFolderWatch>([] {
                 errno = EMFILE;
                 return -1;
             });
         },
         {QString(), QStringLiteral("calendars"), QStringLiteral("calendars/locked"),
          QStringLiteral("calendars/work")},
         QStringLiteral("no inotify instance left: Too many open files (EMFILE, errno 24)"),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString root = dir.filePath(QStringLiteral("calendars"));
        putEvent(root + QStringLiteral("/work/1.ics"), QStringLiteral("Review"), in(3600));
        putEvent(root + QStringLiteral("/locked/1.ics"), QStringLiteral("Planning"), in(1800));
        Disk disk(root);
        auto store = std::make_unique<CountingStore>(std::make_unique<pendril::VdirCalendarStore>(
            root, QStringList(), test::calendar("Europe/Berlin"), disk,
            pendril::CalendarSearchBudget{}, pendril::CpuClock::thread(), c.watch(root)));
        CountingStore& counting = *store;
        pendril::Log::Capture log;
        const Watcher watcher(m_settings, std::move(store), m_scheduler, m_scheduler.clock());
        ASSERT_TRUE(settled(watcher));
        EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Planning"), 1800));

        ASSERT_TRUE(test::waitUntil([&] { return counting.searches == c.searches; }, 60000));
        test::runEventLoop(4 * pendril::VdirCalendarStore::settleMilliseconds);
        ASSERT_TRUE(settled(watcher));
        EXPECT_EQ(counting.searches, c.searches);
        EXPECT_EQ(disk.reads(),
                  (QStringList{QStringLiteral("locked/1.ics"), QStringLiteral("work/1.ics")}));
        QStringList expected;
        for (const QString& folder : c.unwatched) {
            expected << QStringLiteral("Pendril: cannot watch ") +
                            (folder.isEmpty() ? dir.path() : dir.filePath(folder)) +
                            QStringLiteral(" for calendar changes (") + c.why +
                            QStringLiteral("); changes there show at the next refresh");
        }
        QStringList lines = log.lines();
        lines.sort();
        expected.sort();
        EXPECT_EQ(lines, expected);
    }
}

// Turned off, the calendar holds no watch: a sync writing into the calendars, or anything else
// changing beside them, starts no read; turned on again, it watches and reads afresh.
TEST_F(CalendarWatcher, TurnedOffItWatchesNothingAndReadsNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("calendars"));
    putEvent(root + QStringLiteral("/work/1.ics"), QStringLiteral("Review"), in(3600));
    auto owned = std::make_unique<test::FakeFolderWatch>();
    test::FakeFolderWatch& watch = *owned;
    auto store = std::make_unique<CountingStore>(std::make_unique<pendril::VdirCalendarStore>(
        root, QStringList(), test::calendar("Europe/Berlin"), pendril::FileSystem::local(),
        pendril::CalendarSearchBudget{}, pendril::CpuClock::thread(), std::move(owned)));
    CountingStore& counting = *store;
    Watcher watcher(m_settings, std::move(store), m_scheduler, m_scheduler.clock());
    ASSERT_TRUE(test::waitUntil([&] { return counting.searches == 2; }, 60000));
    ASSERT_TRUE(settled(watcher));
    EXPECT_EQ(watch.watched, (QStringList{root, dir.path(), root + QStringLiteral("/work")}));

    m_settings.setCalendarEnabled(false);
    watcher.stop();
    EXPECT_TRUE(watch.watched.isEmpty());
    putEvent(root + QStringLiteral("/work/2.ics"), QStringLiteral("Standup"), in(600));
    watcher.refresh();
    test::runEventLoop(2 * pendril::VdirCalendarStore::settleMilliseconds);
    EXPECT_TRUE(watch.watched.isEmpty());
    EXPECT_EQ(counting.searches, 2);
    EXPECT_EQ(watcher.nextEvent(), std::nullopt);

    m_settings.setCalendarEnabled(true);
    refreshed(watcher);
    EXPECT_EQ(watcher.nextEvent(), next(QStringLiteral("Standup"), 600));
    ASSERT_TRUE(test::waitUntil([&] { return watch.watched.size() == 3; }, 60000));
}

} // namespace
