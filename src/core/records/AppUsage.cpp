#include "core/records/AppUsage.h"

#include "core/json/StrictJson.h"
#include "core/text/TextRules.h"

namespace pendril {

void AppUsage::toJson(JsonWriter& json) const
{
    json.beginObject();
    json.member("bundleID", bundleID);
    json.member("name", name);
    json.member("seconds", seconds);
    json.endObject();
}

AppUsage AppUsage::fromJson(const JsonValue& value, StrictJson::ReadContext* context)
{
    const StrictJson::ObjectReader reader(value, QStringLiteral("app usage"), context);
    AppUsage usage;
    // A long history repeats a handful of apps: one copy of each text serves every entry.
    usage.bundleID = reader.sharedString("bundleID");
    usage.name = reader.sharedString("name");
    usage.seconds = reader.number("seconds");
    return usage;
}

std::optional<QString> AppUsage::siteDomain() const
{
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
