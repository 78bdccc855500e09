#pragma once

#include "shell/tray/DialGlyph.h"
#include "shell/tray/DialInk.h"

#include <QIconEngine>
#include <QImage>

namespace pendril {

// The dial as a tray icon that fills whatever square the tray gives it, drawn anew at that exact
// size (no scaled picture, so it stays crisp at any panel size and scale), in the ink's colour,
// on the ink's backing where it has one.
class TrayDialIcon : public QIconEngine {
public:
    TrayDialIcon(const DialGlyph::State& state, const DialInk& ink);

    // The dial filling a square of `pixels`; the line keeps its share of the side. A backing
    // covers every part of the dial, the faint ones too, and reaches a little beyond them; the
    // drawing gives up room for it, so it is never cut off.
    static QImage render(const DialGlyph::State& state, const DialInk& ink, int pixels);
    // How far the backing reaches beyond the dial at a size: a sixteenth of the side, at least a
    // pixel.
    static int edgePixels(int pixels);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    DialGlyph::State m_state;
    DialInk m_ink;
};

} // namespace pendril
