// Runs on a private session bus (dbus-run-session) that stands in for both buses: fakes of logind
// and the screensaver own their names on a connection of their own, so every call and signal
// crosses the bus as a real message.

#include "platform/linux/session/LogindWatcher.h"

#include "core/base/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using pendril::LogindWatcher;
namespace Log = pendril::Log;
namespace test = pendril::test;

namespace {

// The path GetSession answers with and where FakeSession is registered. The LockedHint signals are
// sent from it too.
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");

} // namespace

// logind's manager: hands out sleep inhibitors as pipes whose far ends it keeps, so a test can
// see when the watcher lets go of one.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    // Only the read ends are kept here. Each write end went to the watcher over the bus.
    ~FakeLogind() override
    {
        for (const int fd : readEnds) {
            ::close(fd);
        }
    }

    // One read end per Inhibit call, in call order: index 0 is the inhibitor taken at start, index
    // 1 the one taken again after waking.
    QList<int> readEnds;
    // Session ids passed to GetSession, so a test can check the watcher asked for its own.
    QStringList askedSessions;

    // Whether every holder of the inhibitor has closed it.
    bool released(qsizetype index) const
    {
        // With a zero timeout, poll never blocks. A pipe's read end reads end of file only once
        // every write end is closed; while one is open and empty, poll returns 0 and read is never
        // reached.
        pollfd fd{readEnds.at(index), POLLIN, 0};
        char byte = 0;
        return ::poll(&fd, 1, 0) == 1 && ::read(readEnds.at(index), &byte, 1) == 0;
    }

public slots:
    // Checks only the kind and mode of the inhibitor; the two unnamed strings are not looked at.
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString&, const QString&,
                                    const QString& mode)
    {
        EXPECT_EQ(what, QStringLiteral("sleep"));
        EXPECT_EQ(mode, QStringLiteral("delay"));
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        readEnds << ends[0];
        // The wrapper keeps its own copy of the descriptor, so closing ends[1] leaves the copy
        // that is sent as the only write end. Once the watcher closes it, released() turns true.
        QDBusUnixFileDescriptor handed(ends[1]);
        ::close(ends[1]);
        return handed;
    }

    // Answers the same path for any id.
    QDBusObjectPath GetSession(const QString& id)
    {
        askedSessions << id;
        return QDBusObjectPath(sessionPath);
    }
};

// The session object, with the one property the watcher reads.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint MEMBER lockedHint)

public:
    // Exported through the property, so setting it before start() decides what the watcher reads
    // at start.
    bool lockedHint = false;
};

class FakeScreensaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    bool active = false;

public slots:
    // The tests leave this false; every screensaver lock comes through ActiveChanged signals.
    bool GetActive() const { return active; }
};

namespace {

// The fixture shares the class's name, so inside the tests the bare name means the fixture and the
// real class is written pendril::LogindWatcher. The fakes answer on a connection of their own,
// named "fakes", while the watcher uses the session bus connection.
class LogindWatcher : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fakes.isConnected());
        ASSERT_TRUE(m_fakes.registerObject(LogindWatcher::path(), &m_logind,
                                           QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_fakes.registerObject(sessionPath, &m_sessionObject,
                                           QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(m_fakes.registerObject(pendril::LogindWatcher::screensaverPath, &m_screensaver,
                                           QDBusConnection::ExportAllSlots));
        // From here the fakes' connection owns both names. The stranger test relies on signals
        // from any other sender being ignored.
        ASSERT_TRUE(m_fakes.registerService(pendril::LogindWatcher::logindService));
        ASSERT_TRUE(m_fakes.registerService(pendril::LogindWatcher::screensaverService));
    }

    void TearDown() override
    {
        // Named connections stay registered until disconnected, so the next test's connectToBus
        // with these names would otherwise get the old ones.
        QDBusConnection::disconnectFromBus(QStringLiteral("fakes"));
        QDBusConnection::disconnectFromBus(QStringLiteral("stranger"));
    }

    static QString path() { return pendril::LogindWatcher::logindPath; }

    // Each watcher signal appends a fixed label to m_events, so a test compares the order of
    // events as one list.
    std::unique_ptr<pendril::LogindWatcher> start()
    {
        auto watcher = std::make_unique<pendril::LogindWatcher>(
            QDBusConnection::sessionBus(), QDBusConnection::sessionBus(), QStringLiteral("c7"));
        QObject::connect(watcher.get(), &pendril::LogindWatcher::willSleep,
                         [this] { m_events << QStringLiteral("will sleep"); });
        QObject::connect(watcher.get(), &pendril::LogindWatcher::didWake,
                         [this] { m_events << QStringLiteral("did wake"); });
        QObject::connect(watcher.get(), &pendril::LogindWatcher::screenLocked,
                         [this] { m_events << QStringLiteral("locked"); });
        QObject::connect(watcher.get(), &pendril::LogindWatcher::screenUnlocked,
                         [this] { m_events << QStringLiteral("unlocked"); });
        return watcher;
    }

    // PrepareForSleep carries true as sleep begins and false on waking.
    static void sendSleep(QDBusConnection& from, bool start)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            path(), pendril::LogindWatcher::managerInterface, QStringLiteral("PrepareForSleep"));
        signal << start;
        ASSERT_TRUE(from.send(signal));
    }

    // Shaped as logind's PropertiesChanged: interface, map of changed values, empty list of
    // invalidated names.
    static void sendLockedHint(QDBusConnection& from, bool on)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("PropertiesChanged"));
        signal << pendril::LogindWatcher::sessionInterface
               << QVariantMap{{QStringLiteral("LockedHint"), on}} << QStringList();
        ASSERT_TRUE(from.send(signal));
    }

    static void sendScreensaver(QDBusConnection& from, bool active)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            pendril::LogindWatcher::screensaverPath, pendril::LogindWatcher::screensaverInterface,
            QStringLiteral("ActiveChanged"));
        signal << active;
        ASSERT_TRUE(from.send(signal));
    }

    // Events arrive in order, so once the last one expected is in, none can be missing.
    bool eventsBecome(const QStringList& expected)
    {
        // Waits only until enough events are in, then compares. An extra or wrong event still
        // fails the equality.
        return test::waitUntil([&] { return m_events.size() >= expected.size(); }) &&
               m_events == expected;
    }

    QDBusConnection m_fakes =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fakes"));
    FakeLogind m_logind;
    FakeSession m_sessionObject;
    FakeScreensaver m_screensaver;
    QStringList m_events;
};

