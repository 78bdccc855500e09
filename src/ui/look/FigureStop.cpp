#include "ui/look/FigureStop.h"

#include <QWidget>

namespace pendril::FigureStop {

void attach(QWidget& widget, FocusRing::ShapeOf shape)
{
    widget.setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(&widget, std::move(shape));
}

} // namespace pendril::FigureStop
