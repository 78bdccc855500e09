#pragma once

#include "platform/FileChooser.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pendril {

// The desktop's own file chooser, through the desktop portal's file chooser on the session bus:
// each request is a call that names a request object, whose Response signal later brings the
// user's choice. Only the portal that took the call is listened to, and every message is read
// only once its D-Bus signature is the one the interface promises. Where no portal takes the call
// (no service, no file chooser behind it, an error or a reply of another shape), the fallback
// chooser asks instead. A request never outlives its use: one whose portal leaves the bus ends
// with nothing chosen, and a new request closes the one still open, so a portal that never
// answers cannot keep the next one from being asked.
class PortalFileChooser : public QObject, public FileChooser {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.FileChooser");
    static inline const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

    // Raises the window the chooser belongs to and names it for the portal ("x11:" followed by
    // the window's id in hexadecimal); an empty text where it has no such name.
    using ParentWindow = std::function<QString()>;

    // `fallback` must not be null.
    PortalFileChooser(const QDBusConnection& bus, ParentWindow parentWindow,
                      std::unique_ptr<FileChooser> fallback, QObject* parent = nullptr);
    // Closes the portal's dialogs still open for this chooser; their replies never come.
    ~PortalFileChooser() override;
    PortalFileChooser(const PortalFileChooser&) = delete;
    PortalFileChooser& operator=(const PortalFileChooser&) = delete;

    void chooseFileToSave(const QString& suggestedName, const QString& acceptLabel,
                          Reply reply) override;
    void chooseFileToOpen(const QString& acceptLabel, Reply reply) override;

    // The local file a successful response names (its first URI), or none when the results
    // hold no file URI of this machine.
    static std::optional<QString> chosenFile(const QVariantMap& results);
    // A name to save under, with ".json" added when it has no suffix and no file of that name
    // exists (the portal asked before replacing only the name as chosen).
    static QString withJsonSuffix(const QString& path);

private slots:
    void takeResponse(const QDBusMessage& message);

private:
    struct Request;

    void ask(const QString& method, QVariantMap options, std::function<void(Reply)> fallBack,
             Reply reply);
    void takeAnswer(quint64 token, const QDBusMessage& answer);
    void listen(const QString& handle, bool on);
    void finish(Request& request, const QDBusMessage& response);
    std::unique_ptr<Request> take(const Request& request);
    Request* find(quint64 token) const;
    static QString handleToken(quint64 token);
    // Where today's portals put the request object of a token.
    QString expectedHandle(quint64 token) const;
    // Asks the portal to close the request's dialog and ends the request with nothing chosen.
    void close(Request& request);
    void portalLeft(const QString& portal);

    QDBusConnection m_bus;
    ParentWindow m_parentWindow;
    std::unique_ptr<FileChooser> m_fallback;
    std::vector<std::unique_ptr<Request>> m_requests;
    // The portals that took a request still open: one that leaves the bus never answers.
    QDBusServiceWatcher m_portals;
    quint64 m_nextToken = 1;
};

} // namespace pendril
