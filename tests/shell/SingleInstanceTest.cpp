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

#include <functional>
#include <sys/mount.h>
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
    QString data() const { return root.filePath(QStringLiteral("data/Pendril")); }
    QString dataLock() const { return SingleInstance::dataLockFolder(data()); }
};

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
    // Where the runtime folder serves, the data folder is not even made.
    EXPECT_EQ(first.lockFolders(), QStringList{folders.runtime()});
    EXPECT_FALSE(QFile::exists(folders.data()));

    SingleInstance second(folders.runtime(), folders.data());
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::told);
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));

    SingleInstance third(folders.runtime(), folders.data());
    EXPECT_EQ(third.claim(), SingleInstance::Outcome::told);
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 2; }));
}

TEST(SingleInstance, ALeftoverSocketFromAGoneProcessIsReplaced)
{
    const Folders folders;
    test::put(folders.runtime() + QStringLiteral("/pendril.socket"), "");

    SingleInstance first(folders.runtime(), folders.data());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    SingleInstance second(folders.runtime(), folders.data());
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::told);
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));
}

TEST(SingleInstance, AHolderThatDoesNotAnswerIsReportedUnreachable)
{
    const Folders folders;
    QLockFile holder(folders.runtime() + QStringLiteral("/pendril.lock"));
    ASSERT_TRUE(holder.tryLock(0));
    SingleInstance late(folders.runtime(), folders.data());
    EXPECT_EQ(late.claim(200), SingleInstance::Outcome::unreachable);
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
        SingleInstance second(runtime, folders.data());
        EXPECT_EQ(second.claim(), SingleInstance::Outcome::told);
        EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));
    }
}

TEST(SingleInstance, AFullRuntimeFolderLeavesTheLockToTheDataFolder)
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
    EXPECT_EQ(first.lockFolders(), QStringList{folders.dataLock()});
    EXPECT_FALSE(QFile::exists(folders.runtime() + QStringLiteral("/pendril.lock")));

    SingleInstance second(folders.runtime(), folders.data());
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::told);
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));
}

TEST(SingleInstance, LaunchesThatChoseDifferentFoldersStillMeet)
{
    const Folders folders;
    QDir().mkpath(folders.data());

    // A launch where the runtime folder serves holds the data folder's lock too, once that
    // folder exists: a launch that finds no runtime folder cannot start beside it.
    {
        SingleInstance first(folders.runtime(), folders.data());
        QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
        ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
        EXPECT_EQ(first.lockFolders(), QStringList({folders.runtime(), folders.dataLock()}));
        SingleInstance second(QString(), folders.data());
        EXPECT_EQ(second.claim(), SingleInstance::Outcome::told);
        EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));
    }

    // And the other way round; the launch that was told gives back the lock it had taken.
    SingleInstance first(QString(), folders.data());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    for (int launch = 1; launch <= 2; ++launch) {
        SingleInstance later(folders.runtime(), folders.data());
        EXPECT_EQ(later.claim(), SingleInstance::Outcome::told);
        EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == launch; }));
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
