#pragma once

#include "Spring.h"

#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <QTimer>

namespace pendril {

// One animated number driven by a Spring on Qt's animation clock. A new target while it moves
// starts from the current value and speed, so a change in flight bends instead of jumping.
class SpringAnimation : public QAbstractAnimation {
    Q_OBJECT

public:
    SpringAnimation(Spring spring, double initial, QObject* parent = nullptr);

    // While on, every animation of the process lands on its target at once. For the tests and the
    // tool that renders views to pictures; the application never turns it on.
    static void setLandAtOnce(bool on);
    static bool landsAtOnce();

    double value() const { return m_value; }
    double target() const { return m_to; }
    const Spring& spring() const { return m_spring; }
    void setSpring(Spring spring);

    // Moves towards `target` with the spring; nothing happens when it is already heading there.
    void animateTo(double target);

    // Jumps to `value` and stops.
    void jumpTo(double value);
    // How close to the target counts as there: the animation lands once the motion left stays
    // within it. A view whose value moves pixels sets the share of a pixel it can show, so no
    // frame is drawn for motion no one can see.
    void setTolerance(double tolerance) { m_tolerance = tolerance; }
    // Draws its frames on a timer of its own, `ms` apart, rather than on Qt's animation clock
    // (sixty a second, for as long as any animation runs). For motion that repeats all the time,
    // such as a clock's digits: half the frames still read as motion. 0 returns to the clock.
    void setFrameInterval(int ms);
    // Whether it is on its way, on either clock.
    bool isMoving() const { return state() == Running || m_frames.isActive(); }

    int duration() const override { return -1; }

signals:
    void valueChanged(double value);

protected:
    void updateCurrentTime(int currentTime) override;

private:
    void setValue(double value);
    void halt();

    Spring m_spring;
    double m_value;
    double m_velocity = 0;
    double m_from;
    double m_to;
    double m_startVelocity = 0;
    double m_tolerance = 0.001;
    int m_frameInterval = 0;
    QTimer m_frames;
    QElapsedTimer m_clock;
};

} // namespace pendril
