/*
 * Turns a widget into a read-only Tab stop with accessible traits and a focus ring.
 */
#include "ui/look/FigureStop.h"

#include <QWidget>

#include <utility>

namespace pendril::FigureStop {

void attach(QWidget& widget, AccessibleTraits traits, FocusRing::ShapeOf shape)
{
    if (traits.role == QAccessible::NoRole && !traits.roleNow) {
        traits.role = QAccessible::Paragraph;
    }
    // The caller's own state hook runs first, then readOnly is forced on after it.
    traits.state = [own = std::move(traits.state)](QAccessible::State& state) {
        if (own) {
            own(state);
        }
        state.readOnly = true;
    };
    AccessibleTraits::attach(widget, std::move(traits));
    widget.setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(&widget, std::move(shape));
}

} // namespace pendril::FigureStop
