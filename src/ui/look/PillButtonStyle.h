#pragma once

#include "Theme.h"

#include <QFont>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;

namespace pendril {

// How the capsule buttons of the timer controls look: a solid, prominent variant for the main
// action and a plain one on the capsule surface.
namespace PillButtonStyle {

enum class Variant { prominent, plain };

// 0.96 while pressed, 1 otherwise; the button springs between the two.
inline constexpr double pressedScale = 0.96;

// 14 px semibold (prominent) or 13 px medium (plain).
QFont font(Variant variant);

// The text's width plus 22 (prominent) or 16 (plain) on each side, at least 116 × 38
// (prominent) or 34 tall (plain).
QSize size(Variant variant, const QString& text);

struct State {
    bool enabled = true;
    bool pressed = false;
    // The scale drawn now, between pressedScale and 1.
    double scale = 1.0;
};

// Draws the button filling `rect`. The prominent variant looks the same when disabled; the plain
// one draws its text in the tertiary level then.
void paint(QPainter& painter, const QRectF& rect, const QString& text, Variant variant, State state,
           ColorScheme scheme);

} // namespace PillButtonStyle
} // namespace pendril
