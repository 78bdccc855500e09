/*
 * A push button that paints its own face: a rounded rectangle with a fill, an edge and a centred
 * title. The fill grows stronger on hover and stronger again on press. The edge is stronger for a
 * dialog's default button. The title's colour follows the enabled and destructive states.
 * enterEvent and leaveEvent keep m_hovering in step and repaint. setDestructive repaints only when
 * the flag actually changes. The size is the title's width plus padding on both sides, at a fixed
 * height.
 */
#include "FormButton.h"

#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace pendril {

namespace {

constexpr int buttonHeight = 24;
constexpr int horizontalPadding = 12;
constexpr qreal radius = 6;

} // namespace

FormButton::FormButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setFont(Fonts::system(13));
    setCursor(Qt::ArrowCursor);
    // Fixed both ways, so a layout keeps the button at sizeHint() and never stretches it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    FocusRing::attach(this);
    ReturnKey::clicks(*this);
}

void FormButton::setDestructive(bool on)
{
    if (on != m_destructive) {
        m_destructive = on;
        update();
    }
}

QSize FormButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Example: a title 60 px wide gives 60 + 2 × 12 = 84 by 24.
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding, buttonHeight};
}

void FormButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    // The base class still gets the event, so Qt's own hover handling goes on as usual.
    QPushButton::enterEvent(event);
}

void FormButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QPushButton::leaveEvent(event);
}

void FormButton::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so the 1 px antialiased edge falls on pixel centres and stays inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    qreal fill = scheme == ColorScheme::dark ? 0.10 : 0.06;
    // Press is tested before hover, so a pressed button under the pointer gets +0.08 and not both
    // steps. A disabled button keeps the base fill. Example: dark and pressed gives 0.10 + 0.08 =
    // 0.18; light and hovered gives 0.06 + 0.04 = 0.10.
    if (isEnabled() && isDown()) {
        fill += 0.08;
    } else if (isEnabled() && m_hovering) {
        fill += 0.04;
    }
    painter.fillPath(path, Theme::color(Theme::Role::primary, scheme, fill));
    // A dialog's default button, the one Return presses, stands out by a stronger edge.
    painter.setPen(QPen(Theme::color(Theme::Role::primary, scheme, isDefault() ? 0.35 : 0.10), 1));
    painter.drawPath(path);
    painter.setFont(font());
    // Disabled wins over destructive, so a disabled destructive button shows the tertiary colour.
    const Theme::Role title = !isEnabled()    ? Theme::Role::tertiary
                              : m_destructive ? Theme::Role::destructive
                                              : Theme::Role::primary;
    painter.setPen(Theme::color(title, scheme));
    // With TextShowMnemonic, a '&' in the title marks the next letter instead of being drawn as
    // itself.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

} // namespace pendril
