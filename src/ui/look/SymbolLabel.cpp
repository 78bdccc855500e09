/*
 * Paints a square symbol at a fixed side, or a picture in its place. The colour is looked up at
 * each paint, so a scheme change shows on the next repaint. Each setter stores its value and
 * schedules a repaint.
 */
#include "SymbolLabel.h"

#include "Symbols.h"

#include <QPainter>

namespace pendril {

SymbolLabel::SymbolLabel(const QString& symbol, int side, Theme::Role role, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_side(side)
    , m_role(role)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolLabel::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolLabel::setRole(Theme::Role role)
{
    m_role = role;
    update();
}

void SymbolLabel::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void SymbolLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A non-null picture wins over the symbol and is scaled smoothly to fill the whole square.
    if (!m_picture.isNull()) {
        painter.drawPixmap(rect(), m_picture);
        return;
    }
    const QColor color = Theme::color(m_role, Theme::scheme());
    Symbols::paint(painter, QRectF(rect()), m_symbol, Symbols::Weight::regular, color);
}

} // namespace pendril
