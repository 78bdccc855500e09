#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace pendril::test {

// The desktop portal's file chooser on a connection of its own: records each OpenFile and
// SaveFile call, answers it as told and makes its request object, whose Response the test sends
// and whose Close it records.
class FakeFileChooserPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    struct Call {
        QString method;
        QString parentWindow;
        QString title;
        QVariantMap options;
        // The request object the answer named.
        QString handle;
    };

    // How calls are answered: with the request object's path where the caller's token puts it
    // (as today's portals do), at another path (as older ones did), with an error, or with a
    // text where a path belongs.
    enum class Answer { handle, otherHandle, error, text };

    Answer answer = Answer::handle;
    QList<Call> calls;
    // The request objects closed by their caller.
    QStringList closed;

    explicit FakeFileChooserPortal(const QString& connectionName);
    ~FakeFileChooserPortal() override;
    FakeFileChooserPortal(const FakeFileChooserPortal&) = delete;
    FakeFileChooserPortal& operator=(const FakeFileChooserPortal&) = delete;

    // Exports the portal and takes its name; false when either fails.
    bool publish();
    // Leaves the bus without a word, as a portal that crashed does; publish() comes back on a
    // new connection, with a new unique name.
    void leave();
    // Sends Response(code, results) from the portal on the request object of the last call.
    bool respond(uint code, const QVariantMap& results = {});
    // Sends a Response with any arguments on a path, from the portal's connection.
    bool respondWith(const QString& handle, const QList<QVariant>& arguments);

public slots:
    QDBusObjectPath OpenFile(const QString& parentWindow, const QString& title,
                             const QVariantMap& options);
    QDBusObjectPath SaveFile(const QString& parentWindow, const QString& title,
                             const QVariantMap& options);

private:
    QDBusObjectPath take(const QString& method, const QString& parentWindow, const QString& title,
                         const QVariantMap& options);

    QString m_name;
    QDBusConnection m_connection;
    std::vector<std::unique_ptr<QObject>> m_requests;
};

// A request object of the fake portal: records Close.
class FakePortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    FakePortalRequest(QString handle, QStringList& closed);

public slots:
    void Close();

private:
    QString m_handle;
    QStringList& m_closed;
};

} // namespace pendril::test
