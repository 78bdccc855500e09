/*
 * Checks FocusScore::compute against a table of usage lists scored with one set of distracting
 * ids. The expected score is the share of non-away seconds spent outside that set, or no score
 * when fewer than one second is left or the seconds are not finite. For example, "away counts
 * neither way" gives 1200 / (1200 + 300) = 0.8, with the 900 away seconds dropped.
 */
#include "core/stats/FocusScore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pendril;

TEST(FocusScore, ShareOfTimeInFrontNotSpentOnDistractions)
{
    const QString away = AppUsage::away;
    const QString editor = QStringLiteral("org.example.Editor");
    const QString game = QStringLiteral("org.example.Game");
    const QString site = QStringLiteral("site:video.example");
    const double inf = std::numeric_limits<double>::infinity();
    // Two ids with an accent: one held composed and listed decomposed, one the other way round.
    const QString chat = QStringLiteral("org.example.ch\u00e2t");
    // Away is listed as distracting, so the "only away" case shows that away time is dropped
    // before the list is consulted. The café id is listed composed but used decomposed, and the
    // chat id the other way round.
    const QSet<QString> distracting{game, site, away, QStringLiteral("org.example.caf\u00e9"),
                                    QStringLiteral("org.example.cha\u0302t")};

    const struct {
        const char* what;
        QList<AppUsage> usage;
        // An empty optional means compute must return no score at all, not zero.
        std::optional<double> score;
    } cases[] = {
        {"nothing", {}, std::nullopt},
        {"only away, even when listed", {{away, "Away", 600}}, std::nullopt},
        {"under a second", {{editor, "Editor", 0.5}}, std::nullopt},
        {"two halves make a second", {{editor, "Editor", 0.5}, {game, "Game", 0.5}}, 0.5},
        {"away counts neither way",
         {{editor, "Editor", 1200}, {game, "Game", 300}, {away, "Away", 900}},
         0.8},
        {"only a distracting site", {{site, "video.example", 60}}, 0.0},
        {"nothing distracting", {{editor, "Editor", 60}}, 1.0},
        {"ids match exactly", {{editor, "Editor", 60}, {"Org.Example.Game", "Game", 60}}, 1.0},
        {"ids match in either canonical form",
         {{editor, "Editor", 60}, {"org.example.cafe\u0301", "Café", 20}, {chat, "Chat", 20}},
         0.6},
        // Stored lists are taken as read: bad seconds must not give a score outside [0, 1].
        {"negative distraction", {{editor, "Editor", 100}, {game, "Game", -50}}, 1.0},
        {"negative focus", {{editor, "Editor", -50}, {game, "Game", 100}}, 0.0},
        {"not a number", {{editor, "Editor", 100}, {game, "Game", std::nan("")}}, std::nullopt},
        {"endless", {{editor, "Editor", inf}, {game, "Game", inf}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<double> score = FocusScore::compute(c.usage, distracting);
        // Presence is asserted before the value, so a missing score stops the case before *score
        // is read. In "ids match in either canonical form", 60 / (60 + 20 + 20) gives 0.6.
        ASSERT_EQ(score.has_value(), c.score.has_value()) << c.what;
        if (score) {
            EXPECT_DOUBLE_EQ(*score, *c.score) << c.what;
        }
    }
}