// The screen counts as locked while either source says so. Trace: hint on gives "locked".
// Screensaver on, then hint off, changes nothing. Screensaver off gives "unlocked". Hint on then
// off gives "locked", "unlocked".
TEST_F(LogindWatcher, TheScreenIsLockedWhileLogindOrTheScreensaverSaysSo)
{
    m_sessionObject.lockedHint = true;
    const auto watcher = start();
    // The hint is read at start.
    ASSERT_TRUE(eventsBecome({QStringLiteral("locked")}));
    EXPECT_EQ(m_logind.askedSessions, QStringList{QStringLiteral("c7")});

    sendScreensaver(m_fakes, true);
    sendLockedHint(m_fakes, false);
    sendScreensaver(m_fakes, false);
    sendLockedHint(m_fakes, true);
    sendLockedHint(m_fakes, false);
    EXPECT_TRUE(eventsBecome({QStringLiteral("locked"), QStringLiteral("unlocked"),
                              QStringLiteral("locked"), QStringLiteral("unlocked")}))
        << m_events.join(u',').toStdString();
    EXPECT_FALSE(watcher->isLocked());
}

TEST_F(LogindWatcher, SleepWaitsForWillSleepAndTheInhibitorIsTakenAgainAfterWaking)
{
    const auto watcher = start();
    // The inhibitor is taken without any signal, so the test waits for it.
    ASSERT_TRUE(test::waitUntil([&] { return watcher->holdsInhibitor(); }));
    ASSERT_EQ(m_logind.readEnds.size(), 1);
    EXPECT_FALSE(m_logind.released(0));

    // The inhibitor is let go only once "will sleep" has been handled.
    QObject::connect(watcher.get(), &pendril::LogindWatcher::willSleep,
                     [&] { EXPECT_FALSE(m_logind.released(0)); });
    sendSleep(m_fakes, true);
    ASSERT_TRUE(eventsBecome({QStringLiteral("will sleep")}));
    EXPECT_TRUE(watcher->isAsleep());
    // The handler connected above saw the inhibitor still held, so the release came only after
    // willSleep had been handled.
    EXPECT_TRUE(m_logind.released(0));

    sendSleep(m_fakes, false);
    ASSERT_TRUE(eventsBecome({QStringLiteral("will sleep"), QStringLiteral("did wake")}));
    ASSERT_TRUE(test::waitUntil([&] { return watcher->holdsInhibitor(); }));
    // A second pipe means a new Inhibit call after the wake.
    ASSERT_EQ(m_logind.readEnds.size(), 2);
    EXPECT_FALSE(m_logind.released(1));
}

TEST_F(LogindWatcher, SignalsFromAnyoneButTheNamesOwnerAreIgnored)
{
    const auto watcher = start();
    ASSERT_TRUE(test::waitUntil([&] { return watcher->holdsInhibitor(); }));
    QDBusConnection stranger =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stranger"));
    ASSERT_TRUE(stranger.isConnected());

    // Same path and interface as the real signals, but sent from a connection that owns neither
    // name.
    sendSleep(stranger, true);
    sendLockedHint(stranger, true);
    sendScreensaver(stranger, true);
    // The owner's signal comes after the stranger's, so once it is in the others were seen.
    sendScreensaver(m_fakes, true);
    EXPECT_TRUE(eventsBecome({QStringLiteral("locked")})) << m_events.join(u',').toStdString();
    EXPECT_FALSE(watcher->isAsleep());
    // The stranger's sleep signal did not make the watcher let go of the inhibitor.
    EXPECT_FALSE(m_logind.released(0));
}

TEST_F(LogindWatcher, WithoutLogindOneLineIsLoggedAndTheMachineNeverSleeps)
{
    // Only logind's name is dropped; the screensaver is still owned by the fakes.
    ASSERT_TRUE(m_fakes.unregisterService(pendril::LogindWatcher::logindService));
    Log::Capture log;
    const auto watcher = start();
    // Once the first line is in, the wait gives the session lookup time to fail as well.
    ASSERT_TRUE(test::waitUntil([&] { return !log.lines().isEmpty(); }));
    // The session lookup fails as well, and says nothing more.
    test::runEventLoop(200);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Pendril: couldn't ")));

    // m_fakes no longer owns logind's name, so this sleep signal is ignored. The screensaver
    // signal still is honoured.
    sendSleep(m_fakes, true);
    sendScreensaver(m_fakes, true);
    EXPECT_TRUE(eventsBecome({QStringLiteral("locked")}));
    EXPECT_FALSE(watcher->isAsleep());
}

} // namespace

#include "LogindWatcherTest.moc"
