#include "MenuOpening.h"

#include "FocusRing.h"

#include <QAction>
#include <QMenu>

namespace pendril::MenuOpening {

namespace {

QAction* firstItem(const QMenu& menu)
{
    QAction* first = nullptr;
    for (QAction* action : menu.actions()) {
        if (!action->isVisible() || action->isSeparator()) {
            continue;
        }
        if (action->isChecked()) {
            return action;
        }
        if (first == nullptr) {
            first = action;
        }
    }
    return first;
}

} // namespace

void popup(QMenu& menu, const QPoint& at, const QWidget& opener)
{
    menu.popup(at);
    // A click leaves the menu as it opens; a key opened it where the keyboard's ring shows or
    // the pointer is elsewhere.
    if (FocusRing::isShown(&opener) || !opener.underMouse()) {
        if (QAction* item = firstItem(menu)) {
            menu.setActiveAction(item);
        }
    }
}

} // namespace pendril::MenuOpening
