/*
 * Draws the timer's face in one of three looks (ring, bar or minimal) and places the phase glyph,
 * the editable clock and the cycle dashes as children above it. `setValues` takes a
 * `TimerFaceValues`, derives a `TimerFaceState` from it, passes the values on to the children and
 * drives four springs: progress, the arc's opacity, the caption's cross-fade and the change of
 * look, with a linear animation as a second way to move progress. `layoutFor` stacks the parts
 * with `Column`, and `placeChildren` blends the old look's layout into the new one while the look
 * changes. `m_drawnSinceShown` is cleared on show and set on paint, so nothing animates until the
 * face has been drawn once. The ring's bezel and track, its arc and the head's sprite are cached
 * in images keyed by colour scheme and device pixel ratio.
 */
#include "ui/timer/TimerFace.h"

#include "core/time/TimeFormat.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"
#include "ui/timer/ArcHead.h"
#include "ui/timer/CycleDashes.h"
#include "ui/timer/EditableTime.h"
#include "ui/timer/PhaseGlyph.h"
#include "ui/timer/RingBezel.h"
#include "ui/timer/TimeText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pendril {

namespace {

// The arc's and the bar's opacity at their faint start, as a fraction of the primary colour's
// alpha.
constexpr double faintArc = 0.22;
// Shared by the ring's track and the bar's track.
constexpr double trackOpacity = 0.08;

double lerp(double from, double to, double t)
{
    return from + (to - from) * t;
}

// A part the old look lacks (an empty rect, such as the bar's frame in the ring look) appears at
// its new place at once instead of growing out of a corner.
QRectF lerp(const QRectF& from, const QRectF& to, double t)
{
    if (from.isEmpty()) {
        return to;
    }
    return {lerp(from.x(), to.x(), t), lerp(from.y(), to.y(), t), lerp(from.width(), to.width(), t),
            lerp(from.height(), to.height(), t)};
}

QColor withOpacity(const QColor& colour, double opacity)
{
    QColor result = colour;
    result.setAlphaF(colour.alphaF() * opacity);
    return result;
}

// `size` is centred horizontally on `centreX`, and its top edge sits at `top`.
QRectF centred(double centreX, double top, QSizeF size)
{
    return {centreX - size.width() / 2, top, size.width(), size.height()};
}

// Lays out a column of parts top-down, each with padding above, and centres it on `centreY`.
struct Column {
    // `rect` points into the caller's `Layout`, and `place` writes the result through it.
    struct Item {
        QRectF* rect;
        QSizeF size;
        double paddingAbove;
    };
    QVector<Item> items;

    // Heights 20, 50 and 10 with padding 0, 2 and 6 total 88, so with a `centreY` of 100 the tops
    // fall at 56, 78 and 134 and the column ends at 144.
    void place(double centreX, double centreY) const
    {
        double total = 0;
        for (const Item& item : items) {
            total += item.paddingAbove + item.size.height();
        }
        double y = centreY - total / 2;
        for (const Item& item : items) {
            y += item.paddingAbove;
            *item.rect = centred(centreX, y, item.size);
            y += item.size.height();
        }
    }
};

} // namespace

