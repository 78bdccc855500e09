#pragma once

#include "XcbConnection.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// Whether the screens sleep, from the X server's display power management. It sends no events,
// so it is polled, and only between start() and stop(). The first reading only sets the
// starting point; a change that came while stopped is reported at the next start.
class DpmsScreenWatcher : public QObject {
    Q_OBJECT

public:
    // Whether the screens are off now; none when it cannot be told.
    using Probe = std::function<std::optional<bool>()>;

    // A screen's sleep is counted this much late at most; the poll runs only during focus.
    static constexpr int pollMilliseconds = 10'000;

    explicit DpmsScreenWatcher(Probe probe, int intervalMilliseconds = pollMilliseconds,
                               QObject* parent = nullptr);

    // Reads the power level over the connection; always none on a server without the extension.
    static Probe x11Probe(std::shared_ptr<XcbConnection> connection);

    bool screensAsleep() const { return m_asleep.value_or(false); }

    // Reads at once, then every interval.
    void start();
    void stop();
    bool isWatching() const { return m_timer.isActive(); }

signals:
    void screensDidSleep();
    void screensDidWake();

private:
    void poll();

    Probe m_probe;
    QTimer m_timer;
    std::optional<bool> m_asleep;
};

} // namespace pendril
