#include "shell/instance/SingleInstance.h"

#include "LockOwners.h"
#include "core/base/Log.h"
#include "support/EventLoop.h"
#include "support/FailingFileSystem.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pendril;

namespace {

// One user's folders: a private runtime folder and a data folder that does not exist yet.
struct Folders {
    QTemporaryDir root;

    Folders()
    {
        EXPECT_TRUE(root.isValid());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString runtime() const { return root.filePath(QStringLiteral("runtime")); }
    // Another private runtime folder of the same user's, as an ssh, cron or su session has.
    QString otherRuntime() const
    {
        const QString folder = root.filePath(QStringLiteral("runtime-2"));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }
    QString data() const { return root.filePath(QStringLiteral("data/Pendril")); }
    QString dataLock() const { return SingleInstance::dataLockFolder(data()); }
};

struct Claim {
    SingleInstance::Outcome outcome = SingleInstance::Outcome::noLock;
    bool tookOver = false;
    QStringList lockFolders;
    SingleInstance::Holder holder;
    int pauses = 0;
};

QString lockFile(const QString& folder)
{
    return folder + QStringLiteral("/pendril.lock");
}

// Puts a lock file in the folder, making the folder private, as a process that is gone left it.
void leaveLock(const QString& folder, const QByteArray& text)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::put(lockFile(folder), text);
}

// Pendril as it ran on this machine, in a process that is gone.
LockOwner goneHere()
{
    LockOwner owner = LockOwner::thisProcess();
    // Above any process id the system gives.
    owner.pid = 0x7ffffff0;
    return owner;
}

// What the lock file in the folder says of its process.
std::optional<LockOwner> lockSays(const QString& folder)
{
    return LockOwner::parse(test::contents(lockFile(folder)));
}

// A later launch, as another process makes it: it claims on a thread of its own while this
// thread's event loop lets the running instance hear it and answer. `pause` stands for the wait
// between two tries of a lock whose holder does not answer.
Claim launchElsewhere(const QString& runtime, const QString& data, int retryMs = 10'000,
                      const SingleInstance::Pause& pause = {})
{
    Claim claim;
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        SingleInstance later(runtime, data);
        later.setPause([&claim, &pause] {
            ++claim.pauses;
            if (pause) {
                pause();
            } else {
                QThread::msleep(10);
            }
        });
        claim.outcome = later.claim(1500, retryMs);
        claim.tookOver = later.tookOver();
        claim.lockFolders = later.lockFolders();
        claim.holder = later.holder();
    }));
    thread->start();
    EXPECT_TRUE(test::waitUntil([&] { return thread->isFinished(); }, 60'000));
    thread->wait();
    return claim;
}

// Sends raw bytes to the instance's socket, as any local process could.
void sendRaw(const QString& folder, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(folder + QStringLiteral("/pendril.socket"));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(bytes);
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    socket.disconnectFromServer();
}

// A small file system that is full, mounted over the folder while it lives; not mounted where
// the test may not mount.
class FullFolder {
public:
    explicit FullFolder(const QString& folder)
        : m_folder(QFile::encodeName(folder))
    {
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
        if (m_mounted) {
            QFile filler(folder + QStringLiteral("/filler"));
            if (filler.open(QIODevice::WriteOnly)) {
                const QByteArray block(4096, 'x');
                while (filler.write(block) == block.size() && filler.flush()) {
                }
            }
        }
    }
    ~FullFolder()
    {
        if (m_mounted) {
            ::umount2(m_folder.constData(), MNT_DETACH);
        }
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

} // namespace

TEST(SingleInstance, ASecondLaunchTellsTheFirstToReopen)
{
    const Folders folders;
    SingleInstance first(folders.runtime(), folders.data());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    EXPECT_EQ(first.lockFolders(), QStringList({folders.runtime(), folders.dataLock()}));
    EXPECT_FALSE(first.tookOver());

    EXPECT_EQ(launchElsewhere(folders.runtime(), folders.data()).outcome,
              SingleInstance::Outcome::told);
    EXPECT_EQ(reopened.count(), 1);
    EXPECT_EQ(launchElsewhere(folders.runtime(), folders.data()).outcome,
              SingleInstance::Outcome::told);
    EXPECT_EQ(reopened.count(), 2);
}

TEST(SingleInstance, AFirstRunMakesTheDataFolderForItsLockSoLaunchesWithOtherRuntimeFoldersMeet)
{
    const Folders folders;
    const QString otherRuntime = folders.otherRuntime();

    // The step before a first run sees the place still free, and runs only then.
    int firstRunSteps = 0;
    bool placeWasFree = false;
    SingleInstance first(folders.runtime(), folders.data(), [&] {
        ++firstRunSteps;
        placeWasFree = !QFile::exists(folders.data());
    });
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    EXPECT_EQ(firstRunSteps, 1);
    EXPECT_TRUE(placeWasFree);
    EXPECT_EQ(first.lockFolders(), QStringList({folders.runtime(), folders.dataLock()}));
    EXPECT_EQ(test::modeOf(folders.data()), 0700u);
    EXPECT_EQ(test::modeOf(folders.dataLock()), 0700u);

    // Another runtime folder, or none (under su, over ssh, from cron): the same one instance.
    for (const QString& runtime : {otherRuntime, QString()}) {
        SCOPED_TRACE(runtime.toStdString());
        const Claim later = launchElsewhere(runtime, folders.data());
        EXPECT_EQ(later.outcome, SingleInstance::Outcome::told);
    }
    EXPECT_EQ(reopened.count(), 2);
    EXPECT_EQ(firstRunSteps, 1);
    // The launch with its own runtime folder gave back the lock it had taken there.
    InstanceLock otherLock(otherRuntime + QStringLiteral("/pendril.lock"));
    EXPECT_EQ(otherLock.tryLock(), InstanceLock::State::held);
}

TEST(SingleInstance, ALaunchWhileTheHolderQuitsWaitsForItAndTakesOver)
{
    const Folders folders;
    auto quitting = std::make_unique<SingleInstance>(folders.runtime(), folders.data());
    QSignalSpy reopened(quitting.get(), &SingleInstance::reopenRequested);
    ASSERT_EQ(quitting->claim(), SingleInstance::Outcome::primary);
    // The quit has begun: no more answers, the locks still held.
    quitting->stopListening();

    // The launch finds the lock taken and nobody answering, and tries again; the holder goes
    // while it waits.
    std::atomic<int> pauses = 0;
    const SingleInstance::Pause pause = [&pauses] {
        ++pauses;
        QThread::msleep(10);
    };
    std::unique_ptr<QThread> launch(QThread::create([&] {
        SingleInstance later(folders.runtime(), folders.data());
        later.setPause(pause);
        EXPECT_EQ(later.claim(200), SingleInstance::Outcome::primary);
        EXPECT_TRUE(later.tookOver());
        EXPECT_EQ(later.lockFolders(), QStringList({folders.runtime(), folders.dataLock()}));
    }));
    launch->start();
    ASSERT_TRUE(test::waitUntil([&] { return pauses > 0; }, 60'000));
    EXPECT_EQ(reopened.count(), 0);
    quitting.reset();
    EXPECT_TRUE(test::waitUntil([&] { return launch->isFinished(); }, 60'000));
    launch->wait();

    // A holder that stays and never answers is given up on once the wait is over.
    SingleInstance staying(folders.runtime(), folders.data());
    ASSERT_EQ(staying.claim(), SingleInstance::Outcome::primary);
    staying.stopListening();
    const Claim given = launchElsewhere(folders.runtime(), folders.data(), 300, pause);
    EXPECT_EQ(given.outcome, SingleInstance::Outcome::unreachable);
    EXPECT_FALSE(given.tookOver);
}

TEST(SingleInstance, SomethingElseAtTheLockOrSocketPathIsSteppedAround)
{
    for (const char* name : {"pendril.lock", "pendril.socket"}) {
        SCOPED_TRACE(name);
        const Folders folders;
        ASSERT_TRUE(QDir().mkpath(folders.runtime() + QLatin1Char('/') + QLatin1String(name)));
        Log::Capture log;
        SingleInstance first(folders.runtime(), folders.data());
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
        EXPECT_TRUE(first.lockFolders().contains(folders.dataLock()));

        // Later launches reach it through the socket that works.
        for (int launch = 1; launch <= 2; ++launch) {
            EXPECT_EQ(launchElsewhere(folders.runtime(), folders.data()).outcome,
                      SingleInstance::Outcome::told);
            EXPECT_EQ(reopened.count(), launch);
        }
    }
}

TEST(SingleInstance, ALeftoverSocketFromAGoneProcessIsReplaced)
{
    const Folders folders;
    test::put(folders.runtime() + QStringLiteral("/pendril.socket"), "");

    SingleInstance first(folders.runtime(), folders.data());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    EXPECT_EQ(launchElsewhere(folders.runtime(), folders.data()).outcome,
              SingleInstance::Outcome::told);
    EXPECT_EQ(reopened.count(), 1);
}

TEST(SingleInstance, AHolderThatDoesNotAnswerIsReportedUnreachable)
{
    const Folders folders;
    QLockFile holder(folders.runtime() + QStringLiteral("/pendril.lock"));
    ASSERT_TRUE(holder.tryLock(0));
    SingleInstance late(folders.runtime(), folders.data());
    EXPECT_EQ(late.claim(200, 0), SingleInstance::Outcome::unreachable);
}

TEST(SingleInstance, AnythingButTheOneWordIsIgnored)
{
    const Folders folders;
    SingleInstance first(folders.runtime(), folders.data());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);

    sendRaw(folders.runtime(), "hello\n");
    sendRaw(folders.runtime(), "reopen\nreopen\n");
    sendRaw(folders.runtime(), "reop");
    sendRaw(folders.runtime(), QByteArray(1 << 16, 'x'));
    test::runEventLoop(200);
    EXPECT_EQ(reopened.count(), 0);

    // The server still answers a proper request afterwards, from a launch that waits for it.
    QLocalSocket launch;
    launch.connectToServer(folders.runtime() + QStringLiteral("/pendril.socket"));
    ASSERT_TRUE(launch.waitForConnected(5000));
    launch.write("reopen\n");
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));
}

TEST(SingleInstance, WhereTheRuntimeFolderCannotHoldTheLockTheDataFolderDoes)
{
    using Prepare = std::function<QString(const Folders&)>;
    const struct {
        const char* what;
        Prepare runtime;
        bool needsRoot;
    } cases[] = {
        {"no runtime folder", [](const Folders&) { return QString(); }, false},
        {"a missing one",
         [](const Folders& f) { return f.root.filePath(QStringLiteral("missing")); }, false},
        {"a file",
         [](const Folders& f) {
             const QString file = f.root.filePath(QStringLiteral("file"));
             test::put(file, "");
             return file;
         },
         false},
        {"one others may enter",
         [](const Folders& f) {
             QFile::setPermissions(f.runtime(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadGroup |
                                                    QFile::ExeGroup | QFile::ReadOther |
                                                    QFile::ExeOther);
             return f.runtime();
         },
         false},
        {"another user's",
         [](const Folders& f) {
             EXPECT_EQ(::chown(QFile::encodeName(f.runtime()).constData(), 65534, 65534), 0);
             return f.runtime();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && ::geteuid() != 0) {
            continue;
        }
        const Folders folders;
        const QString runtime = c.runtime(folders);
        Log::Capture log;
        SingleInstance first(runtime, folders.data());
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
        EXPECT_EQ(first.lockFolders(), QStringList{folders.dataLock()});
        EXPECT_EQ(test::modeOf(folders.dataLock()), 0700u);
        EXPECT_EQ(test::modeOf(folders.data()), 0700u);
        EXPECT_FALSE(QFile::exists(folders.runtime() + QStringLiteral("/pendril.lock")));
        EXPECT_EQ(log.lines().size(), 1);

        // Two launches, one runs.
        EXPECT_EQ(launchElsewhere(runtime, folders.data()).outcome, SingleInstance::Outcome::told);
        EXPECT_EQ(reopened.count(), 1);
    }
}

TEST(SingleInstance, AFullRuntimeFolderStillKeepsToOneInstance)
{
    const Folders folders;
    const FullFolder full(folders.runtime());
    if (!full.mounted()) {
        GTEST_SKIP() << "no permission to mount a small file system";
    }
    Log::Capture log;
    SingleInstance first(folders.runtime(), folders.data());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    // The kernel holds the lock, whatever its file can't say; the data folder's is held too.
    EXPECT_TRUE(first.lockFolders().contains(folders.dataLock()));
    EXPECT_FALSE(first.dataLockProblem());

    EXPECT_EQ(launchElsewhere(folders.runtime(), folders.data()).outcome,
              SingleInstance::Outcome::told);
    EXPECT_EQ(reopened.count(), 1);
}

TEST(SingleInstance, LaunchesThatChoseDifferentFoldersStillMeet)
{
    const Folders folders;
    QDir().mkpath(folders.data());

    // A launch where the runtime folder serves holds the data folder's lock too: a launch that
    // finds no runtime folder cannot start beside it.
    {
        SingleInstance first(folders.runtime(), folders.data());
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
        EXPECT_EQ(first.lockFolders(), QStringList({folders.runtime(), folders.dataLock()}));
        EXPECT_EQ(launchElsewhere(QString(), folders.data()).outcome,
                  SingleInstance::Outcome::told);
        EXPECT_EQ(reopened.count(), 1);
    }

    // And the other way round; the launch that was told gives back the lock it had taken.
    SingleInstance first(QString(), folders.data());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    for (int launch = 1; launch <= 2; ++launch) {
        EXPECT_EQ(launchElsewhere(folders.runtime(), folders.data()).outcome,
                  SingleInstance::Outcome::told);
        EXPECT_EQ(reopened.count(), launch);
    }
}

TEST(SingleInstance, WithNoLockAnywhereTheLaunchDoesNotRun)
{
    const Folders folders;
    const QString file = folders.root.filePath(QStringLiteral("file"));
    test::put(file, "");
    const struct {
        const char* what;
        QString runtime;
        QString data;
    } cases[] = {
        {"no folders at all", QString(), QString()},
        {"a data folder that cannot be made", QString(), file + QStringLiteral("/Pendril")},
        {"relative folders", QStringLiteral("runtime"), QStringLiteral("data/Pendril")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SingleInstance lonely(c.runtime, c.data);
        EXPECT_EQ(lonely.claim(), SingleInstance::Outcome::noLock);
        EXPECT_TRUE(lonely.lockFolders().isEmpty());
        EXPECT_TRUE(lonely.failure().contains(QStringLiteral("runtime folder")))
            << lonely.failure().toStdString();
    }
    // Nothing was made from an empty or relative folder.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/pendril.lock")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/.instance")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("data")));
}

TEST(SingleInstance, ALockFileThatNamesNoLiveProcessHereIsTakenOver)
{
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"an empty file (a kill or a power loss while it was written)", ""},
        {"zero bytes", QByteArray(64, '\0')},
        {"cut short", "4242\npendr"},
        {"garbage", "\x7f\x45\x4c\x46\x02\x01\xff\xfe not a lock\n"},
        {"a pid that is no number", "-17\npendril\nhost\n"},
        {"a gone process of this machine", goneHere().text()},
        {"a gone process of this machine, before it was renamed",
         [] {
             LockOwner renamed = goneHere();
             renamed.hostName = QStringLiteral("old-name-of-this-machine");
             return renamed.text();
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Folders folders;
        // Left in both folders: each is taken over.
        leaveLock(folders.runtime(), c.text);
        leaveLock(folders.dataLock(), c.text);
        Log::Capture log;
        SingleInstance first(folders.runtime(), folders.data());
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        ASSERT_EQ(first.claim(200, 0), SingleInstance::Outcome::primary);
        EXPECT_EQ(first.lockFolders(), QStringList({folders.runtime(), folders.dataLock()}));
        EXPECT_FALSE(first.foreignOwner());
        EXPECT_FALSE(first.dataLockProblem());
        EXPECT_FALSE(first.tookOver());
        for (const QString& folder : first.lockFolders()) {
            const std::optional<LockOwner> now = lockSays(folder);
            ASSERT_TRUE(now) << folder.toStdString();
            EXPECT_EQ(*now, LockOwner::thisProcess());
        }
        // And it is the one instance now.
        EXPECT_EQ(launchElsewhere(folders.runtime(), folders.data()).outcome,
                  SingleInstance::Outcome::told);
        EXPECT_EQ(reopened.count(), 1);
    }
}

TEST(SingleInstance, ADataLockFromAnotherMachineIsTakenOverOnlyAtTheUsersWord)
{
    const Folders folders;
    const QByteArray foreign = test::anotherMachine().text();
    leaveLock(folders.dataLock(), foreign);
    // The other machine's socket in the folder both share: never this process's to remove.
    const QString theirSocket = folders.dataLock() + QStringLiteral("/pendril.socket");
    test::put(theirSocket, "theirs");

    {
        Log::Capture log;
        SingleInstance first(folders.runtime(), folders.data());
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        ASSERT_EQ(first.claim(200, 0), SingleInstance::Outcome::primary);
        ASSERT_TRUE(first.foreignOwner());
        EXPECT_EQ(*first.foreignOwner(), test::anotherMachine());
        // Until the user says, the file says what it said, and this process holds it.
        EXPECT_EQ(test::contents(lockFile(folders.dataLock())), foreign);
        EXPECT_EQ(launchElsewhere(folders.runtime(), folders.data()).outcome,
                  SingleInstance::Outcome::told);
        EXPECT_EQ(reopened.count(), 1);
        EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("laptop-at-home")));
    }
    // The user left: the next launch asks again.
    {
        SingleInstance again(folders.runtime(), folders.data());
        ASSERT_EQ(again.claim(200, 0), SingleInstance::Outcome::primary);
        ASSERT_TRUE(again.foreignOwner());

        // The user said to start: the lock is this process's, and no launch asks any more.
        Log::Capture log;
        again.takeOverForeignLock();
        EXPECT_FALSE(again.foreignOwner());
        EXPECT_EQ(lockSays(folders.dataLock()), LockOwner::thisProcess());
        again.stopListening();
    }
    EXPECT_EQ(test::contents(theirSocket), "theirs");
    SingleInstance after(folders.runtime(), folders.data());
    ASSERT_EQ(after.claim(200, 0), SingleInstance::Outcome::primary);
    EXPECT_FALSE(after.foreignOwner());

    // A lock the other machine let go at the end of a clean quit is taken over at once.
    const Folders clean;
    LockOwner ended = test::anotherMachine();
    ended.endedAt = 123'456;
    leaveLock(clean.dataLock(), ended.text());
    SingleInstance next(clean.runtime(), clean.data());
    ASSERT_EQ(next.claim(200, 0), SingleInstance::Outcome::primary);
    EXPECT_FALSE(next.foreignOwner());
    EXPECT_FALSE(next.tookOver());
    EXPECT_EQ(lockSays(clean.dataLock()), LockOwner::thisProcess());
}

TEST(SingleInstance, AHolderThatCanNeverAnswerIsReportedAtOnceWithWhatIsWrong)
{
    const Folders folders;
    QDir().mkpath(folders.dataLock());
    QFile::setPermissions(folders.dataLock(),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // On another machine that shares the data folder (a home on a network drive): its lock is
    // held there, and it has no socket here.
    {
        InstanceLock there(lockFile(folders.dataLock()));
        ASSERT_EQ(there.tryLock(), InstanceLock::State::held);
        ASSERT_TRUE(there.write(test::anotherMachine()));
        const Claim claim = launchElsewhere(QString(), folders.data(), 60'000);
        EXPECT_EQ(claim.outcome, SingleInstance::Outcome::unreachable);
        EXPECT_EQ(claim.pauses, 0);
        EXPECT_TRUE(claim.holder.elsewhere);
        EXPECT_EQ(claim.holder.owner, test::anotherMachine());
    }

    // Stopped (Ctrl+Z, a debugger): a process of its own holds the lock, says so and stops.
    const QByteArray path = QFile::encodeName(lockFile(folders.dataLock()));
    const QByteArray me = LockOwner::thisProcess().text();
    const QByteArray afterPid = me.mid(me.indexOf('\n'));
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Only system calls from here on.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::_exit(1);
        }
        char pid[16];
        const int length = std::snprintf(pid, sizeof pid, "%d", int(::getpid()));
        [[maybe_unused]] ssize_t wrote = ::write(fd, pid, size_t(length));
        wrote = ::write(fd, afterPid.constData(), size_t(afterPid.size()));
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));
    const Claim claim = launchElsewhere(folders.runtime(), folders.data(), 60'000);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(claim.outcome, SingleInstance::Outcome::unreachable);
    EXPECT_EQ(claim.pauses, 0);
    EXPECT_TRUE(claim.holder.stopped);
    EXPECT_FALSE(claim.holder.elsewhere);
    ASSERT_TRUE(claim.holder.owner);
    EXPECT_EQ(claim.holder.owner->pid, holder);

    // Gone: the lock is free, whatever the file still says.
    EXPECT_EQ(launchElsewhere(folders.runtime(), folders.data()).outcome,
              SingleInstance::Outcome::primary);
}

TEST(SingleInstance, ALaunchMadeWhileTheHolderQuitStandsForAReopen)
{
    // The holder ends cleanly at 10 s on the boot clock; its lock file says so.
    constexpr qint64 ended = 10'000;
    const struct {
        const char* what;
        bool clean;
        qint64 launchedAt;
        bool reopens;
    } cases[] = {
        {"launched while it quit, tried after it had gone", true, ended - 300, true},
        {"launched just after it had gone", true, ended + SingleInstance::relaunchGraceMs, true},
        {"launched well after", true, ended + SingleInstance::relaunchGraceMs + 1, false},
        {"the holder crashed", false, ended - 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Folders folders;
        qint64 now = 1000;
        auto holder = std::make_unique<SingleInstance>(folders.runtime(), folders.data());
        holder->setClock([&now] { return now; });
        ASSERT_EQ(holder->claim(), SingleInstance::Outcome::primary);
        now = ended;
        if (c.clean) {
            holder.reset();
        } else {
            // A crash: the kernel lets go of the locks, and the files say nothing more.
            const QByteArray runtimeText = test::contents(lockFile(folders.runtime()));
            const QByteArray dataText = test::contents(lockFile(folders.dataLock()));
            holder.reset();
            test::put(lockFile(folders.runtime()), runtimeText);
            test::put(lockFile(folders.dataLock()), dataText);
        }

        SingleInstance later(folders.runtime(), folders.data());
        later.setClock([&now] { return now; });
        later.setLaunchedAt(c.launchedAt);
        ASSERT_EQ(later.claim(), SingleInstance::Outcome::primary);
        EXPECT_EQ(later.tookOver(), c.reopens);
        // Its own start is a plain one to whoever comes next.
        EXPECT_EQ(lockSays(folders.dataLock()), LockOwner::thisProcess());
    }
}

TEST(SingleInstance, ALockFolderOpenToOthersIsMadePrivateAgain)
{
    const Folders folders;
    // Restored with a copy that didn't keep the modes.
    ASSERT_TRUE(QDir().mkpath(folders.dataLock()));
    QFile::setPermissions(folders.dataLock(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther);
    Log::Capture log;
    SingleInstance first(folders.runtime(), folders.data());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    EXPECT_EQ(test::modeOf(folders.dataLock()), 0700u);
    EXPECT_EQ(first.lockFolders(), QStringList({folders.runtime(), folders.dataLock()}));
    EXPECT_FALSE(first.dataLockProblem());

    // A launch with another runtime folder (ssh, cron, su) meets it through the data folder.
    const QString otherRuntime = folders.otherRuntime();
    EXPECT_EQ(launchElsewhere(otherRuntime, folders.data()).outcome, SingleInstance::Outcome::told);
    EXPECT_EQ(reopened.count(), 1);
}

TEST(SingleInstance, WithoutTheDataLockEveryLaunchIsToldToKeepOffTheDataFolder)
{
    const Folders folders;
    const QString otherRuntime = folders.otherRuntime();
    // The lock folder can't be made: a read-only or full data folder.
    test::FailingFileSystem files;
    files.failMakeFolder = true;

    // The desktop's launch and one over ssh, each with a runtime folder of its own: each may
    // run, and neither may write the data folder.
    std::vector<std::unique_ptr<SingleInstance>> launches;
    for (const QString& runtime : {folders.runtime(), otherRuntime}) {
        SCOPED_TRACE(runtime.toStdString());
        Log::Capture log;
        auto launch = std::make_unique<SingleInstance>(runtime, folders.data());
        launch->setFiles(files);
        ASSERT_EQ(launch->claim(), SingleInstance::Outcome::primary);
        EXPECT_EQ(launch->lockFolders(), QStringList{runtime});
        ASSERT_TRUE(launch->dataLockProblem());
        EXPECT_TRUE(launch->dataLockProblem()->contains(
            test::FailingFileSystem::message(QStringLiteral("makeFolder"))))
            << launch->dataLockProblem()->toStdString();
        launches.push_back(std::move(launch));
    }

    // Another user's lock folder can't be repaired either.
    if (::geteuid() == 0) {
        const Folders foreign;
        ASSERT_TRUE(QDir().mkpath(foreign.dataLock()));
        ASSERT_EQ(::chown(QFile::encodeName(foreign.dataLock()).constData(), 65534, 65534), 0);
        SingleInstance launch(foreign.runtime(), foreign.data());
        Log::Capture log;
        ASSERT_EQ(launch.claim(), SingleInstance::Outcome::primary);
        EXPECT_TRUE(launch.dataLockProblem());
        EXPECT_EQ(launch.lockFolders(), QStringList{foreign.runtime()});
    }
}
