#include "shell/instance/HandOverServer.h"

#include "core/base/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pendril;

namespace {

// A private folder with the server's socket path in it.
struct SocketFolder {
    QTemporaryDir root;
    QString path() const { return root.filePath(QStringLiteral("pendril.socket")); }
};

// Asks the server to reopen as a later launch does, and waits for its answer as the launch
// does; true once it was answered.
bool askToReopen(const QString& path)
{
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000)) {
        return false;
    }
    socket.write(HandOverServer::reopenMessage);
    if (!socket.waitForBytesWritten(5000)) {
        return false;
    }
    QByteArray answer;
    test::waitUntil([&] {
        answer += socket.readAll();
        return answer.size() >= HandOverServer::shownAnswer.size() ||
               socket.state() == QLocalSocket::UnconnectedState;
    });
    return answer == HandOverServer::shownAnswer;
}

int openDescriptors()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Lowers this process's limit of open descriptors while it lives.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        m_set = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;

    bool set() const { return m_set; }

private:
    rlimit m_saved{};
    bool m_set = false;
};

// A process of its own that opens `count` connections to the socket, one after the other, and
// holds them until told to go: the peers of a flood, whose descriptors are not this process's.
class Flood {
public:
    Flood(const QString& path, int count)
    {
        if (::pipe2(m_done, O_CLOEXEC) != 0 || ::pipe2(m_go, O_CLOEXEC) != 0) {
            return;
        }
        const QByteArray native = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls from here on.
            ::close(m_done[0]);
            ::close(m_go[1]);
            rlimit limit{};
            ::getrlimit(RLIMIT_NOFILE, &limit);
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
            int connected = 0;
            for (int i = 0; i < count; ++i) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                         sizeof address) == 0) {
                    ++connected;
                }
            }
            const unsigned char report = connected == count ? 1 : 0;
            [[maybe_unused]] const ssize_t written = ::write(m_done[1], &report, 1);
            char go = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_go[0], &go, 1);
            ::_exit(0);
        }
        ::close(m_done[1]);
        ::close(m_go[0]);
        m_done[1] = m_go[0] = -1;
        ::fcntl(m_done[0], F_SETFL, O_NONBLOCK);
    }

    ~Flood()
    {
        if (m_pid > 0) {
            ::close(m_go[1]);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_done[0]);
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    // Whether the flood has made all its connections; false until it has.
    std::optional<bool> finished()
    {
        unsigned char report = 0;
        if (::read(m_done[0], &report, 1) == 1) {
            m_result = report == 1;
        }
        return m_result;
    }

private:
    pid_t m_pid = -1;
    int m_done[2] = {-1, -1};
    int m_go[2] = {-1, -1};
    std::optional<bool> m_result;
};

} // namespace

TEST(HandOverServer, IdlePeersBeyondTheCapPushOutTheOldest)
{
    const SocketFolder folder;
    HandOverServer server;
    QSignalSpy reopened(&server, &HandOverServer::reopenRequested);
    ASSERT_TRUE(server.listen(folder.path()));

    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < HandOverServer::maxPeers + 20; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(folder.path());
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    ASSERT_TRUE(test::waitUntil([&] {
        return std::count_if(idle.begin(), idle.end(), [](const auto& socket) {
                   return socket->state() == QLocalSocket::UnconnectedState;
               }) == 20;
    }));
    EXPECT_EQ(server.peerCount(), HandOverServer::maxPeers);
    // The oldest went first.
    EXPECT_EQ(idle.front()->state(), QLocalSocket::UnconnectedState);
    EXPECT_EQ(idle.back()->state(), QLocalSocket::ConnectedState);

    // A launch is still heard.
    ASSERT_TRUE(askToReopen(folder.path()));
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));
}

