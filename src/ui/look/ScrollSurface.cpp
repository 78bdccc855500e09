/*
 * Prepares a QScrollArea. apply removes the frame and the background fills, then sets the slim
 * bars. scrollsByKeyboard adds a focus ring and keeps the area's focus policy in step with its
 * vertical scroll range.
 */
#include "ScrollSurface.h"

#include "FocusRing.h"
#include "SlimScrollBar.h"

#include <QScrollArea>
#include <QScrollBar>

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

void scrollsByKeyboard(QScrollArea& area)
{
    constexpr int inset = 4;
    FocusRing::attach(&area, [](const QWidget& control) {
        // The ring is drawn 4 px inside the area's edge, with corners of radius 8.
        return FocusRing::Shape{QRectF(control.rect().adjusted(inset, inset, -inset, -inset)), 8};
    });
    const auto follow = [&area](int minimum, int maximum) {
        // With a range of 0 to 0 nothing can scroll, so Tab skips the area.
        area.setFocusPolicy(maximum > minimum ? Qt::StrongFocus : Qt::NoFocus);
    };
    QScrollBar* bar = area.verticalScrollBar();
    // This first call sets the policy for the current range, since rangeChanged fires only on
    // later changes.
    follow(bar->minimum(), bar->maximum());
    QObject::connect(bar, &QScrollBar::rangeChanged, &area, follow);
}

} // namespace pendril::ScrollSurface
