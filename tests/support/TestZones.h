#pragma once

#include "core/time/Calendar.h"

#include <QByteArray>
#include <QTimeZone>

namespace pendril::test {

// A named zone that must exist: a missing zone database fails the test loudly instead of
// quietly testing UTC.
QTimeZone zone(const QByteArray& ianaId);

Calendar calendar(const QByteArray& ianaId);

} // namespace pendril::test
