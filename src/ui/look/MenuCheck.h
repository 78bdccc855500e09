#pragma once

class QAction;
class QIcon;

namespace pendril {

// A menu item that marks the current choice with a checkmark drawn as its icon: it is checked
// too, so that a screen reader says so and the keyboard opens the menu on it. Only the current
// item is checkable, so choosing another leaves its mark to the owner, and choosing the current
// one again leaves it checked.
namespace MenuCheck {

void mark(QAction& action, bool current, const QIcon& checkmark);

} // namespace MenuCheck
} // namespace pendril
