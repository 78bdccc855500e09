#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace pendril {

// The toplevel windows of a wlroots compositor (its foreign-toplevel protocol), over a Wayland
// connection of our own, so it works however this program shows its own windows. The connection
// is open only while someone needs the toplevels: while it is open the compositor tells every
// change of every window, a new title included, and each wakes the program.
//
// Nothing here waits for the compositor: the connection opens, the toplevels arrive and requests
// are answered as events on the main thread, so a compositor that stalls holds nothing up. A
// toplevel's state counts once the compositor marked it done: between two done marks a switch of
// the focus would otherwise show a moment with no window active.
class WlrToplevels : public QObject {
    Q_OBJECT

public:
    struct Toplevel {
        // The compositor's app id (an XWayland window's X11 class), as sent: untrusted text.
        QString appID;
        bool activated = false;
        bool minimized = false;

        friend bool operator==(const Toplevel&, const Toplevel&) = default;
    };

    // What a compositor answered when asked whether it offers the toplevels.
    enum class Offer {
        offered,
        notOffered, // no compositor there, or one without the protocol
        noAnswer,   // a compositor that did not answer within the wait
    };

    // Asks the compositor at `display` (a socket's name in the runtime folder or its path; empty:
    // the session's) whether it offers the toplevels, waiting at most `wait` for its answer.
    static Offer probe(const QByteArray& display, std::chrono::milliseconds wait);

    // Closed at first. `answerWait` bounds how long a request waits for the compositor's answer.
    explicit WlrToplevels(QByteArray display = {},
                          std::chrono::milliseconds answerWait = std::chrono::seconds(2),
                          QObject* parent = nullptr);
    ~WlrToplevels() override;
    WlrToplevels(const WlrToplevels&) = delete;
    WlrToplevels& operator=(const WlrToplevels&) = delete;

    // Opens the connection (the toplevels come later, announced by changed()), or closes it. A
    // connection the compositor broke is opened again by the next call with true.
    void setOpen(bool open);
    // Whether a connection is open now (whatever the compositor answered so far).
    bool isOpen() const;
    // Whether the toplevels are known: the compositor answered since the connection opened.
    bool ready() const;

    // The toplevels as last marked done, in the order they appeared; none while not ready.
    QList<Toplevel> toplevels() const;

    // Asks the compositor to minimise or restore every toplevel with this app id, then tells
    // `done` on the main thread, never before this returns, whether it did: false when the
    // toplevels are not known, none has the id, the compositor ignored the request (sway does)
    // or did not answer within the answer wait.
    void setMinimized(const QString& appID, bool minimized, std::function<void(bool)> done);
    // Asks it to restore and focus the newest toplevel with this app id; false when the
    // toplevels are not known, none has the id, or the compositor offers no seat to focus it on.
    bool activate(const QString& appID);

    struct Handle;
    struct Connection;

signals:
    // What toplevels() gives changed (a window came, went, moved to front, was minimised or
    // renamed its app, or the connection opened or closed): once per batch of events. A new
    // title alone is no change.
    void changed();

private:
    void readEvents();
    void flush();
    void broke();
    void answered(quint64 request, std::optional<bool> result);

    QByteArray m_display;
    std::chrono::milliseconds m_answerWait;
    std::unique_ptr<Connection> m_connection;
    quint64 m_lastRequest = 0;
};

} // namespace pendril
