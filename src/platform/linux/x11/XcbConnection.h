#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;

namespace pendril {

// The program's own connection to the X server (not the toolkit's), with the few reads the
// desktop sources share: atoms, window properties and the root window.
class XcbConnection {
public:
    using Window = std::uint32_t;
    using Atom = std::uint32_t;

    // None when there is no X server to talk to (no DISPLAY, or it refuses).
    static std::shared_ptr<XcbConnection> open(const QByteArray& display = {});

    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    Window root() const;
    int fileDescriptor() const;
    bool hasError() const;

    Atom atom(const char* name);
    // A property's bytes, read whole up to a limit; none when the window or property is gone
    // or of another type.
    std::optional<QByteArray> property(Window window, Atom property, Atom type);
    std::optional<Window> windowProperty(Window window, Atom property);
    QList<Window> windowListProperty(Window window, Atom property);
    std::optional<std::uint32_t> cardinalProperty(Window window, Atom property);
    // The process that made the window, as the server knows it from the socket; none when the
    // server cannot tell (a remote client) or lacks the extension.
    std::optional<qint64> clientPid(Window window);
    // The process behind a window: the server's record of the client that made it, else the pid
    // the window (or its client leader) claims.
    std::optional<qint64> windowPid(Window window);
    // Whether the server offers the extension (asking one it lacks breaks the connection).
    bool hasExtension(const char* name);
    // The window that owns the selection now; none when nobody does.
    std::optional<Window> selectionOwner(Atom selection);
    // The selection a system tray (XEmbed) owns on this connection's screen.
    QByteArray traySelectionName() const;

private:
    XcbConnection(xcb_connection_t* connection, int screen);

    xcb_connection_t* m_connection;
    int m_screen;
    QHash<QByteArray, Atom> m_atoms;
    std::optional<bool> m_resourceExtension;
};

} // namespace pendril
