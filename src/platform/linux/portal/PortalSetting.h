#pragma once

#include "platform/linux/work/BusSignalGate.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace pendril {

// One setting of the desktop, read through the XDG settings portal and followed as it changes.
// The first read is asynchronous so a missing or hung portal never holds up the start; a key the
// portal does not know is never answered. Each answer comes unwrapped (see unwrapPortalValue):
// the owner decides what a value of the wrong type means. Changes are heard off the main thread
// and a burst of them is answered once, with the newest value: a portal that floods the bus
// costs the program next to nothing, and after a flood's pause the setting is read afresh.
class PortalSetting : public QObject {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
    // How long the first change of a burst waits for the rest.
    static constexpr int burstMs = 100;

    // Without a connection nothing is ever answered. `guard` (its `resumed` is the setting's
    // own) is for tests.
    PortalSetting(const QDBusConnection& bus, QString settingsNamespace, QString key,
                  QObject* parent = nullptr, BusSignalGate::FloodGuard guard = {});
    ~PortalSetting() override;
    PortalSetting(const PortalSetting&) = delete;
    PortalSetting& operator=(const PortalSetting&) = delete;

    // The change signals heard so far and the bursts answered (probes and tests count work).
    quint64 changesHeard() const;
    quint64 burstsTaken() const;
    quint64 floodPauses() const;

signals:
    // The first reading, then each change the portal announces; a change to the value last
    // answered is not answered again.
    void answered(const QVariant& value);

private:
    void read();
    void take(const QVariant& value);

    QString m_namespace;
    QString m_key;
    QDBusConnection m_bus;
    std::optional<QVariant> m_last;
    std::unique_ptr<BusSignalGate> m_changes;
};

} // namespace pendril
