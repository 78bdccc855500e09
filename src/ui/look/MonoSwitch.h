#pragma once

#include "SpringAnimation.h"

#include <QAbstractButton>

namespace pendril {

// The program's on/off switch, in the palette's two tones instead of the desktop's accent: a
// labelled row with the label at the leading edge and a 32 × 18 capsule track with a sliding
// knob at the trailing edge. Only the track takes clicks. Assistive technologies see a check box
// with the label's text.
class MonoSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit MonoSwitch(const QString& label = {}, QWidget* parent = nullptr);

    // Where the knob is drawn now: 0 at the leading end (off), 1 at the trailing end (on). Every
    // change of the value slides it with a spring, also one made from outside.
    double knobPosition() const { return m_position.value(); }
    const SpringAnimation& knobAnimation() const { return m_position; }

    // The track's rectangle inside the widget.
    QRect trackRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void followValue();

    SpringAnimation m_position;
};

} // namespace pendril
