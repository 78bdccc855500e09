#pragma once

#include "platform/MotionPreference.h"
#include "platform/SystemServices.h"

#include <memory>

namespace pendril {

// The desktop's Reduce Motion setting as the views read it, from the system services the
// application state was given. Without them motion is never reduced.
class SystemMotionPreference : public MotionPreference {
public:
    explicit SystemMotionPreference(std::shared_ptr<SystemServices> services)
        : m_services(std::move(services))
    {
    }

    bool reduceMotion() const override { return m_services && m_services->reduceMotion(); }

private:
    std::shared_ptr<SystemServices> m_services;
};

} // namespace pendril
