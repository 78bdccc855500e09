#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

namespace pendril {

// One on/off setting of the desktop, read through the XDG settings portal and followed as it
// changes. Until the portal answers, and where it knows no such key or stores anything but a
// boolean, the setting keeps its fallback.
class PortalSwitch : public QObject {
    Q_OBJECT

public:
    PortalSwitch(const QDBusConnection& bus, QString settingsNamespace, QString key, bool fallback,
                 QObject* parent = nullptr);

    bool isOn() const { return m_on; }

signals:
    void changed();

private:
    void take(const QVariant& value);

    bool m_on;
};

} // namespace pendril
