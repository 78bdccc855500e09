// The built program, launched as a user launches it: a process of its own on the offscreen
// platform, with XDG folders of its own and this run's private session bus (dbus-run-session),
// where a fake notification server stands in for the desktop's.

#include "app/BackupManager.h"
#include "core/storage/JSONStore.h"
#include "core/storage/PendrilBackup.h"
#include "support/EventLoop.h"
#include "support/FakeNotificationServer.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>

using namespace pendril;

namespace {

// Start-up on a loaded machine under the sanitizers can take a while; a hang still fails.
constexpr int startDeadlineMs = 90'000;

// Folders of one user: home, XDG data, config and cache, and the private runtime folder the
// single-instance guard listens in.
struct UserFolders {
    QTemporaryDir root;

    UserFolders()
    {
        EXPECT_TRUE(root.isValid());
        for (const char* name : {"home", "data", "config", "cache", "state", "runtime"}) {
            QDir().mkpath(path(name));
        }
        QFile::setPermissions(path("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const char* name) const { return root.path() + QLatin1Char('/') + name; }
    QString dataFolder() const { return path("data") + QStringLiteral("/Pendril"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), path("home"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path("state"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return env;
    }
};

// One run of the program, its journal lines collected as they come.
class Launch {
public:
    explicit Launch(const UserFolders& user)
    {
        m_process.setProcessEnvironment(user.environment());
        m_process.setProgram(QStringLiteral(PENDRIL_EXECUTABLE));
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_journal += m_process.readAllStandardError(); });
        m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        QObject::connect(&m_process, &QProcess::started, &m_process, [this] { m_clock.start(); });
        QObject::connect(&m_process, &QProcess::finished, &m_process,
                         [this] { m_lifetimeMs = m_clock.elapsed(); });
        m_process.start();
    }

    ~Launch()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10'000);
        }
    }

    Launch(const Launch&) = delete;
    Launch& operator=(const Launch&) = delete;

    bool running() const { return m_process.state() == QProcess::Running; }
    // Started and ended since.
    bool ended() const { return m_process.state() == QProcess::NotRunning; }
    qint64 pid() const { return m_process.processId(); }
    bool finished(int deadlineMs = startDeadlineMs)
    {
        return test::waitUntil([this] { return m_process.state() == QProcess::NotRunning; },
                               deadlineMs);
    }
    bool logged(const QString& line, int deadlineMs = startDeadlineMs)
    {
        return test::waitUntil([&] { return journal().contains(line); }, deadlineMs);
    }
    // Sends a signal, as a terminal, a session or a debugger does.
    void signal(int number) const { ::kill(pid_t(m_process.processId()), number); }

    // Milliseconds from the start to the end of the process.
    qint64 lifetimeMs() const { return m_lifetimeMs; }
    // The files the process has mapped (its libraries among them), one a line.
    QString mappedFiles() const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process.processId()));
        return maps.open(QIODevice::ReadOnly) ? QString::fromUtf8(maps.readAll()) : QString();
    }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    QString journal() const { return QString::fromUtf8(m_journal); }

private:
    QElapsedTimer m_clock;
    qint64 m_lifetimeMs = -1;
    QByteArray m_journal;
    // Last: it goes first, while what its signals write to still exists.
    QProcess m_process;
};

// Where the journal shows who a process was.
std::string journalOf(const Launch& launch)
{
    return "journal:\n" + launch.journal().toStdString();
}

// The program listens for other launches: it is up. False as soon as it has ended instead.
bool listening(const UserFolders& user, const Launch& launch)
{
    const QString socket = user.path("runtime") + QStringLiteral("/pendril.socket");
    return test::waitUntil([&] { return QFile::exists(socket) || launch.ended(); },
                           startDeadlineMs) &&
           !launch.ended();
}

void expectCleanQuit(Launch& launch, int signal = SIGTERM)
{
    launch.signal(signal);
    ASSERT_TRUE(launch.finished()) << journalOf(launch);
    EXPECT_EQ(launch.exitStatus(), QProcess::NormalExit) << journalOf(launch);
    EXPECT_EQ(launch.exitCode(), 0) << journalOf(launch);
}

} // namespace

