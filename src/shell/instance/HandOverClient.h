#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <optional>

struct sockaddr_un;

namespace pendril {

// A launch's side of the hand-over: connects to the running instance's socket, says the word and
// waits for the answer, each step bounded by the deadline. A plain socket, so a launch loads no
// networking library for one word each way.
class HandOverClient {
public:
    // Whether the instance listening at `path` took `message` (it answered `answer`), within the
    // deadline; a connection is waited for at most `connectWaitMs` of it.
    static bool ask(const QString& path, const QByteArray& message, const QByteArray& answer,
                    QDeadlineTimer deadline, int connectWaitMs);

    // The socket address of a path; none when the path is empty or too long for one.
    static std::optional<sockaddr_un> address(const QString& path);
};

} // namespace pendril
