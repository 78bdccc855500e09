#pragma once

#include "platform/AccessibilitySwitch.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

namespace pendril {

// The accessibility bus's own switch ("IsEnabled" of org.a11y.Status on the session bus), read
// and followed without starting the bus's service; only switchOn() may start it. The desktop
// may keep the switch on in later sessions (GNOME stores it in its settings).
class AtspiAccessibilitySwitch : public AccessibilitySwitch {
    Q_OBJECT

public:
    explicit AtspiAccessibilitySwitch(const QDBusConnection& sessionBus, QObject* parent = nullptr);

    bool isOn() const override { return m_enabled || m_screenReader; }
    void switchOn(std::function<void(const std::optional<QString>& error)> done) override;

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    void take(const QVariantMap& properties);

    QDBusConnection m_bus;
    bool m_enabled = false;
    bool m_screenReader = false;
};

} // namespace pendril
