#include "platform/linux/work/TimerScheduler.h"

#include <cmath>
#include <limits>

namespace pendril {

namespace {

// Whole milliseconds rounded up, so the wait is never shorter than asked.
int milliseconds(double seconds)
{
    if (std::isnan(seconds) || seconds <= 0) {
        return 0;
    }
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                 : static_cast<int>(ms);
}

} // namespace

Scheduler::Token TimerScheduler::schedule(double seconds, QObject* context,
                                          std::function<void()> action)
{
    // Entries whose context died took their timers with them.
    m_timers.removeIf([](const auto& entry) { return entry.value().isNull(); });

    const Token token = ++m_lastToken;
    auto* timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    m_timers.insert(token, timer);
    connect(timer, &QTimer::timeout, this, [this, token, timer, action = std::move(action)] {
        m_timers.remove(token);
        timer->deleteLater();
        action();
    });
    timer->start(milliseconds(seconds));
    return token;
}

void TimerScheduler::cancel(Token token)
{
    const QPointer<QTimer> timer = m_timers.take(token);
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
}

std::unique_ptr<Scheduler> makeSystemScheduler()
{
    return std::make_unique<TimerScheduler>();
}

} // namespace pendril
