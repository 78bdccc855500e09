/*
 * Converts one app-usage record to and from a JSON object with the members bundleID, name and
 * seconds, and compares two records. Reading throws JsonError when a member is missing or has the
 * wrong type.
 */
#include "AppUsage.h"

#include "StrictJson.h"
#include "TextRules.h"

namespace pendril {

QJsonObject AppUsage::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("bundleID"), bundleID);
    object.insert(QLatin1StringView("name"), name);
    object.insert(QLatin1StringView("seconds"),
                  StrictJson::fromDouble(seconds, QStringLiteral("app usage \"seconds\"")));
    return object;
}

AppUsage AppUsage::fromJson(const QJsonValue& value)
{
    const StrictJson::ObjectReader reader(value, QStringLiteral("app usage"));
    AppUsage usage;
    usage.bundleID = reader.string(QLatin1StringView("bundleID"));
    usage.name = reader.string(QLatin1StringView("name"));
    usage.seconds = reader.number(QLatin1StringView("seconds"));
    return usage;
}

std::optional<QString> AppUsage::siteDomain() const
{
    // Gives the rest of the id after sitePrefix, or none when the id does not start with it. An id
    // equal to the prefix alone gives an empty text.
    if (!bundleID.startsWith(sitePrefix)) {
        return std::nullopt;
    }
    return bundleID.sliced(sitePrefix.size());
}

bool operator==(const AppUsage& a, const AppUsage& b)
{
    return TextRules::canonicallyEqual(a.bundleID, b.bundleID) &&
           TextRules::canonicallyEqual(a.name, b.name) && a.seconds == b.seconds;
}

} // namespace pendril
