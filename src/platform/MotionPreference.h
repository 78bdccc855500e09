#pragma once

#include <memory>

class QDBusConnection;

namespace pendril {

// Whether the user asked the desktop for less motion. Only the few animations that are meant to
// calm down consult it; it is read when an animation starts, so no change signal is needed.
class MotionPreference {
public:
    virtual ~MotionPreference() = default;

    virtual bool reduceMotion() const = 0;

protected:
    MotionPreference() = default;
    MotionPreference(const MotionPreference&) = default;
    MotionPreference& operator=(const MotionPreference&) = default;
};

// The desktop's setting, read from the settings portal on `bus`; off until the portal answers,
// and off for good when there is no portal.
std::unique_ptr<MotionPreference> makeDesktopMotionPreference(const QDBusConnection& bus);

} // namespace pendril
