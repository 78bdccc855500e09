#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <utility>

namespace pendril::test {

// The XDG settings portal's reading side on a connection of its own: answers Read from a table,
// wrapping each value twice as the portal does, and announces changes by SettingChanged. A key
// missing from the table is answered with an error, as the portal answers an unknown one.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // (namespace, key) -> value.
    QMap<std::pair<QString, QString>, QVariant> values;

    explicit FakeSettingsPortal(const QString& connectionName);
    ~FakeSettingsPortal() override;
    FakeSettingsPortal(const FakeSettingsPortal&) = delete;
    FakeSettingsPortal& operator=(const FakeSettingsPortal&) = delete;

    // Exports the portal and takes its name; false when either fails (the name is taken on a
    // desktop's own bus).
    bool publish();
    // Sends SettingChanged with the value (the table is left as it is).
    bool announce(const QString& settingsNamespace, const QString& key, const QVariant& value);

public slots:
    QDBusVariant Read(const QString& settingsNamespace, const QString& key);

private:
    QString m_name;
    QDBusConnection m_connection;
};

} // namespace pendril::test
