#pragma once

#include "ui/popover/DialGlyph.h"

#include <QColor>
#include <QIconEngine>
#include <QImage>

namespace pendril {

// The dial as a tray icon that fills whatever square the tray gives it, drawn anew at that exact
// size (no scaled picture, so it stays crisp at any panel size and scale), in one colour.
class TrayDialIcon : public QIconEngine {
public:
    TrayDialIcon(const DialGlyph::State& state, const QColor& tint);

    // The dial filling a square of `pixels`, in `tint`; the line keeps its share of the side.
    static QImage render(const DialGlyph::State& state, const QColor& tint, int pixels);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    DialGlyph::State m_state;
    QColor m_tint;
};

} // namespace pendril
