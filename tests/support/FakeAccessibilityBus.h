#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace pendril::test {

// Numbers of the accessibility protocol the fakes use.
namespace Atspi {
constexpr int roleFrame = 23;
constexpr int rolePanel = 39;
constexpr int roleInternalFrame = 28;
constexpr int roleDocumentWeb = 95;
constexpr int stateActive = 1;
constexpr int stateShowing = 25;
inline const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
} // namespace Atspi

// One object of a fake application's tree.
struct FakeAccessible {
    int role = 0;
    QString name;
    QSet<int> states;
    // What GetAttributes of the object and of its document interface answer.
    QMap<QString, QString> attributes;
    QMap<QString, QString> documentAttributes;
    // Paths, in order.
    QStringList children;
};

// An application on the accessibility bus: a connection of its own to the test's session bus
// serving a tree of objects the test builds and changes, as a toolkit bridge would. Each call is
// recorded as "Method path". While `lazyWindows` is set, a top-level window shows no children
// until its attributes were asked for, as Chromium builds its tree. Collection.GetMatches
// searches as Debian 12's bridge does: in canonical order only, descending only when told, and
// with roles matched by "any" only (its "all" compares other numbers and finds nothing).
class FakeAccessibleApp : public QDBusVirtualObject {
    Q_OBJECT

public:
    // Connects under `connectionName` and serves the objects under the accessible root.
    explicit FakeAccessibleApp(const QString& connectionName);
    ~FakeAccessibleApp() override;

    QString busName() const { return m_connection.baseService(); }

    QMap<QString, FakeAccessible> objects;
    QStringList calls;
    bool lazyWindows = false;
    // What the application's toolkit calls itself ("Gecko", "Chromium").
    QString toolkit;
    // Calls of these methods get no answer.
    QSet<QString> unanswered;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusMessage answer(const QDBusMessage& message);
    QStringList childrenOf(const QString& path) const;
    void collect(const QString& path, const QList<int>& states, const QSet<int>& roles, int count,
                 QStringList& found) const;

    QDBusConnection m_connection;
    QSet<QString> m_builtWindows;
};

// The accessibility bus's service on the session bus (its on/off switch and its address, which
// is the session bus itself) and the registry of applications. Records each call.
class FakeAccessibilityBus : public QDBusVirtualObject {
    Q_OBJECT

public:
    explicit FakeAccessibilityBus(const QString& connectionName);
    ~FakeAccessibilityBus() override;

    // Takes the service names; false when they are taken.
    bool publish();

    bool enabled = true;
    bool screenReader = false;
    // Bus names in the registry's order.
    QStringList applications;
    QStringList calls;

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QDBusConnection m_connection;
};

} // namespace pendril::test
