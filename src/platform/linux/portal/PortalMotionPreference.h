#pragma once

#include "PortalSwitch.h"
#include "platform/MotionPreference.h"

#include <QDBusConnection>
#include <QObject>

namespace pendril {

// Reduce Motion from the XDG settings portal: the desktop's "enable-animations" switch (false
// means reduce); until the portal answers, and on anything but a boolean, motion stays on.
class PortalMotionPreference : public QObject, public MotionPreference {
    Q_OBJECT

public:
    static inline const QString settingsNamespace = QStringLiteral("org.gnome.desktop.interface");
    static inline const QString key = QStringLiteral("enable-animations");

    explicit PortalMotionPreference(const QDBusConnection& bus, QObject* parent = nullptr);

    bool reduceMotion() const override { return !m_animations.isOn(); }

signals:
    // Emitted when the portal's answer changes the value.
    void reduceMotionChanged();

private:
    PortalSwitch m_animations;
};

} // namespace pendril
