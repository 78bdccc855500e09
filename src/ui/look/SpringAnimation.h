#pragma once

#include "Spring.h"

#include <QAbstractAnimation>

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

    int duration() const override { return -1; }

signals:
    void valueChanged(double value);

protected:
    void updateCurrentTime(int currentTime) override;

private:
    void setValue(double value);

    Spring m_spring;
    double m_value;
    double m_velocity = 0;
    double m_from;
    double m_to;
    double m_startVelocity = 0;
};

} // namespace pendril
