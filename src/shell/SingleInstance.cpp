#include "SingleInstance.h"

#include "core/base/Log.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace pendril {

namespace {

const QByteArray reopenMessage = QByteArrayLiteral("reopen\n");
// A peer that has not said its word by then is dropped.
constexpr int peerTimeoutMs = 5000;

bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    const auto descriptor = int(socket.socketDescriptor());
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == getuid();
}

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::runtimeFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::Outcome SingleInstance::claim(int timeoutMs)
{
    const QString socketPath = m_folder + QStringLiteral("/pendril.socket");
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/pendril.lock"));
    // The lock lasts as long as the process; only a dead holder makes it stale.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        if (m_lock->error() != QLockFile::LockFailedError) {
            Log::line(QStringLiteral("cannot use the instance lock in ") + m_folder +
                      QStringLiteral(", running without it"));
            return Outcome::primary;
        }
        return tellRunningInstance(timeoutMs) ? Outcome::told : Outcome::unreachable;
    }
    // Holding the lock, any socket left there belongs to a process that is gone.
    QLocalServer::removeServer(socketPath);
    if (!m_server.listen(socketPath)) {
        Log::line(QStringLiteral("cannot listen for other launches: ") + m_server.errorString());
    }
    return Outcome::primary;
}

bool SingleInstance::tellRunningInstance(int timeoutMs) const
{
    const QString socketPath = m_folder + QStringLiteral("/pendril.socket");
    const QDeadlineTimer deadline(timeoutMs);
    // The holder may have taken the lock and not be listening yet: try again until the deadline.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            socket.write(reopenMessage);
            if (!socket.waitForBytesWritten(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
                return false;
            }
            socket.disconnectFromServer();
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

void SingleInstance::accept()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const auto received = std::make_shared<QByteArray>();
        const auto finish = [socket] {
            socket->abort();
            socket->deleteLater();
        };
        QTimer::singleShot(peerTimeoutMs, socket, [socket] { socket->disconnectFromServer(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            received->append(socket->read(reopenMessage.size() + 1 - received->size()));
            if (*received == reopenMessage) {
                emit reopenRequested();
                socket->disconnectFromServer();
            } else if (!reopenMessage.startsWith(*received)) {
                socket->disconnectFromServer();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, finish);
    }
}

} // namespace pendril
