#include "shell/instance/HandOverClient.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace pendril;

namespace {

// A listening socket whose backlog is full: one connection waits in it, unaccepted.
struct FullListener {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pendril.socket"));
    int listener = -1;
    int waiting = -1;

    FullListener()
    {
        const sockaddr_un address = *HandOverClient::address(path);
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 0), 0);
        waiting = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        EXPECT_EQ(::connect(waiting, reinterpret_cast<const sockaddr*>(&address), sizeof address),
                  0);
    }
    ~FullListener()
    {
        ::close(waiting);
        ::close(listener);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
};

// Whether the thread is inside the system call (read from /proc, so no guess about time).
bool isInSystemCall(pid_t thread, long call)
{
    QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(thread));
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return file.readAll().split(' ').value(0).toLong() == call;
}

} // namespace

TEST(HandOverClient, WaitsForRoomInAFullBacklogAndIsAnswered)
{
    FullListener holder;
    std::atomic<pid_t> asker = 0;
    std::atomic<int> result = -1;
    std::thread launch([&] {
        asker = static_cast<pid_t>(::syscall(SYS_gettid));
        result =
            HandOverClient::ask(holder.path, "reopen\n", "shown\n", QDeadlineTimer(20'000), 10'000)
                ? 1
                : 0;
    });
    // The launch waits in its connection, or (as it did) has given up at once.
    ASSERT_TRUE(test::waitUntil(
        [&] { return result != -1 || (asker != 0 && isInSystemCall(asker, SYS_connect)); },
        10'000));
    if (result != -1) {
        launch.join();
        FAIL() << "gave up on a full backlog without waiting";
    }

    // The holder takes the connection that was waiting, then the launch's, and answers it.
    ::close(::accept(holder.listener, nullptr, nullptr));
    const int peer = ::accept(holder.listener, nullptr, nullptr);
    char said[7] = {};
    std::size_t got = 0;
    while (result == -1 && got < 7) {
        const ssize_t read = ::recv(peer, said + got, 7 - got, 0);
        if (read <= 0) {
            break;
        }
        got += std::size_t(read);
    }
    EXPECT_EQ(QByteArray(said, int(got)), "reopen\n");
    ::send(peer, "shown\n", 6, MSG_NOSIGNAL);
    launch.join();
    ::close(peer);
    EXPECT_EQ(result, 1);
}

TEST(HandOverClient, GivesUpOnABacklogThatStaysFullWithinItsWait)
{
    FullListener holder;
    EXPECT_FALSE(
        HandOverClient::ask(holder.path, "reopen\n", "shown\n", QDeadlineTimer(5'000), 50));
}
