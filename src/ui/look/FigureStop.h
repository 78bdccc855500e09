#pragma once

#include "ui/look/FocusRing.h"

class QWidget;

namespace pendril {

// A figure, chart or map that the keyboard reaches although nothing on it can be pressed: Tab
// stops on it, so a screen reader speaks its name and summary where the focus is, and the look's
// ring shows the eye where that is. A click leaves the focus where it was.
namespace FigureStop {

void attach(QWidget& widget, FocusRing::ShapeOf shape = {});

} // namespace FigureStop
} // namespace pendril
