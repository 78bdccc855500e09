#include "core/stats/FocusScore.h"

#include "core/text/TextRules.h"

#include <algorithm>
#include <cmath>

namespace pendril::FocusScore {

std::optional<double> compute(const QList<AppUsage>& usage, const QSet<QString>& distracting)
{
    // Ids match under canonical equality, whichever form the settings or the list hold.
    QSet<QString> distractingIds;
    distractingIds.reserve(distracting.size());
    for (const QString& id : distracting) {
        distractingIds.insert(TextRules::canonical(id));
    }
    double total = 0;
    double distracted = 0;
    for (const AppUsage& entry : usage) {
        if (entry.isAway()) {
            continue;
        }
        total += entry.seconds;
        if (distractingIds.contains(TextRules::canonical(entry.bundleID))) {
            distracted += entry.seconds;
        }
    }
    if (std::isnan(total) || total < 1.0) {
        return std::nullopt;
    }
    const double score = 1.0 - distracted / total;
    // Stored lists are taken as read, so negative or endless seconds must not give a score
    // outside [0, 1] or not a number.
    if (std::isnan(score)) {
        return std::nullopt;
    }
    return std::clamp(score, 0.0, 1.0);
}

} // namespace pendril::FocusScore
