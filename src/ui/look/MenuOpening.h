#pragma once

class QMenu;
class QPoint;
class QWidget;

namespace pendril {

// Opens a button's menu so that a keyboard user, and the screen reader speaking for them, lands
// in it: opened from the keyboard, its checked item (else its first item) is active at once.
namespace MenuOpening {

void popup(QMenu& menu, const QPoint& at, const QWidget& opener);

} // namespace MenuOpening
} // namespace pendril
