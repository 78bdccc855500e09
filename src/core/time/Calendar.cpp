#include "core/time/Calendar.h"

#include "core/base/IntegerMath.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace pendril {

namespace {

constexpr qint64 msPerDay = 86'400'000;
constexpr qint64 openStart = std::numeric_limits<qint64>::min();
constexpr qint64 openEnd = std::numeric_limits<qint64>::max();
// More than any offset a zone has ever had, so every span that can hold a wall-clock reading
// lies within this distance of it.
constexpr qint64 offsetReachMs = 30 * 3'600'000LL;

// One stretch of UTC time, [start, end) in milliseconds since the epoch, with one offset.
struct Span {
    qint64 start = openStart;
    qint64 end = openEnd;
    qint64 offsetMs = 0;

    bool contains(qint64 utc) const { return start <= utc && utc < end; }
};

} // namespace

// The zone's offset spans met so far, filled on demand from the zone database. Spans come from
// the zone's own transitions, so a cached answer is exactly the database's answer.
class Calendar::OffsetSpans {
public:
    explicit OffsetSpans(QTimeZone zone)
        : m_zone(std::move(zone))
    {
    }

    Span at(qint64 utc)
    {
        const std::lock_guard lock(m_mutex);
        auto it = std::upper_bound(m_spans.begin(), m_spans.end(), utc,
                                   [](qint64 t, const Span& s) { return t < s.start; });
        if (it != m_spans.begin() && std::prev(it)->contains(utc)) {
            return *std::prev(it);
        }
        const Span span = lookUp(utc);
        m_spans.insert(it, span);
        return span;
    }

private:
    Span lookUp(qint64 utc) const
    {
        if (!m_zone.isValid()) {
            return Span{};
        }
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
        Span span;
        span.offsetMs = qint64(m_zone.offsetFromUtc(moment)) * 1000;
        // The transition at or before the moment, and the first one after it.
        const auto previous = m_zone.previousTransition(moment.addMSecs(1));
        const auto next = m_zone.nextTransition(moment);
        if (previous.atUtc.isValid()) {
            span.start = previous.atUtc.toMSecsSinceEpoch();
        }
        if (next.atUtc.isValid()) {
            span.end = next.atUtc.toMSecsSinceEpoch();
        }
        if (!span.contains(utc)) {
            // The database contradicts itself; answer for this millisecond alone.
            span.start = utc;
            span.end = utc == openEnd ? openEnd : utc + 1;
        }
        return span;
    }

    const QTimeZone m_zone;
    std::mutex m_mutex;
    std::vector<Span> m_spans; // sorted by start, disjoint
};

Calendar::Calendar(QTimeZone zone)
    : m_zone(std::move(zone))
    , m_spans(std::make_shared<OffsetSpans>(m_zone))
{
}

Calendar Calendar::system()
{
    return Calendar(QTimeZone::systemTimeZone());
}

QDateTime Calendar::local(const QDateTime& moment) const
{
    return moment.toTimeZone(m_zone);
}

QDate Calendar::date(const QDateTime& moment) const
{
    return local(moment).date();
}

Calendar::WallTime Calendar::wallTime(const QDateTime& moment) const
{
    const qint64 utc = moment.isValid() ? moment.toMSecsSinceEpoch() : 0;
    const qint64 offset = m_spans->at(utc).offsetMs;
    // Split before adding the offset so that no moment QDateTime can hold overflows.
    qint64 day = floorDiv(utc, msPerDay);
    qint64 ms = utc - day * msPerDay + offset;
    day += floorDiv(ms, msPerDay);
    ms -= floorDiv(ms, msPerDay) * msPerDay;
    return WallTime{day, ms};
}

QDateTime Calendar::moment(qint64 day, qint64 msOfDay) const
{
    qint64 wall = 0;
    if (__builtin_mul_overflow(day, msPerDay, &wall) ||
        __builtin_add_overflow(wall, msOfDay, &wall) || wall < openStart + offsetReachMs ||
        wall > openEnd - offsetReachMs) {
        return {};
    }
    // Walk the spans that can hold the reading in time order: the first one that holds it gives
    // the earliest moment (the first pass through a fall-back overlap); a transition that jumps
    // over it first means the reading falls in a gap, which ends at that transition.
    qint64 t = wall - offsetReachMs;
    std::optional<Span> previous;
    while (true) {
        const Span span = m_spans->at(t);
        if (previous && span.start + previous->offsetMs <= wall &&
            wall < span.start + span.offsetMs) {
            return QDateTime::fromMSecsSinceEpoch(span.start, Qt::UTC);
        }
        const qint64 utc = wall - span.offsetMs;
        if (span.contains(utc)) {
            return QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC);
        }
        if (span.end == openEnd || span.end > wall + offsetReachMs) {
            return {};
        }
        previous = span;
        t = span.end;
    }
}

} // namespace pendril
