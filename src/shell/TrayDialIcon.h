#pragma once

#include "ui/popover/DialGlyph.h"

#include <QColor>
#include <QIconEngine>
#include <QImage>

#include <optional>

namespace pendril {

// The dial as a tray icon that fills whatever square the tray gives it, drawn anew at that exact
// size (no scaled picture, so it stays crisp at any panel size and scale), in one colour, with a
// thin edge in a contrasting one where the panel's colour is unknown: then it reads on a light
// panel and on a dark one alike.
class TrayDialIcon : public QIconEngine {
public:
    TrayDialIcon(const DialGlyph::State& state, const QColor& tint,
                 const std::optional<QColor>& edge = std::nullopt);

    // The dial filling a square of `pixels`, in `tint`; the line keeps its share of the side.
    // With an edge, the drawing gives up a little room for it, so the edge is never cut off.
    static QImage render(const DialGlyph::State& state, const QColor& tint, int pixels,
                         const std::optional<QColor>& edge = std::nullopt);
    // The edge's width at a size: a sixteenth of the side, at least a pixel.
    static int edgePixels(int pixels);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    DialGlyph::State m_state;
    QColor m_tint;
    std::optional<QColor> m_edge;
};

} // namespace pendril
