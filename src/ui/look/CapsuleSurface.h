#pragma once

#include "Theme.h"

#include <QPainterPath>
#include <QWidget>

class QPainter;

namespace pendril {

// The capsule that buttons, tab strips, menus and input rows sit on. There is no glass material
// here, so the flat capsule is the whole look at every glass level: the card fill, or a stronger
// fill while pressed, inside a hairline border.
namespace CapsuleSurface {

// A capsule filling `rect`: corners of half the shorter side.
QPainterPath capsule(const QRectF& rect);

// The fill: the card colour, or black 0.09 (light) / white 0.14 (dark) while pressed.
QColor fill(ColorScheme scheme, bool pressed);

// Fills the capsule and strokes its 0.5 px border inside the edge, in both schemes.
void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, bool pressed);

// Strokes the 0.5 px hairline just inside the capsule of `rect`.
void paintHairline(QPainter& painter, const QRectF& rect, ColorScheme scheme);

} // namespace CapsuleSurface

// A container whose children sit on one capsule surface that neither reacts nor presses: the
// background of the phase menu's button, the music row, the add-task field and the tab strip.
class GlassCapsule : public QWidget {
    Q_OBJECT

public:
    explicit GlassCapsule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pendril