TEST(HandOverServer, KeepsListeningThroughAFloodLargerThanItsDescriptorLimit)
{
    const SocketFolder folder;
    HandOverServer server;
    QSignalSpy reopened(&server, &HandOverServer::reopenRequested);
    ASSERT_TRUE(server.listen(folder.path()));

    // 1,100 peers from another process while this one may open far fewer descriptors: the cap
    // on peers keeps it from running out. (Running out itself cannot be shown here: the
    // sanitizers need a spare descriptor for their own checks.)
    Flood flood(folder.path(), 1100);
    {
        const DescriptorLimit limit(
            static_cast<rlim_t>(openDescriptors() + HandOverServer::maxPeers + 16));
        ASSERT_TRUE(limit.set());
        ASSERT_TRUE(test::waitUntil([&] { return flood.finished().has_value(); }, 60'000));
        EXPECT_TRUE(*flood.finished());
        EXPECT_LE(server.peerCount(), HandOverServer::maxPeers);
    }
    EXPECT_TRUE(server.isListening());
    EXPECT_TRUE(QFile::exists(folder.path()));
    ASSERT_TRUE(askToReopen(folder.path()));
    EXPECT_TRUE(test::waitUntil([&] { return reopened.count() == 1; }));
}

TEST(HandOverServer, AnswersATakenRequestAndGoesSilentOnceStopped)
{
    const SocketFolder folder;
    HandOverServer server;
    QSignalSpy reopened(&server, &HandOverServer::reopenRequested);
    ASSERT_TRUE(server.listen(folder.path()));

    QLocalSocket launch;
    launch.connectToServer(folder.path());
    ASSERT_TRUE(launch.waitForConnected(5000));
    launch.write(HandOverServer::reopenMessage);
    QByteArray answer;
    ASSERT_TRUE(test::waitUntil([&] {
        answer += launch.readAll();
        return answer.size() >= HandOverServer::shownAnswer.size();
    }));
    EXPECT_EQ(answer, HandOverServer::shownAnswer);
    EXPECT_EQ(reopened.count(), 1);

    // Stopped (the program quits): a peer being served is let go unanswered, and nobody can
    // connect any more.
    QLocalSocket waiting;
    waiting.connectToServer(folder.path());
    ASSERT_TRUE(waiting.waitForConnected(5000));
    ASSERT_TRUE(test::waitUntil([&] { return server.peerCount() == 1; }));
    server.stop();
    EXPECT_FALSE(server.isListening());
    EXPECT_FALSE(QFile::exists(folder.path()));
    EXPECT_TRUE(test::waitUntil([&] { return waiting.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_TRUE(waiting.readAll().isEmpty());
    QLocalSocket late;
    late.connectToServer(folder.path());
    EXPECT_FALSE(late.waitForConnected(1000));
    EXPECT_EQ(reopened.count(), 1);
}

TEST(HandOverServer, AtTheEndRemovesOnlyTheSocketItMade)
{
    const SocketFolder folder;
    HandOverServer server;
    ASSERT_TRUE(server.listen(folder.path()));
    // Another process (on a machine that shares the folder, say) put its own at the path.
    ASSERT_EQ(::unlink(QFile::encodeName(folder.path()).constData()), 0);
    QFile other(folder.path());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("theirs");
    other.close();
    server.stop();
    EXPECT_FALSE(server.isListening());
    EXPECT_TRUE(QFile::exists(folder.path()));
}

TEST(HandOverServer, APathItCannotUseIsReported)
{
    const SocketFolder folder;
    HandOverServer server;
    Log::Capture log;
    EXPECT_FALSE(server.listen(folder.root.filePath(QStringLiteral("missing/pendril.socket"))));
    EXPECT_FALSE(server.listen(QStringLiteral("/") + QString(200, u'x')));
    EXPECT_FALSE(server.isListening());
    EXPECT_EQ(log.lines().size(), 2);
}

namespace {

// A raw connection to the server's socket, made while this thread's event loop is not running,
// so that the server sees it only later, with whatever it said by then.
class Peer {
public:
    explicit Peer(const QString& path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray native = QFile::encodeName(path);
        std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
        m_connected =
            ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Peer() { leave(); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool connected() const { return m_connected; }
    void say(const QByteArray& bytes)
    {
        ASSERT_EQ(::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL),
                  bytes.size());
    }
    // What the server answered so far, without waiting.
    QByteArray heard()
    {
        char buffer[64];
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            m_heard.append(buffer, got);
        }
        return m_heard;
    }
    // Leaves, as a launch that gave up does.
    void leave()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    QByteArray m_heard;
};

} // namespace

TEST(HandOverServer, ARequestWhoseLaunchHasLeftIsDropped)
{
    const SocketFolder folder;
    HandOverServer server;
    QSignalSpy reopened(&server, &HandOverServer::reopenRequested);
    ASSERT_TRUE(server.listen(folder.path()));

    // While the program was stopped or busy, launches asked and gave up one after the other; the
    // last one still waits.
    std::vector<std::unique_ptr<Peer>> gone;
    for (int i = 0; i < 7; ++i) {
        gone.push_back(std::make_unique<Peer>(folder.path()));
        ASSERT_TRUE(gone.back()->connected());
        gone.back()->say(HandOverServer::reopenMessage);
        gone.back()->leave();
    }
    Peer waiting(folder.path());
    ASSERT_TRUE(waiting.connected());
    waiting.say(HandOverServer::reopenMessage);

    // The program runs again: only the launch that waits is answered, once.
    ASSERT_TRUE(test::waitUntil([&] { return waiting.heard() == HandOverServer::shownAnswer; }));
    test::runEventLoop(100);
    EXPECT_EQ(reopened.count(), 1);
    EXPECT_EQ(server.peerCount(), 0);
}

TEST(HandOverServer, ALaunchAmongAFloodOfIdlePeersIsAnswered)
{
    const SocketFolder folder;
    HandOverServer server;
    QSignalSpy reopened(&server, &HandOverServer::reopenRequested);
    ASSERT_TRUE(server.listen(folder.path()));

    // More idle peers than the server keeps, before and after the launch, all waiting to be
    // accepted at once (within the listening socket's queue of 64).
    std::vector<std::unique_ptr<Peer>> flood;
    const auto idle = [&](int count) {
        for (int i = 0; i < count; ++i) {
            flood.push_back(std::make_unique<Peer>(folder.path()));
            ASSERT_TRUE(flood.back()->connected());
        }
    };
    idle(10);
    Peer launch(folder.path());
    ASSERT_TRUE(launch.connected());
    launch.say(HandOverServer::reopenMessage);
    idle(HandOverServer::maxPeers + 10);

    ASSERT_TRUE(test::waitUntil([&] { return launch.heard() == HandOverServer::shownAnswer; }));
    EXPECT_EQ(reopened.count(), 1);
    EXPECT_LE(server.peerCount(), HandOverServer::maxPeers);
}
