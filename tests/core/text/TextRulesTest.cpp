/*
 * Checks the text helpers in TextRules. Trimming drops Unicode space separators and line breaks at
 * both ends. Text is counted and cut by grapheme cluster, and compared after canonical
 * composition. Ordering goes by code point rather than UTF-16 unit, and lowercasing does not
 * depend on locale. caption keeps the first non-blank line, cut to 300 characters, with an
 * ellipsis whenever text is lost.
 */
#include "core/text/TextRules.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(TextRules, TrimsUnicodeSpacesAndLineBreaksAtBothEnds)
{
    const struct {
        QString input;
        QString expected;
    } cases[] = {
        {QStringLiteral("  Write report \n"), QStringLiteral("Write report")},
        {QString::fromUtf16(u"\u00A0\u2003\u3000a b\u2028\u2029\u0085\t\v\f\r"),
         QStringLiteral("a b")},
        {QStringLiteral(" \n\t "), QString()},
        {QString(), QString()},
        // U+200B ZERO WIDTH SPACE is a format character, not a space separator.
        {QString::fromUtf16(u"\u200Bx"), QString::fromUtf16(u"\u200Bx")},
        // Surrogate pairs are kept whole.
        {QString::fromUtf16(u" \U0001F600 "), QString::fromUtf16(u"\U0001F600")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextRules::trimmed(c.input), c.expected) << c.input.toStdString();
    }
}

TEST(TextRules, CountsAndCutsGraphemeClusters)
{
    // A family emoji: five code points, one character.
    const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QString::fromUtf16(u"\U0001F1EB\U0001F1F7");
    const QString decomposed = QString::fromUtf16(u"e\u0301");
    // Family 1 + flag 1 + decomposed é 1 + "a" + "b" = 5 characters, although the text holds far
    // more code units.
    EXPECT_EQ(TextRules::characterCount(family + flag + decomposed + QStringLiteral("ab")), 5);
    EXPECT_EQ(TextRules::characterCount(QString()), 0);
    // Cutting at 2 keeps whole clusters, the family and the flag, and never splits inside one.
    EXPECT_EQ(TextRules::leftCharacters(family + flag + decomposed, 2), family + flag);
    EXPECT_EQ(TextRules::leftCharacters(decomposed + decomposed, 1), decomposed);
    // A count past the end keeps the whole text, and zero gives an empty string.
    EXPECT_EQ(TextRules::leftCharacters(QStringLiteral("abc"), 10), QStringLiteral("abc"));
    EXPECT_EQ(TextRules::leftCharacters(QStringLiteral("abc"), 0), QString());
}

TEST(TextRules, ComparesUnderCanonicalEquivalence)
{
    const QString composed = QString::fromUtf16(u"caf\u00E9");
    const QString decomposed = QString::fromUtf16(u"cafe\u0301");
    EXPECT_TRUE(TextRules::canonicallyEqual(composed, decomposed));
    // canonical composes: "e" followed by the combining acute becomes the single U+00E9.
    EXPECT_EQ(TextRules::canonical(decomposed), composed);
    EXPECT_FALSE(TextRules::canonicallyEqual(composed, QStringLiteral("cafe")));
    // Compatibility forms are not canonical: the "fi" ligature is not "fi".
    EXPECT_FALSE(TextRules::canonicallyEqual(QString::fromUtf16(u"\uFB01"), QStringLiteral("fi")));
}

TEST(TextRules, OrdersByCodePoint)
{
    // UTF-16 puts U+1F600 (a surrogate pair, D83D...) before U+FF21; code points do not.
    const QString fullwidthA = QString::fromUtf16(u"\uFF21");
    const QString emoji = QString::fromUtf16(u"\U0001F600");
    // U+FF21 is the one unit FF21, while U+1F600 is D83D DE00. The units put the emoji first, but
    // 0xFF21 < 0x1F600 as code points.
    EXPECT_TRUE(TextRules::codePointLess(fullwidthA, emoji));
    EXPECT_FALSE(TextRules::codePointLess(emoji, fullwidthA));
    // No case folding, so "B" (U+0042) sorts before "a" (U+0061). A proper prefix sorts first, and
    // equal texts are not less.
    EXPECT_TRUE(TextRules::codePointLess(QStringLiteral("B"), QStringLiteral("a")));
    EXPECT_TRUE(TextRules::codePointLess(QStringLiteral("ab"), QStringLiteral("abc")));
    EXPECT_FALSE(TextRules::codePointLess(QStringLiteral("abc"), QStringLiteral("abc")));
}

TEST(TextRules, LowercasesIndependentlyOfLocale)
{
    EXPECT_EQ(TextRules::lowercased(QStringLiteral("ÉCOLE Istanbul")),
              QStringLiteral("école istanbul"));
}

TEST(TextRules, ACaptionShowsTheFirstLineCutToItsLength)
{
    // U+2026, the horizontal ellipsis added when anything is cut.
    const QString ellipsis = QString(QChar(0x2026));
    const QString decomposed = QString::fromUtf16(u"e\u0301");
    // Text is lost when more non-blank text follows the first line or when the line runs past 300
    // characters. Leading blank lines are skipped, and blank lines after the first one lose
    // nothing.
    const struct {
        const char* what;
        QString input;
        QString expected;
    } cases[] = {
        {"short, one line", QStringLiteral("  oops \n"), QStringLiteral("oops")},
        {"empty", QString(), QString()},
        {"blank lines before the first", QStringLiteral("\n\r\n  first\nsecond"),
         QStringLiteral("first") + ellipsis},
        {"every line break ends the line", QString::fromUtf16(u"a\u2028b"),
         QStringLiteral("a") + ellipsis},
        {"a tab does not end the line", QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        {"blank lines after the first are no loss", QStringLiteral("only\n \n\t\n"),
         QStringLiteral("only")},
        {"exactly the length", QStringLiteral("x").repeated(300),
         QStringLiteral("x").repeated(300)},
        {"one more", QStringLiteral("x").repeated(301),
         QStringLiteral("x").repeated(300) + ellipsis},
        {"characters, not code units", decomposed.repeated(301),
         decomposed.repeated(300) + ellipsis},
        {"clusters longer than the window",
         (QStringLiteral("a") + QString::fromUtf16(u"\u0301").repeated(20)).repeated(301),
         (QStringLiteral("a") + QString::fromUtf16(u"\u0301").repeated(20)).repeated(300) +
             ellipsis},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextRules::caption(c.input), c.expected) << c.what;
    }

    // Eight megabytes of one line, as a runaway tool writes: the first 300 characters.
    const QString huge = QStringLiteral("y").repeated(8 * 1024 * 1024);
    // An 8 Mi-character line still gives exactly 300 characters plus the ellipsis.
    EXPECT_EQ(TextRules::caption(huge), QStringLiteral("y").repeated(300) + ellipsis);
}
