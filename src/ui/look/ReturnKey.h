#pragma once

class QAbstractButton;
class QKeyEvent;

namespace pendril {

// Return and Enter press a focused button as Space does, as the desktop's buttons and pop-up
// buttons answer both.
namespace ReturnKey {

void clicks(QAbstractButton& button);

// Return, or Enter (on the keypad: the keypad's own flag is no modifier), pressed alone.
bool isPlain(const QKeyEvent& event);

} // namespace ReturnKey
} // namespace pendril
