#pragma once

#include <QString>
#include <QtGlobal>

namespace pendril {

// The two texts in which the views show time: the countdown clock and durations in hours and
// minutes.
namespace TimeFormat {

// "4:05", or "1:04:05" from an hour on; seconds are rounded up, so the clock reads 0:00 only
// when no time is left. Negative and NaN seconds read 0:00; huge values saturate.
QString clock(double seconds);

// "45m", "1h", "2h 30m"; a negative count keeps its sign on both parts ("-1h -30m").
QString duration(qint64 minutes);

} // namespace TimeFormat
} // namespace pendril
