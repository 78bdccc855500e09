/*
 * Paints a symbol-only button in two layers: first a rounded primary-colour fill whose opacity
 * comes from fillOpacity, then the symbol centred on top, in primary or, when disabled, tertiary.
 */
#include "IconButtonStyle.h"

#include "Symbols.h"

#include <QPainter>

namespace pendril::IconButtonStyle {

namespace {

constexpr qreal cornerRadius = 6;
constexpr int symbolFontSize = 13;

} // namespace

qreal fillOpacity(bool pressed, bool hovering)
{
    if (pressed) {
        return 0.12;
    }
    return hovering ? 0.07 : 0.0;
}

void paint(QPainter& painter, const QRectF& rect, const QString& symbol, bool enabled, bool pressed,
           bool hovering, ColorScheme scheme)
{
    // Saving and restoring keeps the antialiasing hint, pen and brush set here off the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // At zero opacity (neither pressed nor hovering) no fill is drawn at all.
    if (const qreal opacity = fillOpacity(pressed, hovering); opacity > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::Role::primary, scheme, opacity));
        painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
    }
    const qreal glyph = Symbols::glyphSize(symbolFontSize);
    // Centred on rect's centre: for a 26 × 26 rect and a glyph 16 wide, it spans 5 to 21 on each
    // axis.
    const QRectF glyphRect(rect.center().x() - glyph / 2, rect.center().y() - glyph / 2, glyph,
                           glyph);
    Symbols::paint(painter, glyphRect, symbol, Symbols::weightFor(QFont::Medium),
                   Theme::color(enabled ? Theme::Role::primary : Theme::Role::tertiary, scheme));
    painter.restore();
}

} // namespace pendril::IconButtonStyle
