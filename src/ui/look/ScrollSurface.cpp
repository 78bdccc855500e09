#include "ScrollSurface.h"

#include "SlimScrollBar.h"

#include <QScrollArea>

namespace pendril::ScrollSurface {

void apply(QScrollArea& area)
{
    area.setFrameShape(QFrame::NoFrame);
    area.setAutoFillBackground(false);
    area.viewport()->setAutoFillBackground(false);
    if (QWidget* content = area.widget()) {
        content->setAutoFillBackground(false);
    }
    SlimScrollBar::apply(area);
}

} // namespace pendril::ScrollSurface
