#pragma once

#include "ui/look/SpringAnimation.h"

#include <QAbstractButton>
#include <QPointer>

namespace pendril {

// The round tick button at the start of a task row: an outlined ring while the task is open, a
// filled disc with a check mark once it is done. The owner sets the state; a click only reports
// itself. Only the circle takes clicks, not the corners of its square.
class CheckCircle : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int side = 18;

    // What each layer shows at a point of the change: `progress` runs from 0 (open) to 1 (done)
    // and may overshoot with the spring.
    struct Layers {
        qreal ringOpacity = 0;
        qreal discScale = 1;
        qreal discOpacity = 0;
        qreal checkScale = 1;
        qreal checkOpacity = 0;

        friend bool operator==(const Layers&, const Layers&) = default;
    };
    // With Reduce Motion on only the opacities change: disc and check keep their full size.
    static Layers layers(qreal progress, bool reduceMotion);

    static QString accessibleNameFor(bool isOn);

    explicit CheckCircle(QWidget* parent = nullptr);

    bool isOn() const { return m_isOn; }
    // A change while shown animates with the spring; a hidden circle takes the state at once.
    void setOn(bool on);

    // What labels the circle for assistive technologies (the task's title); none by default.
    void setLabel(QWidget* label);

    // Read at paint time, so it holds for a change already under way.
    void setReduceMotion(bool on);
    bool reduceMotion() const { return m_reduceMotion; }

    const SpringAnimation& animation() const { return m_progress; }

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    bool m_isOn = false;
    bool m_reduceMotion = false;
    QPointer<QWidget> m_label;
    SpringAnimation m_progress;
};

} // namespace pendril
