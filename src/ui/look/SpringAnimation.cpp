/*
 * Moves a value along a Spring over time. animateTo records the start value, velocity and target,
 * then runs either the QAbstractAnimation clock or, when a frame interval is set, its own precise
 * timer. Each tick evaluates the spring's closed form from that start, and setValue emits
 * valueChanged only when the value changes. A process-wide flag can make every instance land at
 * once.
 */
#include "SpringAnimation.h"

#include <atomic>

namespace pendril {

namespace {

// This flag is shared by every SpringAnimation in the process.
std::atomic<bool> landAtOnce{false};

} // namespace

SpringAnimation::SpringAnimation(Spring spring, double initial, QObject* parent)
    : QAbstractAnimation(parent)
    , m_spring(spring)
    , m_value(initial)
    , m_from(initial)
    , m_to(initial)
{
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this,
            [this] { updateCurrentTime(int(m_clock.elapsed())); });
}

void SpringAnimation::setFrameInterval(int ms)
{
    m_frameInterval = ms;
    m_frames.setInterval(ms);
}

void SpringAnimation::halt()
{
    stop();
    // Both possible drivers are stopped, whichever one was running.
    m_frames.stop();
}

void SpringAnimation::setLandAtOnce(bool on)
{
    landAtOnce = on;
}

bool SpringAnimation::landsAtOnce()
{
    return landAtOnce;
}

void SpringAnimation::setSpring(Spring spring)
{
    m_spring = spring;
}

void SpringAnimation::animateTo(double target)
{
    // The same target is ignored while already moving towards it or already there, so the motion
    // is not restarted.
    if (target == m_to && (isMoving() || m_value == target)) {
        return;
    }
    if (landsAtOnce()) {
        jumpTo(target);
        return;
    }
    halt();
    // Starting from the current value and velocity lets a retarget in mid-flight continue
    // smoothly.
    m_from = m_value;
    m_startVelocity = m_velocity;
    m_to = target;
    if (m_frameInterval > 0) {
        m_clock.start();
        m_frames.start();
    } else {
        start();
    }
}

void SpringAnimation::jumpTo(double value)
{
    halt();
    m_from = value;
    m_to = value;
    m_velocity = 0;
    m_startVelocity = 0;
    setValue(value);
}

void SpringAnimation::updateCurrentTime(int currentTime)
{
    const double seconds = currentTime / 1000.0;
    // Once settled, the value snaps exactly to m_to, with zero velocity, and the animation stops.
    if (landsAtOnce() || m_spring.settled(seconds, m_from, m_to, m_startVelocity, m_tolerance)) {
        m_velocity = 0;
        setValue(m_to);
        halt();
        return;
    }
    const Spring::State state = m_spring.at(seconds, m_from, m_to, m_startVelocity);
    m_velocity = state.velocity;
    setValue(state.value);
}

void SpringAnimation::setValue(double value)
{
    if (value != m_value) {
        m_value = value;
        emit valueChanged(value);
    }
}

} // namespace pendril
