#pragma once

#include "core/records/FocusSession.h"

namespace pendril::test {

// A completed one-minute focus session starting at 09:mm UTC on 14 March 2025, with a new id.
FocusSession minuteSession(int minute);

} // namespace pendril::test
