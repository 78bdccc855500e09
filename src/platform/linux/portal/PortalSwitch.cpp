#include "PortalSwitch.h"

#include "PortalSetting.h"

namespace pendril {

PortalSwitch::PortalSwitch(const QDBusConnection& bus, QString settingsNamespace, QString key,
                           bool fallback, QObject* parent)
    : QObject(parent)
    , m_on(fallback)
{
    auto* setting = new PortalSetting(bus, std::move(settingsNamespace), std::move(key), this);
    connect(setting, &PortalSetting::answered, this, &PortalSwitch::take);
}

void PortalSwitch::take(const QVariant& value)
{
    // A desktop that stores something else under the key has said nothing about it.
    if (value.userType() != QMetaType::Bool || value.toBool() == m_on) {
        return;
    }
    m_on = value.toBool();
    emit changed();
}

} // namespace pendril
