#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace pendril {

// The seconds one app, listed site or absence held the front during one focus session.
struct AppUsage {
    // The usage id: a bundle identifier, "pid." + a process id, "away", or "site:" + a site rule.
    QString bundleID;
    QString name;
    double seconds = 0;

    static inline const QString away = QStringLiteral("away");

    const QString& id() const { return bundleID; }
    bool isAway() const { return bundleID == away; }

    // Throws JsonError when the seconds are not finite.
    QJsonObject toJson() const;
    // Throws JsonError when a member is missing or of the wrong type.
    static AppUsage fromJson(const QJsonValue& value);

    // Texts compare under canonical equivalence.
    friend bool operator==(const AppUsage& a, const AppUsage& b);
};

} // namespace pendril