TEST(AppDelegateProcess, ASecondLaunchLeavesAtOnceAndTheFirstOpensItsPopover)
{
    const UserFolders user;
    Launch first(user);
    // Listening: the guard's socket is there.
    ASSERT_TRUE(test::waitUntil(
        [&] { return QFile::exists(user.path("runtime") + QStringLiteral("/pendril.socket")); },
        startDeadlineMs))
        << journalOf(first);

    // The second leaves without a start-up of its own: nothing in its journal. How fast it leaves
    // is a figure for the record, not a pass mark, so a loaded machine fails nothing.
    Launch second(user);
    ASSERT_TRUE(second.finished()) << journalOf(second);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << journalOf(second);
    EXPECT_EQ(second.journal(), QString()) << journalOf(second);
    testing::Test::RecordProperty("secondLaunchMs", std::to_string(second.lifetimeMs()));

    ASSERT_TRUE(first.logged(QStringLiteral("Pendril: a launch asked for Pendril")))
        << journalOf(first);
    EXPECT_TRUE(first.running());

    // Still the one instance, and still answering: a third launch is sent on its way as well.
    Launch third(user);
    ASSERT_TRUE(third.finished()) << journalOf(third);
    EXPECT_EQ(third.exitCode(), 0) << journalOf(third);
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return first.journal().count(QStringLiteral("Pendril: a launch asked for Pendril")) ==
                   2;
        },
        startDeadlineMs))
        << journalOf(first);

    expectCleanQuit(first);
}

TEST(AppDelegateProcess, ALaunchThatRestoredFromABackupPostsOneNotification)
{
    const UserFolders user;
    // A damaged task list beside a backup from yesterday that holds one task.
    TaskItem kept;
    kept.id = QUuid::createUuid();
    kept.title = QStringLiteral("Kept through the restore");
    // Whole seconds, as the files keep them.
    kept.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    const TaskList tasks({kept});
    const QDateTime yesterday = QDateTime::currentDateTimeUtc().addDays(-1);
    QDir().mkpath(user.dataFolder() + QStringLiteral("/Backups"));
    BackupManager::write(
        PendrilBackup(QStringLiteral("1.0"), yesterday, tasks, {}, std::nullopt, {}),
        user.dataFolder() + QStringLiteral("/Backups/daily-") +
            yesterday.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".json"),
        FileSystem::local());
    QFile damaged(user.dataFolder() + QStringLiteral("/tasks.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"items\": [");
    damaged.close();

    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                        QStringLiteral("notification-server"));
    test::FakeNotificationServer server(bus);
    ASSERT_TRUE(server.publish()) << "the name is taken: run under dbus-run-session";

    Launch launch(user);
    ASSERT_TRUE(test::waitUntil([&] { return !server.notifies.isEmpty(); }, startDeadlineMs))
        << journalOf(launch);
    expectCleanQuit(launch);
    // Whatever the program sent before it ended has reached the server after a round trip.
    bus.interface()->serviceOwner(test::FakeNotificationServer::service);
    test::runEventLoop(100);

    ASSERT_EQ(server.notifies.size(), 1) << journalOf(launch);
    const test::ReceivedNotify& notice = server.notifies.constFirst();
    EXPECT_EQ(notice.appName, QStringLiteral("Pendril"));
    // Filed under the program's desktop entry, with its icon: run from the build tree, where no
    // icon theme has it, the icon file beside the program.
    EXPECT_EQ(notice.hints.value(QStringLiteral("desktop-entry")),
              QVariant(QStringLiteral("pendril")));
    const QString icon = QFileInfo(QStringLiteral(PENDRIL_EXECUTABLE)).absolutePath() +
                         QStringLiteral("/resources/pendril.svg");
    ASSERT_TRUE(QFileInfo::exists(icon));
    EXPECT_EQ(notice.appIcon, QUrl::fromLocalFile(icon).toString());
    EXPECT_EQ(notice.summary, QStringLiteral("Pendril restored your data"));
    EXPECT_TRUE(notice.body.startsWith(QStringLiteral(
        "Pendril couldn't read your tasks, so it restored them from the backup of ")))
        << notice.body.toStdString();

    // The restored list is what the data folder holds after the quit.
    const auto saved =
        JSONStore<TaskList>(user.dataFolder() + QStringLiteral("/tasks.json")).read();
    ASSERT_TRUE(saved.loaded()) << journalOf(launch);
    EXPECT_EQ(saved.loaded()->value, tasks);
    server.withdraw();
}

