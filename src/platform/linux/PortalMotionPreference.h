#pragma once

#include "platform/MotionPreference.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

namespace pendril {

// Reduce Motion from the XDG settings portal: the desktop's "enable-animations" switch (false
// means reduce). The first read is asynchronous so a missing or hung portal never holds up the
// start; later changes arrive by the portal's SettingChanged signal.
class PortalMotionPreference : public QObject, public MotionPreference {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
    static inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
    static inline const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
    static inline const QString settingsNamespace = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString key = QStringLiteral("enable-animations");

    explicit PortalMotionPreference(const QDBusConnection& bus, QObject* parent = nullptr);

    bool reduceMotion() const override { return m_reduceMotion; }

signals:
    // Emitted when the portal's answer changes the value.
    void reduceMotionChanged();

private slots:
    void handleSettingChanged(const QString& name, const QString& settingKey,
                              const QDBusVariant& value);

private:
    void take(const QVariant& value);

    QDBusConnection m_bus;
    bool m_reduceMotion = false;
};

} // namespace pendril
