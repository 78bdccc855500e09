#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

namespace pendril {

// One on/off setting of the desktop, read through the XDG settings portal and followed as it
// changes. Until the portal answers, and where it knows no such key or stores anything but a
// boolean, the setting keeps its fallback. The first read is asynchronous so a missing or hung
// portal never holds up the start.
class PortalSwitch : public QObject {
    Q_OBJECT

public:
    PortalSwitch(const QDBusConnection& bus, QString settingsNamespace, QString key, bool fallback,
                 QObject* parent = nullptr);

    bool isOn() const { return m_on; }

signals:
    void changed();

private slots:
    void handleSettingChanged(const QString& name, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& value);

    QString m_namespace;
    QString m_key;
    bool m_on;
};

} // namespace pendril
