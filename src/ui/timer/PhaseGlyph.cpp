/*
 * Draws the timer face's phase icon as a capsule button and cross-fades between symbols when the
 * phase, the pause state or a stored symbol changes. setState and both settings signals go through
 * symbolMayHaveChanged, which recomputes the symbol, moves the old one to m_previous and restarts
 * m_fade. paintEvent then draws the old symbol at 1 - t and the new one at t. A click opens one
 * SymbolPopover at a time. Its pick is written to the settings, whose change signal brings the new
 * symbol back round to the glyph.
 */
#include "ui/timer/PhaseGlyph.h"

#include "settings/AppSettings.h"
#include "ui/look/FocusRing.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"
#include "ui/timer/SymbolPopover.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace pendril {

namespace {

// Radius is half the shorter side, so both ends are semicircles; at the 26 x 16 hint the radius is
// 8. The hit test and the hover fill share this shape.
QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

PhaseGlyph::PhaseGlyph(AppSettings& settings, QWidget* parent)
    : QAbstractButton(parent)
    , m_settings(settings)
    , m_fade(Spring(0.2, 1.0), 1)
{
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this, FocusRing::capsule);
    ReturnKey::clicks(*this);
    setAttribute(Qt::WA_Hover);
    setToolTip(QStringLiteral("Change this icon"));
    setAccessibleDescription(QStringLiteral("Choose a different icon"));
    connect(this, &QAbstractButton::clicked, this, &PhaseGlyph::openPopover);
    connect(&m_settings, &AppSettings::focusSymbolChanged, this, &PhaseGlyph::symbolMayHaveChanged);
    connect(&m_settings, &AppSettings::breakSymbolChanged, this, &PhaseGlyph::symbolMayHaveChanged);
    connect(&m_fade, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Runs symbolMayHaveChanged once, so m_shown takes the starting symbol; the glyph is not yet
    // visible, so the fade jumps straight to 1.
    setState(Phase::focus, false);
}

QString PhaseGlyph::symbolFor(Phase phase, bool isPaused, const QString& focusSymbol,
                              const QString& breakSymbol)
{
    // Pause wins over the phase: a paused break shows the pause symbol, not the break symbol.
    if (isPaused) {
        return QStringLiteral("pause.fill");
    }
    return phase == Phase::focus ? focusSymbol : breakSymbol;
}

QString PhaseGlyph::headingFor(Phase phase)
{
    return phase == Phase::focus ? QStringLiteral("FOCUS ICON") : QStringLiteral("BREAK ICON");
}

QString PhaseGlyph::symbol() const
{
    return symbolFor(m_phase, m_paused, m_settings.focusSymbol(), m_settings.breakSymbol());
}

const QString& PhaseGlyph::settingShown() const
{
    return m_phase == Phase::focus ? m_settings.focusSymbol() : m_settings.breakSymbol();
}

void PhaseGlyph::setState(Phase phase, bool isPaused)
{
    m_phase = phase;
    m_paused = isPaused;
    setAccessibleName(phase == Phase::focus ? QStringLiteral("Focus icon")
                                            : QStringLiteral("Break icon"));
    symbolMayHaveChanged();
}

void PhaseGlyph::symbolMayHaveChanged()
{
    const QString now = symbol();
    // No change, no fade: for example, the other phase's symbol changed in the settings, or
    // setState repeated the same values.
    if (now == m_shown) {
        return;
    }
    m_previous = m_shown;
    m_shown = now;
    // A hidden glyph jumps to the end, so it never starts a fade later when it is shown.
    if (isVisible()) {
        m_fade.jumpTo(0);
        m_fade.animateTo(1);
    } else {
        m_fade.jumpTo(1);
    }
    update();
}

void PhaseGlyph::openPopover()
{
    // The QPointer clears when the popover is deleted on close, so a second click while it is open
    // does nothing.
    if (m_popover) {
        return;
    }
    // Copied now, because m_phase can change while the popover stays open.
    const Phase phase = m_phase;
    m_popover = new SymbolPopover(headingFor(phase), accessibleName(), settingShown(), this);
    // Writes the setting of the kind of phase the popover opened for.
    connect(m_popover, &SymbolPopover::picked, this, [this, phase](const QString& name) {
        if (phase == Phase::focus) {
            m_settings.setFocusSymbol(name);
        } else {
            m_settings.setBreakSymbol(name);
        }
    });
    m_popover->popUp();
}

// Only points inside the rounded outline count; the square corners outside the capsule do not
// click.
bool PhaseGlyph::hitButton(const QPoint& pos) const
{
    return capsule(QRectF(rect())).contains(pos);
}

void PhaseGlyph::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PhaseGlyph::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PhaseGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovering) {
        painter.fillPath(capsule(QRectF(rect())),
                         Theme::color(Theme::Role::primary, Theme::scheme(), 0.07));
    }
    // Clamped so the opacities stay within 0..1, whatever value the spring reports.
    const double t = std::clamp(m_fade.value(), 0.0, 1.0);
    // The old symbol is drawn only while the fade runs. At t = 0.25 it shows at 0.75 and the new
    // one at 0.25; at t = 1 it would be invisible.
    if (t < 1) {
        paintContent(painter, m_previous, 1 - t);
    }
    paintContent(painter, m_shown, t);
}

void PhaseGlyph::paintContent(QPainter& painter, const QString& name, double opacity) const
{
    const QColor& ink =
        Theme::color(m_hovering ? Theme::Role::primary : Theme::Role::secondary, Theme::scheme());
    painter.save();
    painter.setOpacity(opacity);
    const QPointF centre = QRectF(rect()).center();
    if (name.isEmpty()) {
        // No icon: a faint dot that firms up under the pointer.
        QColor dot = ink;
        // Scales the ink's own alpha: an opaque ink gives a 0.3 dot at rest and 0.8 under the
        // pointer.
        dot.setAlphaF(ink.alphaF() * (m_hovering ? 0.8 : 0.3));
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(centre, 1.5, 1.5);
    } else {
        // A square of this side, centred on the widget.
        const double side = Symbols::glyphSize(13);
        Symbols::paint(painter, QRectF(centre - QPointF(side, side) / 2, QSizeF(side, side)), name,
                       Symbols::weightFor(QFont::Medium), ink);
    }
    painter.restore();
}

} // namespace pendril
