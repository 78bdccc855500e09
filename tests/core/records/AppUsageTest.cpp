/*
 * Tests AppUsage's JSON form, its away marker, its equality and the "site:" ids that siteID builds
 * and siteDomain reads.
 */
#include "core/records/AppUsage.h"

#include "core/json/StrictJson.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pendril;

TEST(AppUsage, JsonFormRoundTripsAndRequiresEveryMember)
{
    const AppUsage usage{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"),
                         61.5};
    const QByteArray text = StrictJson::encode(usage);
    EXPECT_EQ(text, QByteArray(R"({
    "bundleID": "org.gnome.TextEditor",
    "name": "Text Editor",
    "seconds": 61.5
}
)"));
    // Members are written sorted by key, and decoding the written text gives back an equal value.
    EXPECT_EQ(AppUsage::fromJson(StrictJson::decode(text)), usage);

    // Each of the three members is required, must have the right type and must not be null.
    for (const char* json :
         {R"({"name": "A", "seconds": 1})", R"({"bundleID": "a", "seconds": 1})",
          R"({"bundleID": "a", "name": "A"})", R"({"bundleID": "a", "name": "A", "seconds": "1"})",
          R"({"bundleID": null, "name": "A", "seconds": 1})"}) {
        EXPECT_THROW(AppUsage::fromJson(StrictJson::decode(json)), JsonError) << json;
    }
}

TEST(AppUsage, AwayAndCanonicalEquality)
{
    EXPECT_TRUE((AppUsage{AppUsage::away, QStringLiteral("Away"), 5}).isAway());
    // Being away depends on the id AppUsage::away and not on the text "Away", so an id of "Away"
    // is not away.
    EXPECT_FALSE((AppUsage{QStringLiteral("Away"), QStringLiteral("Away"), 5}).isAway());
    const AppUsage composed{QStringLiteral("site:caf\u00e9.fr"), QStringLiteral("x"), 1};
    const AppUsage decomposed{QString::fromUtf16(u"site:cafe\u0301.fr"), QStringLiteral("x"), 1};
    // Ids compare by canonical form, so a composed é equals an e followed by a combining accent.
    EXPECT_EQ(composed, decomposed);
    EXPECT_NE(composed, (AppUsage{composed.bundleID, composed.name, 2}));
    EXPECT_THROW(
        StrictJson::encode(AppUsage{QStringLiteral("a"), QStringLiteral("A"), std::nan("")}),
        JsonError);
}

TEST(AppUsage, SiteIdsCarryTheRuleUnescaped)
{
    EXPECT_EQ(AppUsage::siteID(QStringLiteral("aa.bb")), QStringLiteral("site:aa.bb"));
    const auto usage = [](const QString& id) { return AppUsage{id, QStringLiteral("x"), 1}; };
    EXPECT_EQ(usage(AppUsage::siteID(QStringLiteral("aa.bb"))).siteDomain(),
              QStringLiteral("aa.bb"));
    // The prefix must be exactly lower-case "site:" at the very start. "site:" alone gives an
    // empty domain, not nullopt.
    EXPECT_EQ(usage(QStringLiteral("site:")).siteDomain(), QString());
    EXPECT_EQ(usage(AppUsage::away).siteDomain(), std::nullopt);
    EXPECT_EQ(usage(QStringLiteral("Site:aa.bb")).siteDomain(), std::nullopt);
    EXPECT_EQ(usage(QStringLiteral("org.site:aa.bb")).siteDomain(), std::nullopt);
}
