#include "MenuOpening.h"

#include "AccessibleTraits.h"
#include "FocusRing.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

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

// Whether the opener was pressed from the keyboard: its ring shows, or the pointer is elsewhere.
bool byKeyboard(const QWidget& opener)
{
    return FocusRing::isShown(&opener) || !opener.underMouse();
}

} // namespace

void popup(QMenu& menu, const QPoint& at, const QWidget& opener)
{
    menu.popup(at);
    // A click leaves the menu as it opens; a key opened it where the keyboard's ring shows or
    // the pointer is elsewhere.
    if (byKeyboard(opener)) {
        if (QAction* item = firstItem(menu)) {
            menu.setActiveAction(item);
        }
    }
}

void follow(QPushButton& button)
{
    QMenu* menu = button.menu();
    if (menu == nullptr) {
        return;
    }
    // Says it opens a menu.
    AccessibleTraits::attach(button, {.opensMenu = true});
    QObject::connect(menu, &QMenu::aboutToShow, &button, [menu, opener = QPointer(&button)] {
        if (opener == nullptr || !byKeyboard(*opener)) {
            return;
        }
        // Qt places and shows the menu after this signal: the item is made active once it shows.
        QTimer::singleShot(0, menu, [menu] {
            if (menu->isVisible() && menu->activeAction() == nullptr) {
                if (QAction* item = firstItem(*menu)) {
                    menu->setActiveAction(item);
                }
            }
        });
    });
}

} // namespace pendril::MenuOpening