// Progress starts at 0 and the arc's opacity at 1, while the style and caption springs start
// settled at 1, so nothing blends until a change starts them from 0.
TimerFace::TimerFace(AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_glyph(new PhaseGlyph(settings, this))
    , m_time(new EditableTime(this))
    , m_dashes(new CycleDashes(this))
    , m_springProgress(Spring(0.5, 1.0), 0)
    , m_opacity(Spring(0.5, 1.0), 1)
    , m_styleChange(Spring(0.5, 1.0), 1)
    , m_captionChange(Spring(0.25, 1.0), 1)
{
    // Only what `paintEvent` draws shows, and the popover behind shows through everywhere else.
    setAttribute(Qt::WA_TranslucentBackground);
    // The editor is wider than the clock.
    connect(m_time, &EditableTime::presentationChanged, this, &TimerFace::placeChildren);
    // The pulsing dash under the clock draws its steps with the clock's frames while it rolls.
    connect(m_time->clock(), &TimeText::rollFrame, m_dashes,
            [this] { m_dashes->takeFrame(TimeText::rollFrameMs); });
    // A linear glide takes one second from the progress on screen to the new target.
    m_linearProgress.setDuration(1000);
    m_linearProgress.setEasingCurve(QEasingCurve::Linear);
    connect(&m_linearProgress, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) {
                m_progress = value.toDouble();
                update();
            });
    connect(&m_springProgress, &SpringAnimation::valueChanged, this, [this](double value) {
        m_progress = value;
        update();
    });
    connect(&m_opacity, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_captionChange, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // On each frame the height moves from the old look's height to the new one, and the children
    // are placed again at the same `t`, so the height and the layout stay in step.
    connect(&m_styleChange, &SpringAnimation::valueChanged, this, [this] {
        const double t = std::clamp(m_styleChange.value(), 0.0, 1.0);
        const int from = TimerFaceState::heightFor(m_previousStyle);
        setFixedHeight(int(std::lround(lerp(from, m_state.height, t))));
        placeChildren();
        update();
    });
    // Applies the default values, so the children, the height and the layout are set before the
    // face is first shown.
    setValues({});
}

void TimerFace::setReduceMotion(bool on)
{
    // Applying the values again passes the flag on to the clock and the dashes and re-decides
    // every animation.
    m_reduceMotion = on;
    setValues(m_values);
}

void TimerFace::setValues(TimerFaceValues values)
{
    const TimerFaceState before = m_state;
    const TimerStyle previousStyle = m_values.style;
    // A zero height in the previous state marks the first call, which takes every value at once.
    const bool first = before.height == 0;
    m_values = std::move(values);
    m_state = TimerFaceState::of(m_values, m_reduceMotion);
    // Animates only on screen and after one paint since showing, so a face coming back shows its
    // current state instead of sliding to it from an old one.
    const bool animate = isVisible() && m_drawnSinceShown && !first;

    m_glyph->setState(m_values.phase, m_values.isPaused);
    m_time->setReduceMotion(m_reduceMotion);
    // The point size is fitted to the text's length before the text is set, so the clock measures
    // and rolls at its final size.
    m_time->setPointSize(timeSizeFor(m_values.style, TimeFormat::clock(m_values.remaining)));
    m_time->setRemaining(m_values.remaining);
    m_time->setOnCommit(m_values.onEditMinutes);
    m_dashes->setValues(m_values.phase, m_values.cyclePosition, m_values.cycleLength,
                        m_values.isRunning, m_reduceMotion);

    // Must follow the assignment to `m_state`, because `moveProgress` reads its
    // `progressAnimation`.
    moveProgress(m_state.progress);
    // The layer's opacity springs even with Reduce Motion on.
    if (animate) {
        m_opacity.animateTo(m_state.arcOpacity);
    } else {
        m_opacity.jumpTo(m_state.arcOpacity);
    }

    // The old caption is kept for `paintCaption`, which fades it out while `m_captionChange` runs
    // from 0 to 1, and at 1 it draws only the new caption.
    if (m_state.caption != before.caption && !first) {
        m_previousCaption = before.caption;
        if (animate && !m_reduceMotion) {
            m_captionChange.jumpTo(0);
            m_captionChange.animateTo(1);
        } else {
            m_captionChange.jumpTo(1);
        }
    }

    if (m_values.style != previousStyle || first) {
        // On the first call the previous style equals the current one, so `paintEvent` draws a
        // single look even while the spring has not settled.
        m_previousStyle = first ? m_values.style : previousStyle;
        if (animate && !m_reduceMotion) {
            m_styleChange.jumpTo(0);
            m_styleChange.animateTo(1);
        } else {
            m_styleChange.jumpTo(1);
            // With no animation the height is fixed here, because the spring's handler sets it
            // only when the spring moves.
            setFixedHeight(m_state.height);
        }
        updateGeometry();
    }
    placeChildren();
    update();
}

void TimerFace::moveProgress(double target)
{
    const bool animate = isVisible() && m_drawnSinceShown && !SpringAnimation::landsAtOnce();
    // Hidden, not yet drawn, springs set to land at once, or a state that asks for no animation:
    // progress jumps and any glide in flight stops.
    if (!animate || m_state.progressAnimation == ProgressAnimation::none) {
        m_linearProgress.stop();
        m_springProgress.jumpTo(target);
        m_progress = target;
        return;
    }
    if (m_state.progressAnimation == ProgressAnimation::linear) {
        // The head of a 25-minute phase's ring moves a third of a point a second: a step of
        // less than a pixel is drawn at once, since gliding it would repaint the face sixty
        // times a second for nothing anyone can see.
        double track = 0;
        // The distance the head travels over the whole of progress: the ring's circumference or
        // the bar's width, and zero for the minimal look, whose steps therefore always jump.
        if (m_values.style == TimerStyle::ring) {
            track = M_PI * TimerFaceState::ringDiameter;
        } else if (m_values.style == TimerStyle::bar) {
            track = TimerFaceState::barWidth;
        }
        // In a 25-minute phase one second is 1/1500 of progress, so the step in device pixels is
        // track × ratio / 1500, and anything under one pixel is drawn at once.
        if (std::abs(target - m_progress) * track * devicePixelRatioF() < 1) {
            m_linearProgress.stop();
            m_springProgress.jumpTo(target);
            m_progress = target;
            return;
        }
        // A glide already heading to the same target keeps running, so a repeated value does not
        // restart it from the progress on screen.
        if (m_linearProgress.state() == QAbstractAnimation::Running &&
            m_linearProgress.endValue().toDouble() == target) {
            return;
        }
        m_springProgress.stop();
        m_linearProgress.stop();
        // Starts from `m_progress`, the value last drawn, so taking over from a spring or a jump
        // never makes the head leap.
        m_linearProgress.setStartValue(m_progress);
        m_linearProgress.setEndValue(target);
        m_linearProgress.start();
        return;
    }
    m_linearProgress.stop();
    // The linear glide may have moved the drawn progress past the spring's value, so the spring is
    // synced to it before it animates.
    if (m_springProgress.value() != m_progress) {
        m_springProgress.jumpTo(m_progress);
    }
    m_springProgress.animateTo(target);
}

QSize TimerFace::sizeHint() const
{
    // The width of a popover row, which the face fills.
    return {int(TimerFaceState::rowWidth), m_state.height};
}

int TimerFace::timeSizeFor(TimerStyle style, const QString& text) const
{
    // The fitted size is kept per style and text length, so "25:00" and "24:59" reuse it, and only
    // a change such as gaining an hour fits the clock again.
    if (m_fittedTime.style == style && m_fittedTime.length == text.size()) {
        return m_fittedTime.size;
    }
    TimerFaceValues designed;
    designed.style = style;
    int size = TimerFaceState::of(designed, false).timeSize;
    // Never so small that it stops reading as the timer.
    const int smallest = size / 2;
    while (size > smallest && !timeFits(style, text, size)) {
        --size;
    }
    m_fittedTime = {style, text.size(), size};
    return size;
}

bool TimerFace::timeFits(TimerStyle style, const QString& text, int size) const
{
    const QSizeF time = TimeText::textSize(text, size);
    switch (style) {
    case TimerStyle::ring: {
        // Where the column puts the clock at this size: the line its digits fill must lie inside
        // the track with room to spare at its outer corners.
        const Layout layout = layoutFor(style, time);
        const QRectF line = TimeText::lineRect(TimeText::font(size), layout.time);
        const double centre = layout.ring.center().y();
        // The edge of the digits' line that lies farthest from the ring's centre, measured
        // vertically.
        const double reach =
            std::max(std::abs(line.top() - centre), std::abs(line.bottom() - centre));
        const double radius = TimerFaceState::ringInnerRadius() - TimerFaceState::timeClearance;
        if (reach >= radius) {
            return false;
        }
        // A chord at distance `reach` from the centre has a half-length of √(r² − reach²): with a
        // radius of 100 and a reach of 60, a clock up to 160 wide fits.
        return time.width() / 2 <= std::sqrt(radius * radius - reach * reach);
    }
    case TimerStyle::bar:
        return time.width() <= TimerFaceState::barWidth;
    case TimerStyle::minimal:
        return time.width() <= TimerFaceState::rowWidth - 2 * TimerFaceState::timeClearance;
    }
    // Reached only by a value outside the three styles, which takes the size as designed.
    return true;
}

TimerFace::Layout TimerFace::layoutFor(TimerStyle style) const
{
    // Uses the clock's present size hint, which reflects its text and the point size set by
    // `setValues`.
    return layoutFor(style, m_time->sizeHint());
}

TimerFace::Layout TimerFace::layoutFor(TimerStyle style, QSizeF time) const
{
    Layout layout;
    const double centreX = width() / 2.0;
    // The height comes from the style, not from the widget, so during a change each look lays out
    // against its own final height.
    const double faceHeight = TimerFaceState::heightFor(style);
    const double centreY = faceHeight / 2;
    const QSizeF glyph = m_glyph->sizeHint();
    const QSizeF dashes = m_dashes->sizeHint();
    const QFontMetricsF captionMetrics(Fonts::sectionLabel());
    // Two points are added to the measured width as a margin for the caption's ink.
    const QSizeF caption(std::ceil(captionMetrics.horizontalAdvance(m_state.caption)) + 2,
                         std::ceil(captionMetrics.height()));

    switch (style) {
    case TimerStyle::ring: {
        const double frame = TimerFaceState::ringFrame;
        layout.ring = QRectF(centreX - frame / 2, centreY - frame / 2, frame, frame);
        Column{{{&layout.glyph, glyph, 0},
                {&layout.time, time, 2},
                {&layout.dashes, dashes, 6},
                {&layout.caption, caption, 6}}}
            .place(centreX, centreY);
        break;
    }
    case TimerStyle::bar: {
        // Glyph and caption share the first row, six points apart.
        QRectF row;
        // The glyph, a six-point gap and the caption, as tall as the taller of the two.
        const QSizeF rowSize(glyph.width() + 6 + caption.width(),
                             std::max(glyph.height(), caption.height()));
        Column{{{&row, rowSize, 0},
                {&layout.time, time, 2},
                {&layout.bar, {TimerFaceState::barWidth, TimerFaceState::barFrameHeight}, 8},
                {&layout.dashes, dashes, 12}}}
            .place(centreX, centreY);
        // The glyph takes the row's left end and the caption its right end, each centred on the
        // row's middle.
        layout.glyph = QRectF(QPointF(row.left(), row.center().y() - glyph.height() / 2), glyph);
        layout.caption =
            QRectF(QPointF(row.right() - caption.width(), row.center().y() - caption.height() / 2),
                   caption);
        break;
    }
    case TimerStyle::minimal:
        Column{{{&layout.glyph, glyph, 0},
                {&layout.time, time, 0},
                {&layout.dashes, dashes, 6},
                {&layout.caption, caption, 8}}}
            .place(centreX, centreY);
        break;
    }
    return layout;
}

void TimerFace::placeChildren()
{
    const double t = std::clamp(m_styleChange.value(), 0.0, 1.0);
    const Layout to = layoutFor(m_values.style);
    // The old look's layout is computed only while a change is in flight.
    const Layout from = t < 1 ? layoutFor(m_previousStyle) : to;
    // The target layout, which `paintEvent` uses once the change has settled.
    m_layout = to;
    m_glyph->setGeometry(lerp(from.glyph, to.glyph, t).toRect());
    // `toAlignedRect` grows to cover fractional edges, so the clock and the dashes are never
    // clipped by rounding.
    m_time->setGeometry(lerp(from.time, to.time, t).toAlignedRect());
    m_dashes->setGeometry(lerp(from.dashes, to.dashes, t).toAlignedRect());
}

void TimerFace::resizeEvent(QResizeEvent*)
{
    placeChildren();
}

void TimerFace::showEvent(QShowEvent* event)
{
    // Cleared here and set by `paintEvent`, so `setValues` and `moveProgress` do not animate until
    // the face has been drawn again.
    m_drawnSinceShown = false;
    QWidget::showEvent(event);
}

void TimerFace::paintEvent(QPaintEvent* event)
{
    m_drawnSinceShown = true;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = std::clamp(m_styleChange.value(), 0.0, 1.0);
    if (t >= 1 || m_previousStyle == m_values.style) {
        paintLook(painter, m_values.style, m_layout, event->rect());
        return;
    }
    // The looks swap with a fade and a scale from 0.96 about the centre.
    const QPointF centre = QRectF(rect()).center();
    // Each look is drawn with its own layout over the whole widget, scaled about the centre.
    const auto scaled = [&](double opacity, double scale, TimerStyle style) {
        painter.save();
        painter.setOpacity(opacity);
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        paintLook(painter, style, layoutFor(style), rect());
        painter.restore();
    };
    // At t = 0.5 both looks draw at half opacity, at a scale of 0.98.
    scaled(1 - t, lerp(1, 0.96, t), m_previousStyle);
    scaled(t, lerp(0.96, 1, t), m_values.style);
}

void TimerFace::paintLook(QPainter& painter, TimerStyle style, const Layout& layout,
                          const QRectF& exposed) const
{
    if (style == TimerStyle::ring) {
        paintRing(painter, layout.ring);
    } else if (style == TimerStyle::bar) {
        paintBar(painter, layout.bar);
    }
    // Laid out anew at each drawing: left alone where a repaint does not reach it. Its text is
    // centred across the face's width.
    const QRectF caption(0, layout.caption.top() - 2, width(), layout.caption.height() + 4);
    if (exposed.intersects(caption)) {
        paintCaption(painter, layout.caption);
    }
}

void TimerFace::paintRing(QPainter& painter, const QRectF& frame) const
{
    const ColorScheme scheme = Theme::scheme();
    const QColor& primary = Theme::color(Theme::Role::primary, scheme);
    const qreal ratio = painter.device()->devicePixelRatioF();
    painter.drawPixmap(frame.topLeft(), ringBackground(scheme, ratio));

    const double progress = m_progress;
    // With no progress, only the bezel and the track show: no arc and no head.
    if (progress <= 0) {
        return;
    }
    painter.save();
    // The arc and the head fade together with the spring's opacity, on top of any opacity set by a
    // change of look.
    painter.setOpacity(painter.opacity() * m_opacity.value());
    painter.drawImage(frame.topLeft(), arcLayer(progress, primary, ratio));
    const double radius = TimerFaceState::ringDiameter / 2;
    const double angle = TimerFaceState::arcDegrees(progress) * std::numbers::pi / 180;
    // Angles run clockwise from twelve o'clock: 90° puts the head at (centre.x + r, centre.y),
    // three o'clock.
    const QPointF head = frame.center() + QPointF(std::sin(angle), -std::cos(angle)) * radius;
    const QImage& sprite = headSprite(scheme, ratio);
    // The sprite's size is in device pixels, so dividing by 2 × ratio gives its logical half-size,
    // which centres it on the head.
    painter.drawImage(head - QPointF(sprite.width(), sprite.height()) / (2 * ratio), sprite);
    painter.restore();
}

const QImage& TimerFace::arcLayer(double progress, const QColor& primary, qreal ratio) const
{
    const double side = TimerFaceState::ringFrame;
    const QSize pixels(int(std::ceil(side * ratio)), int(std::ceil(side * ratio)));
    // A new size or ratio reallocates the image, and setting the cached progress to -1 forces a
    // redraw.
    if (m_arcLayer.size() != pixels || m_arcLayer.devicePixelRatio() != ratio) {
        m_arcLayer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_arcLayer.setDevicePixelRatio(ratio);
        m_arcLayerProgress = -1;
    }
    // Repaints with the same progress and colour, such as a caption fade, reuse the layer.
    if (progress == m_arcLayerProgress && primary.rgba() == m_arcLayerColor) {
        return m_arcLayer;
    }
    m_arcLayerProgress = progress;
    m_arcLayerColor = primary.rgba();
    m_arcLayer.fill(Qt::transparent);
    QPainter layer(&m_arcLayer);
    const QPointF centre(side / 2, side / 2);
    const double radius = TimerFaceState::ringDiameter / 2;
    const double lineWidth = TimerFaceState::ringLineWidth;

    // The arc's shape first, antialiased and solid.
    layer.setRenderHint(QPainter::Antialiasing);
    layer.setPen(QPen(Qt::black, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    layer.setBrush(Qt::NoBrush);
    // The arc's length in degrees for this progress, supplied by `TimerFaceState`.
    const double arc = TimerFaceState::arcDegrees(progress);
    const QRectF circle(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    // Positive spans turn counter-clockwise: a negative one grows clockwise from twelve.
    layer.drawArc(circle, 90 * 16, -int(std::lround(arc * 16)));

    // Then its colour, which depends on the angle alone: from faint at the lead before twelve
    // o'clock, clockwise, to full at the head; where a full circle laps its start, the start's
    // colour holds. A conical gradient brush costs milliseconds on an antialiased stroke, so the
    // colour is laid into the shape as narrow solid sectors of the band, edge to edge.
    const double lead = TimerFaceState::gradientLeadDegrees;
    // Colour runs from `faintArc` where a sector's middle is at -lead up to full opacity where its
    // middle reaches `end - lead`, and stays full beyond that.
    const double end = TimerFaceState::gradientEndDegrees(progress) + lead;
    const double first = -lead;
    // Sectors stop `lead` short of 360, so together they cover at most one turn from the lead's
    // start and never paint over it again.
    const double last = std::min(arc + lead, 360 - lead);
    // The band reaches 1.5 points past each side of the stroke, so the sectors cover its
    // antialiased edges.
    const double inner = radius - lineWidth / 2 - 1.5;
    const double outer = radius + lineWidth / 2 + 1.5;
    const auto polar = [&centre](double r, double degrees) {
        const double a = degrees * std::numbers::pi / 180;
        return centre + QPointF(std::sin(a), -std::cos(a)) * r;
    };
    constexpr double step = 2;
    // Sectors are drawn hard-edged so neighbours meet without seams; `SourceIn` keeps the arc's
    // alpha, so its softness comes from the stroke and only its colour from the sectors.
    layer.setRenderHint(QPainter::Antialiasing, false);
    layer.setPen(Qt::NoPen);
    layer.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Two-degree sectors, with the last one cut short at `last`.
    for (double from = first; from < last; from += step) {
        const double to = std::min(from + step, last);
        const double along = std::min(((from + to) / 2 + lead) / end, 1.0);
        layer.setBrush(withOpacity(primary, lerp(faintArc, 1, along)));
        const QPointF corners[] = {polar(inner, from), polar(outer, from), polar(outer, to),
                                   polar(inner, to)};
        layer.drawPolygon(corners, 4);
    }
    return m_arcLayer;
}

const QImage& TimerFace::headSprite(ColorScheme scheme, qreal ratio) const
{
    if (m_headSprite.isNull() || m_headSpriteScheme != scheme ||
        m_headSprite.devicePixelRatio() != ratio) {
        // Room for the head, its glow on both sides and a point of slack on each side.
        const double side = TimerFaceState::headSize + 2 * ArcHead::glowRadius + 2;
        m_headSprite = QImage(QSize(int(std::ceil(side * ratio)), int(std::ceil(side * ratio))),
                              QImage::Format_ARGB32_Premultiplied);
        m_headSprite.setDevicePixelRatio(ratio);
        m_headSprite.fill(Qt::transparent);
        QPainter sprite(&m_headSprite);
        // The sprite's logical width, whose half is the centre the head is painted about.
        const double logical = m_headSprite.width() / ratio;
        ArcHead::paint(sprite, QPointF(logical, logical) / 2, TimerFaceState::headSize,
                       Theme::color(Theme::Role::primary, scheme));
        m_headSpriteScheme = scheme;
    }
    return m_headSprite;
}

const QPixmap& TimerFace::ringBackground(ColorScheme scheme, qreal devicePixelRatio) const
{
    // The bezel and the track never move: drawn once per scheme and screen, then copied.
    if (m_ringBackground.isNull() || m_ringBackgroundScheme != scheme ||
        m_ringBackground.devicePixelRatio() != devicePixelRatio) {
        const double side = TimerFaceState::ringFrame;
        QPixmap pixmap(QSize(int(std::ceil(side * devicePixelRatio)),
                             int(std::ceil(side * devicePixelRatio))));
        pixmap.setDevicePixelRatio(devicePixelRatio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor& primary = Theme::color(Theme::Role::primary, scheme);
        const QRectF frame(0, 0, side, side);
        RingBezel::paint(painter, frame, primary);
        const double radius = TimerFaceState::ringDiameter / 2;
        // A full circle with flat caps, beneath the arc's round-capped stroke.
        QPen track(withOpacity(primary, trackOpacity), TimerFaceState::ringLineWidth, Qt::SolidLine,
                   Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(track);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(frame.center(), radius, radius);
        m_ringBackground = pixmap;
        m_ringBackgroundScheme = scheme;
    }
    return m_ringBackground;
}

void TimerFace::paintBar(QPainter& painter, const QRectF& frame) const
{
    const QColor& primary = Theme::color(Theme::Role::primary, Theme::scheme());
    const double barHeight = TimerFaceState::barHeight;
    // A pill of `barHeight` centred vertically in the bar's frame, with corners rounded by half
    // its height.
    const QRectF track(frame.left(), frame.center().y() - barHeight / 2, frame.width(), barHeight);
    const double radius = barHeight / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(primary, trackOpacity));
    painter.drawRoundedRect(track, radius, radius);

    const double progress = m_progress;
    // Below the progress at which the head shows, only the track is drawn.
    if (!TimerFaceState::headVisible(progress)) {
        return;
    }
    painter.save();
    painter.setOpacity(painter.opacity() * m_opacity.value());
    const double fill = TimerFaceState::barFillWidth(progress);
    const QRectF filled(track.left(), track.top(), fill, barHeight);
    // The gradient spans only the filled part, so it always runs from faint to full however far
    // the bar has filled.
    QLinearGradient gradient(filled.topLeft(), filled.topRight());
    gradient.setColorAt(0, withOpacity(primary, faintArc));
    gradient.setColorAt(1, primary);
    painter.setBrush(gradient);
    painter.drawRoundedRect(filled, radius, radius);
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QImage& sprite = headSprite(Theme::scheme(), ratio);
    // `barHeadOffset` gives the head's left edge along the bar, and half the head's size moves
    // that to its centre.
    const QPointF head(frame.left() + TimerFaceState::barHeadOffset(progress) +
                           TimerFaceState::headSize / 2,
                       frame.center().y());
    painter.drawImage(head - QPointF(sprite.width(), sprite.height()) / (2 * ratio), sprite);
    painter.restore();
}

void TimerFace::paintCaption(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setFont(Fonts::sectionLabel());
    painter.setPen(Theme::color(Theme::Role::secondary, Theme::scheme()));
    const double t = std::clamp(m_captionChange.value(), 0.0, 1.0);
    // The caption is centred across the face's full width, not just its measured box, so a change
    // of length keeps it centred.
    const QRectF wide(rect.center().x() - width() / 2.0, rect.top(), width(), rect.height());
    // While the caption changes, the old one fades out as the new one fades in, both scaled from
    // the painter's current opacity.
    if (t < 1) {
        const double base = painter.opacity();
        painter.setOpacity(base * (1 - t));
        painter.drawText(wide, Qt::AlignCenter, m_previousCaption);
        painter.setOpacity(base * t);
    }
    painter.drawText(wide, Qt::AlignCenter, m_state.caption);
    painter.restore();
}

} // namespace pendril
