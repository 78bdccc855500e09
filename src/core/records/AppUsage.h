#pragma once

#include <QString>

#include <optional>

namespace pendril {

class JsonValue;
class JsonWriter;
namespace StrictJson {
class ReadContext;
}

// The seconds one app, listed site or absence held the front during one focus session.
struct AppUsage {
    // The usage id: a bundle identifier, "pid." + a process id, "away", or "site:" + a site rule.
    QString bundleID;
    QString name;
    double seconds = 0;

    static inline const QString away = QStringLiteral("away");
    static inline const QString sitePrefix = QStringLiteral("site:");

    // The usage id of a site rule: "site:" + the rule, nothing escaped.
    static QString siteID(const QString& rule) { return sitePrefix + rule; }

    const QString& id() const { return bundleID; }
    bool isAway() const { return bundleID == away; }
    // The site rule of a site usage id; none for any other id.
    std::optional<QString> siteDomain() const;

    // Throws JsonError when the seconds are not finite.
    void toJson(JsonWriter& json) const;
    // Throws JsonError when a member is missing or of the wrong type; with a read context the
    // failure is noted there instead, and the id and name are shared with equal ones of the read.
    static AppUsage fromJson(const JsonValue& value, StrictJson::ReadContext* context = nullptr);

    // Texts compare under canonical equivalence.
    friend bool operator==(const AppUsage& a, const AppUsage& b);
};

} // namespace pendril
