#pragma once

#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"

class QWidget;

namespace pendril {

// A figure, chart or map that the keyboard reaches although nothing on it can be pressed: Tab
// stops on it, so a screen reader speaks its name and summary where the focus is, and the look's
// ring shows the eye where that is. A click leaves the focus where it was.
namespace FigureStop {

// Presents `widget` so, with `traits` for its name, description and children. Readers meet a
// read-only value: a paragraph unless the traits give a role of their own (a chart), read only.
// Orca reads a label as the figure and "label", and never says a label's description (a streak's
// milestone); a read-only paragraph it reads as the figure, "read only" and the description.
void attach(QWidget& widget, AccessibleTraits traits = {}, FocusRing::ShapeOf shape = {});

} // namespace FigureStop
} // namespace pendril
