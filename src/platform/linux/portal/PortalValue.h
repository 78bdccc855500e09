#pragma once

#include <QVariant>

namespace pendril {

// The settings portal's Read wraps a value in one variant more than ReadOne does, and a signal
// may carry it as a raw argument; peels every wrapping. Gives an invalid value for anything but
// a wrapped variant.
QVariant unwrapPortalValue(QVariant value);

} // namespace pendril
