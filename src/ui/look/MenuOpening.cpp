#include "MenuOpening.h"

#include "AccessibleTraits.h"
#include "FocusRing.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>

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

// Closing a menu, Qt gives the keyboard back without telling a reader when the focus never left
// its widget in Qt's eyes (a menu takes the focus only once a key moves in it), and the reader
// stays on the closed menu's item. So once the menu has closed, a focus that stayed put all along
// is told again; one that moved meanwhile was told by Qt as it moved.
void tellFocusBackOnClose(QMenu& menu, Qt::ConnectionType connection)
{
    QObject::connect(
        &menu, &QMenu::aboutToShow, &menu,
        [&menu] {
            const QPointer<QWidget> holder = QApplication::focusWidget();
            auto moved = std::make_shared<bool>(false);
            const QMetaObject::Connection watch = QObject::connect(
                qApp, &QApplication::focusChanged, &menu, [moved] { *moved = true; });
            QObject::connect(
                &menu, &QMenu::aboutToHide, &menu,
                [&menu, holder, moved, watch] {
                    QTimer::singleShot(0, &menu, [holder, moved, watch] {
                        QObject::disconnect(watch);
                        if (!*moved && holder != nullptr &&
                            QApplication::activePopupWidget() == nullptr &&
                            QApplication::focusWidget() == holder) {
                            AccessibleNotice::focusAgain(*holder);
                        }
                    });
                },
                Qt::SingleShotConnection);
        },
        connection);
}

} // namespace

void popup(QMenu& menu, const QPoint& at, const QWidget& opener)
{
    tellFocusBackOnClose(menu, Qt::SingleShotConnection);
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
    tellFocusBackOnClose(*menu, Qt::AutoConnection);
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