TEST(AppDelegateProcess, ARunThatPlaysNoSoundMapsNoSoundLibrary)
{
    const UserFolders user;
    Launch launch(user);
    ASSERT_TRUE(test::waitUntil(
        [&] { return QFile::exists(user.path("runtime") + QStringLiteral("/pendril.socket")); },
        startDeadlineMs))
        << journalOf(launch);
    // Past start-up: its last steps run on the next turns of the event loop.
    test::runEventLoop(300);

    const QString maps = launch.mappedFiles();
    ASSERT_TRUE(maps.contains(QStringLiteral("libQt6Core"))) << maps.toStdString();
    EXPECT_FALSE(maps.contains(QStringLiteral("libSDL2"))) << maps.toStdString();
    EXPECT_FALSE(maps.contains(QStringLiteral("libcanberra"))) << maps.toStdString();
    expectCleanQuit(launch);
}

TEST(AppDelegateProcess, ALockFileLeftEmptyByACrashDoesNotBlockTheStart)
{
    const UserFolders user;
    // A kill or a power loss while the lock files were written.
    const QString lockFolder = user.dataFolder() + QStringLiteral("/.instance");
    ASSERT_TRUE(QDir().mkpath(lockFolder));
    QFile::setPermissions(lockFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const QString& folder : {lockFolder, user.path("runtime")}) {
        QFile empty(folder + QStringLiteral("/pendril.lock"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }

    Launch launch(user);
    ASSERT_TRUE(listening(user, launch)) << journalOf(launch);
    EXPECT_TRUE(launch.running()) << journalOf(launch);
    expectCleanQuit(launch);
}

TEST(AppDelegateProcess, AHangUpQuitsAsTheQuitCommandDoes)
{
    const UserFolders user;
    Launch launch(user);
    ASSERT_TRUE(listening(user, launch)) << journalOf(launch);
    // The end of the session: the quit path runs to its end, which the lock file records.
    expectCleanQuit(launch, SIGHUP);
    QFile lock(user.dataFolder() + QStringLiteral("/.instance/pendril.lock"));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_TRUE(lock.readAll().contains("\nended ")) << journalOf(launch);
}

TEST(AppDelegateProcess, ALaunchBesideAStoppedPendrilSaysWhatIsWrongAndWaitsToBeRead)
{
    const UserFolders user;
    Launch first(user);
    ASSERT_TRUE(listening(user, first)) << journalOf(first);
    first.signal(SIGSTOP);

    Launch second(user);
    // Said where the user looks: the prompt stays up until the user has read it.
    ASSERT_TRUE(second.logged(QStringLiteral("Pendril: another Pendril is running but is stopped")))
        << journalOf(second);
    EXPECT_TRUE(second.running()) << journalOf(second);
    second.signal(SIGKILL);
    ASSERT_TRUE(second.finished()) << journalOf(second);

    first.signal(SIGCONT);
    // The stopped one heard no request from the launch that couldn't be answered: only the
    // next launch's.
    Launch third(user);
    ASSERT_TRUE(third.finished()) << journalOf(third);
    EXPECT_EQ(third.exitCode(), 0) << journalOf(third);
    ASSERT_TRUE(first.logged(QStringLiteral("Pendril: a launch asked for Pendril")))
        << journalOf(first);
    expectCleanQuit(first);
    EXPECT_EQ(first.journal().count(QStringLiteral("Pendril: a launch asked for Pendril")), 1)
        << journalOf(first);
}
