#pragma once

#include <QDateTime>

#include <functional>

namespace pendril {

// Where code reads the time: the system's clock in the program, a settable one in tests.
using Clock = std::function<QDateTime()>;

// The current moment in UTC.
Clock systemClock();

} // namespace pendril
