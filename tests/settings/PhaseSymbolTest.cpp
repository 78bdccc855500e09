/*
 * Pins the phase symbol list that PhaseSymbol::choices returns, in exact order and with eighteen
 * distinct names, and checks that isChoice accepts a name only on an exact match.
 */
#include "settings/PhaseSymbol.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace pendril;

TEST(PhaseSymbol, TheEighteenNamesInPickerOrder)
{
    // Stored in the settings and carried in backups: the names and their order are fixed.
    const QStringList expected{
        "eye",
        "brain.head.profile",
        "flame",
        "bolt",
        "target",
        "leaf",
        "book",
        "pencil",
        "laptopcomputer",
        "headphones",
        "paintbrush.pointed",
        "sparkles",
        "sun.max",
        "moon",
        "heart",
        "cup.and.saucer",
        "figure.walk",
        "music.note",
    };
    EXPECT_EQ(PhaseSymbol::choices(), expected);
    // Building a set from the expected list guards the list itself. A repeated name would shrink
    // the set below 18, even though the ordered comparison above could still pass.
    EXPECT_EQ(QSet<QString>(expected.cbegin(), expected.cend()).size(), 18);
}

TEST(PhaseSymbol, ChoiceNeedsTheExactName)
{
    EXPECT_TRUE(PhaseSymbol::isChoice(u"cup.and.saucer"));
    EXPECT_TRUE(PhaseSymbol::isChoice(u"music.note"));
    // Each of these fails: a change of case, a trailing space, empty text, an unknown name, and a
    // prefix of a real name.
    for (const QString text : {"Eye", "eye ", "", "star", "cup.and"}) {
        EXPECT_FALSE(PhaseSymbol::isChoice(text)) << text.toStdString();
    }
}
