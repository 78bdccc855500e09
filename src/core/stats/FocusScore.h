#pragma once

#include "core/records/AppUsage.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pendril {

// The share of a focus session's time in front that was not spent in distracting apps or sites.
namespace FocusScore {

// 1 − distracting seconds ÷ all seconds, leaving out time away; none when less than one second
// is left. `distracting` holds usage ids, matched whole and case-sensitively under canonical
// equality. Always within [0, 1].
std::optional<double> compute(const QList<AppUsage>& usage, const QSet<QString>& distracting);

} // namespace FocusScore
} // namespace pendril
