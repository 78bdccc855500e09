#include "DpmsScreenWatcher.h"

#include <cstdlib>
#include <xcb/dpms.h>
#include <xcb/xcb.h>

namespace pendril {

DpmsScreenWatcher::DpmsScreenWatcher(Probe probe, int intervalMilliseconds, QObject* parent)
    : QObject(parent)
    , m_probe(std::move(probe))
{
    m_timer.setInterval(intervalMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &DpmsScreenWatcher::poll);
}

void DpmsScreenWatcher::start()
{
    if (m_timer.isActive()) {
        return;
    }
    m_timer.start();
    poll();
}

void DpmsScreenWatcher::stop()
{
    m_timer.stop();
}

DpmsScreenWatcher::Probe DpmsScreenWatcher::x11Probe(std::shared_ptr<XcbConnection> connection)
{
    // Asking a server for an extension it lacks would end the connection.
    const bool present = connection && connection->hasExtension("DPMS");
    return [connection, present]() -> std::optional<bool> {
        if (!present || connection->hasError()) {
            return std::nullopt;
        }
        xcb_connection_t* x = connection->get();
        std::unique_ptr<xcb_dpms_info_reply_t, decltype(&std::free)> info(
            xcb_dpms_info_reply(x, xcb_dpms_info(x), nullptr), &std::free);
        if (!info) {
            return std::nullopt;
        }
        return info->state != 0 && info->power_level != XCB_DPMS_DPMS_MODE_ON;
    };
}

void DpmsScreenWatcher::poll()
{
    const std::optional<bool> asleep = m_probe();
    if (!asleep) {
        return;
    }
    const bool first = !m_asleep.has_value();
    if (!first && *asleep == *m_asleep) {
        return;
    }
    m_asleep = asleep;
    if (first) {
        return;
    }
    if (*asleep) {
        emit screensDidSleep();
    } else {
        emit screensDidWake();
    }
}

} // namespace pendril
