/*
 * Tests for SingleInstance, which lets one launch per user run and has later launches tell it to
 * reopen. Folders builds an owner-only runtime folder and a data folder path that does not exist
 * yet. launchElsewhere runs a later launch's claim on its own thread while this thread keeps its
 * event loop going, so the first instance's server can answer. sendRaw writes arbitrary bytes to
 * the socket, and FullFolder mounts a full file system. The cases cover takeover from a quitting
 * holder, falling back to a lock in the data folder when the runtime folder is unfit, malformed
 * requests, and launches that find no lock anywhere.
 */
#include "shell/SingleInstance.h"

#include "core/base/Log.h"
#include "support/EventLoop.h"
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
#include <functional>
#include <memory>
#include <sys/mount.h>
#include <unistd.h>

using namespace pendril;

namespace {

// One user's folders: a private runtime folder and a data folder that does not exist yet.
struct Folders {
    QTemporaryDir root;

    Folders()
    {
        // The runtime folder is made owner-only (0700); the "one others may enter" case later
        // shows that a folder with group or other access is treated as unfit.
        EXPECT_TRUE(root.isValid());
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString runtime() const { return root.filePath(QStringLiteral("runtime")); }
    QString data() const { return root.filePath(QStringLiteral("data/Pendril")); }
    // The lock folder's path is asked of SingleInstance itself, so the tests compare against
    // whatever place it derives from the data folder.
    QString dataLock() const { return SingleInstance::dataLockFolder(data()); }
};

struct Claim {
    // Stays noLock if the thread never reaches the end of its claim.
    SingleInstance::Outcome outcome = SingleInstance::Outcome::noLock;
    bool tookOver = false;
    QStringList lockFolders;
};

// A later launch, as another process makes it: it claims on a thread of its own while this
// thread's event loop lets the running instance hear it and answer. `pause` stands for the wait
// between two tries of a lock whose holder does not answer.
Claim launchElsewhere(const QString& runtime, const QString& data, int retryMs = 10'000,
                      const SingleInstance::Pause& pause = {})
{
    Claim claim;
    // The lambda writes into claim by reference; these writes are read only after wait() has
    // joined the thread.
    const std::unique_ptr<QThread> thread(QThread::create([&] {
        SingleInstance later(runtime, data);
        if (pause) {
            later.setPause(pause);
        }
        // retryMs bounds how long the launch keeps trying a held lock whose holder does not
        // answer: 10,000 by default, 300 in the give-up case.
        claim.outcome = later.claim(1500, retryMs);
        claim.tookOver = later.tookOver();
        claim.lockFolders = later.lockFolders();
    }));
    thread->start();
    // A bare thread->wait() would block this thread's event loop, and the first instance could
    // never answer. So the test waits while running events and joins only once the thread has
    // finished.
    EXPECT_TRUE(test::waitUntil([&] { return thread->isFinished(); }, 60'000));
    thread->wait();
    return claim;
}

// Sends raw bytes to the instance's socket, as any local process could.
void sendRaw(const QString& folder, const QByteArray& bytes)
{
    QLocalSocket socket;
    // The socket sits beside the lock in the folder passed in, which is the runtime folder in
    // every use here.
    socket.connectToServer(folder + QStringLiteral("/pendril.socket"));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(bytes);
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    // Each send is a connection of its own, so the server judges each byte string separately.
    socket.disconnectFromServer();
}

// A small file system that is full, mounted over the folder while it lives; not mounted where
// the test may not mount.
class FullFolder {
public:
    explicit FullFolder(const QString& folder)
        : m_folder(QFile::encodeName(folder))
    {
        // mount succeeds only with the privilege to mount. Otherwise m_mounted stays false,
        // nothing is filled or unmounted, and the test skips. mode=0700 keeps the folder
        // owner-only, so it fails only for lack of space.
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
        if (m_mounted) {
            QFile filler(folder + QStringLiteral("/filler"));
            if (filler.open(QIODevice::WriteOnly)) {
                const QByteArray block(4096, 'x');
                // Writes 4096-byte blocks until a write or flush falls short, so 64 KiB leaves no
                // room for a lock file.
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
    // No copies, so only one object ever unmounts the folder.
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
    // When the runtime folder serves, both locks are held: the runtime folder first, then the data
    // folder's lock folder.
    EXPECT_EQ(first.lockFolders(), QStringList({folders.runtime(), folders.dataLock()}));
    EXPECT_FALSE(first.tookOver());

    // Each told launch raises reopenRequested exactly once, so the count goes 1, then 2.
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
    const QString otherRuntime = folders.root.filePath(QStringLiteral("runtime-2"));
    QDir().mkpath(otherRuntime);
    QFile::setPermissions(otherRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The step before a first run sees the place still free, and runs only then.
    int firstRunSteps = 0;
    bool placeWasFree = false;
    // The third argument is the first-run step. The lambda counts its calls and records whether
    // the data folder was still absent when it ran.
    SingleInstance first(folders.runtime(), folders.data(), [&] {
        ++firstRunSteps;
        placeWasFree = !QFile::exists(folders.data());
    });
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    EXPECT_EQ(firstRunSteps, 1);
    EXPECT_TRUE(placeWasFree);
    EXPECT_EQ(first.lockFolders(), QStringList({folders.runtime(), folders.dataLock()}));
    // The data folder and its lock folder are both created owner-only.
    EXPECT_EQ(test::modeOf(folders.data()), 0700u);
    EXPECT_EQ(test::modeOf(folders.dataLock()), 0700u);

    // Another runtime folder, or none (under su, over ssh, from cron): the same one instance.
    for (const QString& runtime : {otherRuntime, QString()}) {
        SCOPED_TRACE(runtime.toStdString());
        const Claim later = launchElsewhere(runtime, folders.data());
        EXPECT_EQ(later.outcome, SingleInstance::Outcome::told);
    }
    // Two told launches, two reopens; firstRunSteps stays 1 because later launches never run the
    // first-run step.
    EXPECT_EQ(reopened.count(), 2);
    EXPECT_EQ(firstRunSteps, 1);
    // The launch with its own runtime folder gave back the lock it had taken there.
    QLockFile otherLock(otherRuntime + QStringLiteral("/pendril.lock"));
    // tryLock(0) succeeds only when no one holds that lock file, which shows the told launch
    // released it.
    EXPECT_TRUE(otherLock.tryLock(0));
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
    // Counts the tries, and the 10 ms sleep keeps the retry loop from spinning.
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
    // Waiting for at least one pause makes sure the launch has already found the lock held before
    // the holder goes away.
    ASSERT_TRUE(test::waitUntil([&] { return pauses > 0; }, 60'000));
    EXPECT_EQ(reopened.count(), 0);
    // Destroying the holder releases its locks, so the waiting launch's next try takes them and
    // reports tookOver.
    quitting.reset();
    EXPECT_TRUE(test::waitUntil([&] { return launch->isFinished(); }, 60'000));
    launch->wait();

    // A holder that stays and never answers is given up on once the wait is over.
    SingleInstance staying(folders.runtime(), folders.data());
    ASSERT_EQ(staying.claim(), SingleInstance::Outcome::primary);
    staying.stopListening();
    // With retryMs at 300 and no one answering, the launch stops trying and reports unreachable
    // without taking over.
    const Claim given = launchElsewhere(folders.runtime(), folders.data(), 300, pause);
    EXPECT_EQ(given.outcome, SingleInstance::Outcome::unreachable);
    EXPECT_FALSE(given.tookOver);
}

TEST(SingleInstance, SomethingElseAtTheLockOrSocketPathIsSteppedAround)
{
    for (const char* name : {"pendril.lock", "pendril.socket"}) {
        SCOPED_TRACE(name);
        const Folders folders;
        // A directory placed where the lock or the socket would go.
        ASSERT_TRUE(QDir().mkpath(folders.runtime() + QLatin1Char('/') + QLatin1String(name)));
        // Log::Capture is held across the claim, which presumably logs about the blocked path.
        Log::Capture log;
        SingleInstance first(folders.runtime(), folders.data());
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
        // Whichever runtime path is blocked, the data folder's lock is held.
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
    // An empty plain file where the socket belongs; the claim replaces it with a working socket.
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
    // The lock is held by this test itself with no server behind it.
    QLockFile holder(folders.runtime() + QStringLiteral("/pendril.lock"));
    ASSERT_TRUE(holder.tryLock(0));
    SingleInstance late(folders.runtime(), folders.data());
    // claim(200, 0): with a retry time of zero, the launch reports unreachable right after finding
    // no answer.
    EXPECT_EQ(late.claim(200, 0), SingleInstance::Outcome::unreachable);
}

TEST(SingleInstance, AnythingButTheOneWordIsIgnored)
{
    const Folders folders;
    SingleInstance first(folders.runtime(), folders.data());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);

    // Rejected forms: a wrong word, the word twice on one connection, an incomplete word without
    // its newline, and 65,536 bytes (1 << 16) of 'x'.
    sendRaw(folders.runtime(), "hello\n");
    sendRaw(folders.runtime(), "reopen\nreopen\n");
    sendRaw(folders.runtime(), "reop");
    sendRaw(folders.runtime(), QByteArray(1 << 16, 'x'));
    // Gives the server 200 ms to read and drop all four before the count is checked.
    test::runEventLoop(200);
    EXPECT_EQ(reopened.count(), 0);

    // The server still answers a proper request afterwards.
    sendRaw(folders.runtime(), "reopen\n");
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
             // chown to another user's id works only as root, which is why this case is marked
             // needsRoot.
             EXPECT_EQ(::chown(QFile::encodeName(f.runtime()).constData(), 65534, 65534), 0);
             return f.runtime();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Root-only cases are skipped for other users instead of failing.
        if (c.needsRoot && ::geteuid() != 0) {
            continue;
        }
        const Folders folders;
        const QString runtime = c.runtime(folders);
        Log::Capture log;
        SingleInstance first(runtime, folders.data());
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
        // Only the data folder's lock is held, and it is still made owner-only.
        EXPECT_EQ(first.lockFolders(), QStringList{folders.dataLock()});
        EXPECT_EQ(test::modeOf(folders.dataLock()), 0700u);
        EXPECT_EQ(test::modeOf(folders.data()), 0700u);
        EXPECT_FALSE(QFile::exists(folders.runtime() + QStringLiteral("/pendril.lock")));
        // Exactly one log line reports that the runtime folder was passed over.
        EXPECT_EQ(log.lines().size(), 1);

        // Two launches, one runs.
        EXPECT_EQ(launchElsewhere(runtime, folders.data()).outcome, SingleInstance::Outcome::told);
        EXPECT_EQ(reopened.count(), 1);
    }
}

TEST(SingleInstance, AFullRuntimeFolderLeavesTheLockToTheDataFolder)
{
    const Folders folders;
    // Declared before the SingleInstance, so the mount outlives it and is removed last.
    const FullFolder full(folders.runtime());
    if (!full.mounted()) {
        GTEST_SKIP() << "no permission to mount a small file system";
    }
    Log::Capture log;
    SingleInstance first(folders.runtime(), folders.data());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    // With no room in the runtime folder, the lock falls back to the data folder alone and no lock
    // file is left behind.
    EXPECT_EQ(first.lockFolders(), QStringList{folders.dataLock()});
    EXPECT_FALSE(QFile::exists(folders.runtime() + QStringLiteral("/pendril.lock")));

    EXPECT_EQ(launchElsewhere(folders.runtime(), folders.data()).outcome,
              SingleInstance::Outcome::told);
    EXPECT_EQ(reopened.count(), 1);
}

TEST(SingleInstance, LaunchesThatChoseDifferentFoldersStillMeet)
{
    const Folders folders;
    // The data folder is made in advance, so this test does not depend on the first-run step.
    QDir().mkpath(folders.data());

    // A launch where the runtime folder serves holds the data folder's lock too: a launch that
    // finds no runtime folder cannot start beside it.
    {
        // The block scope destroys this instance, releasing both locks, before the reverse case
        // starts.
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
    // Two rounds: if the first told launch kept its runtime lock, the second would find a
    // different situation. Both being told shows it gave the lock back.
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
        // With no lock possible, the launch does not run, holds no locks, and its failure text
        // names the runtime folder.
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
