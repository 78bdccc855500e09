#pragma once

class QMenu;
class QPoint;
class QPushButton;
class QWidget;

namespace pendril {

// Opens a button's menu so that a keyboard user, and the screen reader speaking for them, lands
// in it: opened from the keyboard, its checked item (else its first item) is active at once.
// However it closes, the control the focus goes back to is told focused.
namespace MenuOpening {

void popup(QMenu& menu, const QPoint& at, const QWidget& opener);

// The same for a push button's own menu (`QPushButton::setMenu`), which Qt opens itself, and the
// button says it opens a menu: set once the menu is in place.
void follow(QPushButton& button);

} // namespace MenuOpening
} // namespace pendril
