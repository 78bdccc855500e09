#pragma once

#include <QByteArrayView>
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
    void toJson(JsonWriter& json) const { toJson(json, bundleID, name, seconds); }
    static void toJson(JsonWriter& json, const QString& bundleID, const QString& name,
                       double seconds);
    // The members of one entry as written, its texts as UTF-8 that is valid while the parsed
    // document lives.
    struct Members {
        QByteArrayView bundleID;
        QByteArrayView name;
        double seconds = 0;
    };
    // Throws JsonError when a member is missing or of the wrong type; with a read context the
    // failure is noted there instead (the members are then meaningless).
    static Members readMembers(const JsonValue& value, StrictJson::ReadContext* context = nullptr);
    // Throws JsonError as readMembers() does.
    static AppUsage fromJson(const JsonValue& value);

    // Texts compare under canonical equivalence.
    friend bool operator==(const AppUsage& a, const AppUsage& b);
};

} // namespace pendril
