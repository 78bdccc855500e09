#pragma once

class QAbstractButton;

namespace pendril {

// Return and Enter press a focused button as Space does, as the desktop's buttons and pop-up
// buttons answer both.
namespace ReturnKey {

void clicks(QAbstractButton& button);

} // namespace ReturnKey
} // namespace pendril
