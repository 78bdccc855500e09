/*
 * Builds the desktop's Reduce Motion preference on a PortalSwitch whose fallback keeps animations
 * on, and passes each change of that switch on as reduceMotionChanged.
 */
#include "PortalMotionPreference.h"

namespace pendril {

std::unique_ptr<MotionPreference> makeDesktopMotionPreference(const QDBusConnection& bus)
{
    return std::make_unique<PortalMotionPreference>(bus);
}

PortalMotionPreference::PortalMotionPreference(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_animations(bus, settingsNamespace, key, true)
{
    connect(&m_animations, &PortalSwitch::changed, this,
            &PortalMotionPreference::reduceMotionChanged);
}

} // namespace pendril
