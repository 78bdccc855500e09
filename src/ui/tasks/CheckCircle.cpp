/*
 * Draws and drives the round done-toggle of a task row. setOn records the state, renames the
 * button for assistive technologies, sends a checked-state notice and moves a spring-driven
 * progress value towards 1 or 0, animating only while the circle is shown. Each step of the spring
 * repaints, and paintEvent turns the current progress into opacities and scales through layers(),
 * drawing a fading ring, then a growing disc and check mark on top. hitButton limits clicks to the
 * circle inscribed in the square.
 */
#include "CheckCircle.h"

#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QPainter>

#include <algorithm>

namespace pendril {

namespace {

// The ring's pen width; the ellipse is inset by half of it so the whole stroke stays inside the
// square of `side` pixels.
constexpr qreal ringWidth = 1.5;
constexpr int checkPixelSize = 10;

// Plain linear interpolation with no clamp, so a t past 1 extrapolates: between(0.3, 1.0, 1.1)
// gives 1.07, which is how an overshooting spring swells the disc beyond full size.
qreal between(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

// Opacities go through this clamp, so a spring overshooting past 1 or below 0 still yields a valid
// opacity.
qreal unit(qreal value)
{
    return std::clamp(value, 0.0, 1.0);
}

} // namespace

// For example, progress 0.5 gives ring 0.35, disc and check opacity 0.5, disc scale 0.65 and check
// scale 0.7; progress 0 gives ring 0.7 and zero opacity for the rest.
CheckCircle::Layers CheckCircle::layers(qreal progress, bool reduceMotion)
{
    Layers result;
    result.ringOpacity = 0.7 * unit(1 - progress);
    result.discOpacity = unit(progress);
    result.checkOpacity = unit(progress);
    // Scales follow the spring past its target, so the disc settles with a slight swell.
    result.discScale = reduceMotion ? 1.0 : std::max(0.0, between(0.3, 1.0, progress));
    // std::max keeps a scale from going negative, which would happen for the check below progress
    // -2/3 on an undershoot.
    result.checkScale = reduceMotion ? 1.0 : std::max(0.0, between(0.4, 1.0, progress));
    return result;
}

QString CheckCircle::accessibleNameFor(bool isOn)
{
    return isOn ? QStringLiteral("Mark as not done") : QStringLiteral("Mark as done");
}

CheckCircle::CheckCircle(QWidget* parent)
    : QAbstractButton(parent)
    , m_progress(Spring(0.25, 0.85), 0.0)
{
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this, FocusRing::circle);
    ReturnKey::clicks(*this);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(side, side);
    setAccessibleName(accessibleNameFor(false));
    // A check box, checked while the task is done: the reader speaks the change a press makes.
    // Labelled by its row's title, so the reader says the task's title first.
    AccessibleTraits::attach(*this, {.role = QAccessible::CheckBox,
                                     .state =
                                         [this](QAccessible::State& state) {
                                             state.checkable = true;
                                             state.checked = m_isOn;
                                         },
                                     .labelledBy = [this] { return m_label.data(); }});
    // Every step of the spring repaints; qOverload selects the argument-free QWidget::update.
    connect(&m_progress, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void CheckCircle::setOn(bool on)
{
    // An unchanged state returns early, so no duplicate notice is sent and a running animation is
    // not restarted.
    if (on == m_isOn) {
        return;
    }
    m_isOn = on;
    setAccessibleName(accessibleNameFor(on));
    AccessibleNotice::checkedChanged(*this);
    // A hidden circle jumps straight to the end value, so it does not play a leftover animation
    // when it is shown later.
    if (isVisible()) {
        m_progress.animateTo(on ? 1.0 : 0.0);
    } else {
        m_progress.jumpTo(on ? 1.0 : 0.0);
    }
    update();
}

void CheckCircle::setLabel(QWidget* label)
{
    m_label = label;
}

void CheckCircle::setReduceMotion(bool on)
{
    m_reduceMotion = on;
    update();
}

bool CheckCircle::hitButton(const QPoint& position) const
{
    // Adding 0.5 measures from the pixel's centre: pixel (0, 0) lies at offset (-8.5, -8.5) from
    // the centre (9, 9), a squared distance of 144.5 against 81, so it does not click.
    const QPointF offset = QPointF(position) + QPointF(0.5, 0.5) - QRectF(rect()).center();
    const qreal radius = side / 2.0;
    return offset.x() * offset.x() + offset.y() * offset.y() <= radius * radius;
}

void CheckCircle::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    const Layers shown = layers(m_progress.value(), m_reduceMotion);
    const QRectF square(0, 0, side, side);
    const QPointF centre = square.center();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // Layers at zero opacity are skipped: once the task is done the ring has opacity 0 and is not
    // drawn at all.
    if (shown.ringOpacity > 0) {
        const qreal inset = ringWidth / 2;
        painter.setPen(
            QPen(Theme::color(Theme::Role::secondary, scheme, shown.ringOpacity), ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(square.adjusted(inset, inset, -inset, -inset));
    }

    // A square of size × scale centred in the circle; for example, side 18 at scale 0.65 gives an
    // 11.7-pixel square starting at (3.15, 3.15).
    const auto scaled = [&centre](qreal size, qreal scale) {
        const qreal length = size * scale;
        return QRectF(centre.x() - length / 2, centre.y() - length / 2, length, length);
    };
    if (shown.discOpacity > 0) {
        // The painter keeps this opacity afterwards, so the check sets its own before it is drawn.
        painter.setOpacity(shown.discOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::Role::primary, scheme));
        painter.drawEllipse(scaled(side, shown.discScale));
    }
    if (shown.checkOpacity > 0) {
        painter.setOpacity(shown.checkOpacity);
        const int glyph = Symbols::glyphSize(checkPixelSize);
        Symbols::paint(painter, scaled(glyph, shown.checkScale), u"checkmark",
                       Symbols::Weight::bold, Theme::color(Theme::Role::inverse, scheme));
    }
}

} // namespace pendril
