#pragma once

#include "core/records/FocusSession.h"

#include <QList>

namespace pendril::test {

// A completed one-minute focus session starting at 09:mm UTC on 14 March 2025, with a new id.
FocusSession minuteSession(int minute);

// Ten years of history, the same at every call: 30,000 sessions of all three phases, two in three
// of them focus sessions, most with five apps, some interrupted, some without a task or with an
// empty app list, with texts that need escapes or are not ASCII and seconds with fractions.
QList<FocusSession> longHistory();

} // namespace pendril::test
