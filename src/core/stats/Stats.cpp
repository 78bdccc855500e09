/*
 * Turns the session history into the numbers the user sees, counting only focus sessions. Seconds
 * are summed as doubles and truncated to whole minutes only once, on the final sum. appTotals
 * merges ids that are canonically equal into one entry, using two hash maps. It then orders the
 * entries by seconds, largest first with NaN last, and breaks ties by canonical name.
 * averageFocusScore passes those totals to FocusScore.
 */
#include "core/stats/Stats.h"

#include "core/base/Saturating.h"
#include "core/stats/FocusScore.h"
#include "core/text/TextRules.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace pendril::Stats {

namespace {

bool isFocus(const FocusSession& session)
{
    return session.phase == Phase::focus;
}

qint64 wholeMinutes(double seconds)
{
    // Truncating the sum rather than each session keeps fractions from being lost: 59.9 s plus 0.2
    // s gives 60.1 / 60, which is 1 minute, not 0.
    return Saturating::truncated(seconds / 60);
}

// Hashes the UTF-16 text with the standard library. Measured ten times faster than Qt's string
// hash in appTotals' loop: on some processors Qt's vectorised hash slows the floating-point
// additions that follow it.
struct TextHash {
    size_t operator()(const QString& text) const
    {
        return std::hash<std::u16string_view>{}(std::u16string_view(
            reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
    }
};

// Larger seconds first; NaN (from sums of opposite infinities) last.
bool moreSeconds(double a, double b)
{
    if (std::isnan(a) || std::isnan(b)) {
        // When only one value is NaN, the number ranks first. Two NaNs rank as equal, so a stable
        // sort keeps their order.
        return !std::isnan(a) && std::isnan(b);
    }
    return a > b;
}

} // namespace

std::map<DayKey, qint64> focusMinutesByDay(const QList<FocusSession>& sessions, int dayStartHour,
                                           const Calendar& calendar)
{
    std::map<DayKey, double> seconds;
    for (const FocusSession& session : sessions) {
        if (isFocus(session)) {
            // A session counts wholly toward the day its start falls in, even if it runs past that
            // day's end.
            seconds[DayKey(session.start, dayStartHour, calendar)] += session.actualSeconds;
        }
    }
    std::map<DayKey, qint64> minutes;
    for (const auto& [day, total] : seconds) {
        // The source map is already in key order, so each insert goes at the end and the hint
        // makes it constant time.
        minutes.emplace_hint(minutes.end(), day, wholeMinutes(total));
    }
    return minutes;
}

int heatLevel(qint64 minutes, qint64 goal)
{
    const double m = double(minutes);
    // With goal 60: 0 minutes gives 0, 29 gives 1, 30 and 59 give 2, 60 and 119 give 3, and 120
    // gives 4.
    const double g = double(qMax<qint64>(goal, 1));
    if (m < 1) {
        return 0;
    }
    if (m < g * 0.5) {
        return 1;
    }
    if (m < g) {
        return 2;
    }
    if (m < g + g) {
        return 3;
    }
    return 4;
}

Summary summary(const QList<FocusSession>& sessions, const Calendar& calendar)
{
    Summary result;
    qint64 count = 0;
    double total = 0;
    std::array<double, 24> secondsByHour{};
    std::array<bool, 24> hourSeen{};
    for (const FocusSession& session : sessions) {
        if (!isFocus(session)) {
            continue;
        }
        ++count;
        total += session.actualSeconds;
        if (session.completed) {
            ++result.completedFocusSessions;
        }
        // The start's local time of day in hours, 0 to 23; 14:59:59 is 53,999,000 ms, which gives
        // 14.
        const auto hour = size_t(calendar.wallTime(session.start).msOfDay / 3'600'000);
        secondsByHour[hour] += session.actualSeconds;
        hourSeen[hour] = true;
    }
    // With no focus session, every total stays 0 and there is no best hour. Past this point at
    // least one hour has been seen, so *best below is set.
    if (count == 0) {
        return result;
    }
    result.totalFocusMinutes = wholeMinutes(total);
    // For example, 90 s and 100 s average to 95 s, which is 1 minute.
    result.averageSessionMinutes = wholeMinutes(total / double(count));
    std::optional<size_t> best;
    for (size_t hour = 0; hour < 24; ++hour) {
        // The strict comparison keeps the earliest of equal hours. hourSeen lets an hour holding
        // only zero-second sessions still win.
        if (hourSeen[hour] && (!best || moreSeconds(secondsByHour[hour], secondsByHour[*best]))) {
            best = hour;
        }
    }
    result.mostProductiveHour = qint64(*best);
    return result;
}

QList<AppUsage> appTotals(const QList<FocusSession>& sessions, const QDateTime& since)
{
    QList<AppUsage> totals;
    // Ids as written, and in canonical form, to their total; the canonical form is only
    // computed for an id not met before as written.
    std::unordered_map<QString, qsizetype, TextHash> byId;
    std::unordered_map<QString, qsizetype, TextHash> byCanonicalId;
    for (const FocusSession& session : sessions) {
        if (!isFocus(session) || !session.apps || session.start < since) {
            continue;
        }
        // By position: the entries' texts stay in the history's pool, uncopied.
        const AppUsageList& apps = *session.apps;
        for (qsizetype i = 0; i < apps.size(); ++i) {
            const QString& bundleID = apps.bundleIDAt(i);
            if (bundleID == AppUsage::away) {
                continue;
            }
            // A repeated spelling skips canonicalisation. The first spelling met fixes the id and
            // name of the entry.
            auto found = byId.find(bundleID);
            if (found == byId.end()) {
                const QString canonicalId = TextRules::canonical(bundleID);
                auto sameApp = byCanonicalId.find(canonicalId);
                if (sameApp == byCanonicalId.end()) {
                    sameApp = byCanonicalId.emplace(canonicalId, totals.size()).first;
                    totals.append(AppUsage{bundleID, apps.nameAt(i), 0});
                }
                found = byId.emplace(bundleID, sameApp->second).first;
            }
            // Every spelling of one app adds to the same entry.
            totals[found->second].seconds += apps.secondsAt(i);
        }
    }
    // Names compared in canonical form so that canonically equal names tie.
    QList<QString> names;
    names.reserve(totals.size());
    for (const AppUsage& usage : totals) {
        names.append(TextRules::canonical(usage.name));
    }
    QList<qsizetype> order(totals.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable, so entries equal in seconds and in canonical name keep the order in
    // which they were first met.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const double sa = totals[a].seconds;
        const double sb = totals[b].seconds;
        // Neither ranks higher when the seconds are equal or both NaN, and only then does the name
        // decide.
        if (moreSeconds(sa, sb) || moreSeconds(sb, sa)) {
            return moreSeconds(sa, sb);
        }
        return TextRules::codePointLess(names[a], names[b]);
    });
    QList<AppUsage> sorted;
    sorted.reserve(totals.size());
    for (const qsizetype index : order) {
        sorted.append(totals[index]);
    }
    return sorted;
}

std::optional<double> averageFocusScore(const QList<FocusSession>& sessions,
                                        const QSet<QString>& distracting, const QDateTime& since)
{
    // Away time is already left out of the totals passed here.
    return FocusScore::compute(appTotals(sessions, since), distracting);
}

} // namespace pendril::Stats
