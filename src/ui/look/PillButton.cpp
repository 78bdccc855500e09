#include "PillButton.h"

#include "CapsuleSurface.h"
#include "FocusRing.h"
#include "ReturnKey.h"

#include <QPainter>

namespace pendril {

PillButton::PillButton(Variant variant, const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , m_variant(variant)
    , m_scale(Spring(0.15, 0.85), 1.0)
{
    setFont(PillButtonStyle::font(variant));
    setText(text);
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this, FocusRing::capsule);
    ReturnKey::clicks(*this);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    connect(&m_scale, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QSize PillButton::sizeHint() const
{
    return PillButtonStyle::size(m_variant, text());
}

bool PillButton::event(QEvent* event)
{
    const bool handled = QAbstractButton::event(event);
    // Presses come from the mouse, the keyboard and a drag leaving the button; after any event
    // the spring heads for what the button shows now.
    m_scale.animateTo(isDown() ? PillButtonStyle::pressedScale : 1.0);
    return handled;
}

bool PillButton::hitButton(const QPoint& position) const
{
    return CapsuleSurface::capsule(rect()).contains(position);
}

void PillButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    PillButtonStyle::paint(painter, rect(), text(), m_variant,
                           {isEnabled(), isDown(), m_scale.value()}, Theme::scheme());
}

} // namespace pendril
