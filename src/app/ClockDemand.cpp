#include "ClockDemand.h"

#include <algorithm>
#include <cmath>

namespace pendril {

void ClockDemand::setShowsSeconds(QObject* viewer, bool shows)
{
    const bool before = secondsShown();
    if (shows && !m_secondViewers.contains(viewer)) {
        m_secondViewers.insert(viewer);
        connect(viewer, &QObject::destroyed, this,
                [this](QObject* gone) { setShowsSeconds(gone, false); });
    } else if (!shows && m_secondViewers.remove(viewer)) {
        disconnect(viewer, &QObject::destroyed, this, nullptr);
    }
    if (secondsShown() != before) {
        emit changed();
    }
}

void ClockDemand::setDialSteps(int steps)
{
    steps = std::max(steps, 0);
    if (steps != m_dialSteps) {
        const bool before = secondsShown();
        m_dialSteps = steps;
        if (secondsShown() != before || !secondsShown()) {
            emit changed();
        }
    }
}

qint64 ClockDemand::msToNextChange(qint64 leftMs, qint64 durationMs) const
{
    if (leftMs <= 0) {
        return 0;
    }
    if (secondsShown()) {
        // The clock shows the time left rounded up to the second: it changes each time the time
        // left passes a whole second.
        return leftMs % 1000 == 0 ? 1000 : leftMs % 1000;
    }
    if (m_dialSteps <= 0 || durationMs <= 0) {
        return leftMs;
    }
    // The dial shows step k while the share left is at least (k - 1/2) / steps (halves round
    // away from zero): it steps down once the time left falls below that.
    const double share = double(leftMs) / double(durationMs);
    const double step = std::round(share * m_dialSteps);
    if (step <= 0) {
        return leftMs;
    }
    const double below = (step - 0.5) / m_dialSteps * double(durationMs);
    const auto wait = qint64(std::floor(double(leftMs) - below)) + 1;
    return std::clamp<qint64>(wait, 1, leftMs);
}

} // namespace pendril
