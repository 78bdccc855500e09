/*
 * Paints a horizontal slider by hand and maps pointer positions to values with the same geometry.
 * The track runs from half a knob in from the left edge to half a knob in from the right, so the
 * knob's centre covers exactly the track. A left press jumps the knob to the pointer and holds the
 * slider down; moves and the release keep setting the position from the pointer. Other buttons,
 * and moves or releases with the slider not down, fall back to QSlider's own handling.
 */
#include "FormSlider.h"

#include "ui/look/FocusRing.h"
#include "ui/look/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

constexpr qreal trackHeight = 4;
constexpr qreal knobSize = 16;

} // namespace

FormSlider::FormSlider(QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The look's ring, as every other control and the popover's volume slider have it.
    FocusRing::attach(this, FocusRing::capsule);
}

QSize FormSlider::sizeHint() const
{
    return {200, 22};
}

QSize FormSlider::minimumSizeHint() const
{
    return {80, 22};
}

// Maps x over the usable span, the width less one knob. Example: width 216, range 0–100 gives a
// span of 200, and x = 108 gives fraction (108 − 8) / 200 = 0.5, so the value is 50. Any x below 8
// clamps to the minimum. A widget no wider than the knob always yields the minimum.
int FormSlider::valueAt(qreal x) const
{
    const qreal span = width() - knobSize;
    const qreal fraction = span > 0 ? std::clamp((x - knobSize / 2) / span, 0.0, 1.0) : 0;
    return minimum() + int(std::lround(fraction * (maximum() - minimum())));
}

void FormSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    event->accept();
    // Marking the slider down lets the move and release handlers take over the drag;
    // setSliderPosition then follows QSlider's tracking rule for when the value itself changes.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position().x()));
}

void FormSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    event->accept();
    setSliderPosition(valueAt(event->position().x()));
}

void FormSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    setSliderPosition(valueAt(event->position().x()));
    // The position is set before the slider is released, so the pointer's final spot is what the
    // release commits.
    setSliderDown(false);
}

void FormSlider::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal left = knobSize / 2;
    const qreal span = width() - knobSize;
    const qreal middle = height() / 2.0;
    const int range = maximum() - minimum();
    // Drawn from sliderPosition rather than value, so the knob follows a drag even while the value
    // lags behind. An empty range keeps the knob at the left end.
    const qreal fraction = range > 0 ? qreal(sliderPosition() - minimum()) / range : 0;
    const qreal knobCentre = left + span * std::clamp(fraction, 0.0, 1.0);

    const QRectF track(left, middle - trackHeight / 2, span, trackHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::Role::primary, scheme, 0.12));
    painter.drawRoundedRect(track, trackHeight / 2, trackHeight / 2);
    painter.setBrush(Theme::color(Theme::Role::solidPrimary, scheme, isEnabled() ? 1.0 : 0.4));
    // The filled part runs from the track's start to the knob's centre, so its width is zero at
    // the minimum.
    painter.drawRoundedRect(QRectF(track.left(), track.top(), knobCentre - left, trackHeight),
                            trackHeight / 2, trackHeight / 2);

    const QRectF knob(knobCentre - knobSize / 2, middle - knobSize / 2, knobSize, knobSize);
    painter.setBrush(Theme::color(Theme::Role::primary, scheme, 0.10));
    // A faint copy of the knob, shifted 0.75 px down, serves as its shadow.
    painter.drawEllipse(knob.translated(0, 0.75));
    painter.setBrush(scheme == ColorScheme::dark ? QColor(0xe8, 0xe8, 0xe8) : QColor(Qt::white));
    painter.setPen(QPen(Theme::color(Theme::Role::primary, scheme, 0.18), 0.75));
    painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace pendril
