/*
 * Writes one app-usage entry as a JSON object with bundleID, name and seconds, and reads it back
 * through a StrictJson::ObjectReader. readMembers returns views into the parsed document, while
 * fromJson copies them into QStrings.
 */
#include "core/records/AppUsage.h"

#include "core/json/StrictJson.h"
#include "core/text/TextRules.h"
#include "core/text/Utf8Text.h"

namespace pendril {

void AppUsage::toJson(JsonWriter& json, const QString& bundleID, const QString& name,
                      double seconds)
{
    json.beginObject();
    json.member("bundleID", bundleID);
    json.member("name", name);
    json.member("seconds", seconds);
    json.endObject();
}

AppUsage::Members AppUsage::readMembers(const JsonValue& value, StrictJson::ReadContext* context)
{
    const StrictJson::ObjectReader reader(value, QStringLiteral("app usage"), context);
    Members members;
    // Every member is read even after an earlier one failed; with a read context, those later
    // reads return empty and report nothing more.
    members.bundleID = reader.utf8String("bundleID");
    members.name = reader.utf8String("name");
    members.seconds = reader.number("seconds");
    return members;
}

AppUsage AppUsage::fromJson(const JsonValue& value)
{
    // There is no read context, so a bad entry throws before any text is copied.
    const Members members = readMembers(value);
    return AppUsage{utf8Text(members.bundleID), utf8Text(members.name), members.seconds};
}

std::optional<QString> AppUsage::siteDomain() const
{
    // For example, site:news gives news; away gives none.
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
