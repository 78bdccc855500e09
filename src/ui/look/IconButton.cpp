/*
 * Draws a fixed-size square button whose look comes entirely from IconButtonStyle::paint. The
 * button keeps only its symbol and a hover flag, and each change to either requests a repaint,
 * which hands the style the new state along with enabled and pressed.
 */
#include "IconButton.h"

#include "FocusRing.h"
#include "IconButtonStyle.h"
#include "ReturnKey.h"

#include <QPainter>

namespace pendril {

IconButton::IconButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    // Fixed at the style's side, so no layout can stretch the square.
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(this);
    ReturnKey::clicks(*this);
    setAttribute(Qt::WA_Hover);
}

QSize IconButton::sizeHint() const
{
    return {IconButtonStyle::side, IconButtonStyle::side};
}

void IconButton::setSymbol(const QString& symbol)
{
    // An unchanged symbol skips the repaint.
    if (symbol != m_symbol) {
        m_symbol = symbol;
        update();
    }
}

void IconButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    IconButtonStyle::paint(painter, rect(), m_symbol, isEnabled(), isDown(), m_hovering,
                           Theme::scheme());
}

} // namespace pendril
