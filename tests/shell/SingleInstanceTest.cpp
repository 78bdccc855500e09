#include "shell/SingleInstance.h"

#include "core/base/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace pendril;

namespace {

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

} // namespace

TEST(SingleInstance, ASecondLaunchTellsTheFirstToReopen)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);

    SingleInstance second(folder.path());
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::told);
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));

    SingleInstance third(folder.path());
    EXPECT_EQ(third.claim(), SingleInstance::Outcome::told);
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 2; }));
}

TEST(SingleInstance, ALeftoverSocketFromAGoneProcessIsReplaced)
{
    QTemporaryDir folder;
    QFile leftover(folder.filePath(QStringLiteral("pendril.socket")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();

    SingleInstance first(folder.path());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);
    SingleInstance second(folder.path());
    EXPECT_EQ(second.claim(), SingleInstance::Outcome::told);
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));
}

TEST(SingleInstance, AHolderThatDoesNotAnswerIsReportedUnreachable)
{
    QTemporaryDir folder;
    QLockFile holder(folder.filePath(QStringLiteral("pendril.lock")));
    ASSERT_TRUE(holder.tryLock(0));
    SingleInstance late(folder.path());
    EXPECT_EQ(late.claim(200), SingleInstance::Outcome::unreachable);
}

TEST(SingleInstance, AnythingButTheOneWordIsIgnored)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    QSignalSpy reopened(&first, &SingleInstance::reopenRequested);
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::primary);

    sendRaw(folder.path(), "hello\n");
    sendRaw(folder.path(), "reopen\nreopen\n");
    sendRaw(folder.path(), "reop");
    sendRaw(folder.path(), QByteArray(1 << 16, 'x'));
    test::runEventLoop(200);
    EXPECT_EQ(reopened.count(), 0);

    // The server still answers a proper request afterwards.
    sendRaw(folder.path(), "reopen\n");
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));
}

TEST(SingleInstance, AnUnusableFolderRunsUnguarded)
{
    Log::Capture log;
    SingleInstance lonely(QStringLiteral("/nonexistent/folder"));
    EXPECT_EQ(lonely.claim(), SingleInstance::Outcome::primary);
    EXPECT_EQ(log.lines().size(), 1);
}
