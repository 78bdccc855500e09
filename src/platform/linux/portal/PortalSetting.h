#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

namespace pendril {

// One setting of the desktop, read through the XDG settings portal and followed as it changes.
// The first read is asynchronous so a missing or hung portal never holds up the start; a key the
// portal does not know is never answered. Each answer comes unwrapped (see unwrapPortalValue):
// the owner decides what a value of the wrong type means.
class PortalSetting : public QObject {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

    // Without a connection nothing is ever answered.
    PortalSetting(const QDBusConnection& bus, QString settingsNamespace, QString key,
                  QObject* parent = nullptr);

signals:
    // The first reading, then each change the portal announces.
    void answered(const QVariant& value);

private slots:
    void handleSettingChanged(const QString& name, const QString& key, const QDBusVariant& value);

private:
    QString m_namespace;
    QString m_key;
};

} // namespace pendril
