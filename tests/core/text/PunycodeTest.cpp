#include "core/text/Punycode.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(Punycode, EncodesLabelsAsGiven)
{
    const struct {
        QString label;
        QString expected;
    } cases[] = {
        {QString::fromUtf16(u"b\u00fccher"), QStringLiteral("bcher-kva")},
        {QString::fromUtf16(u"\u00fc"), QStringLiteral("tda")},
        {QString::fromUtf16(u"m\u00fcnchen-ost"), QStringLiteral("mnchen-ost-9db")},
        {QString::fromUtf16(u"\u4ed6\u4eec\u4e3a\u4ec0\u4e48\u4e0d\u8bf4\u4e2d\u6587"),
         QStringLiteral("ihqwcrb4cv8a8dqg056pqjye")},
        // Basic code points are copied as they are: no case folding happens here.
        {QString::fromUtf16(u"3\u5e74B\u7d44\u91d1\u516b\u5148\u751f"),
         QStringLiteral("3B-ww4c5e180e575a65lsy2b")},
        // A code point outside the basic plane counts once, not as two UTF-16 units.
        {QString::fromUtf16(u"\U0001F600"), QStringLiteral("e28h")},
        {QStringLiteral("ab"), QStringLiteral("ab-")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Punycode::encode(c.label), c.expected) << c.label.toStdString();
    }
}

TEST(Punycode, RefusesLoneSurrogates)
{
    EXPECT_EQ(Punycode::encode(QString(QChar(0xD800)) + QStringLiteral("a")), std::nullopt);
    EXPECT_EQ(Punycode::encode(QStringLiteral("a") + QChar(0xDC00)), std::nullopt);
}

TEST(Punycode, LongLabelsReachingTheLastCodePointEncode)
{
    // The first step multiplies the gap to U+10FFFF by the handled code points: past 32 bits
    // here, so the arithmetic must be wider.
    const QString top = QString::fromUtf16(u"\U0010FFFF");
    EXPECT_EQ(Punycode::encode(QString(1000, u'a') + top),
              QString(1000, u'a') + QStringLiteral("-nc89312g"));
    EXPECT_EQ(Punycode::encode(QString(2100, u'a') + top),
              QString(2100, u'a') + QStringLiteral("-di01712q"));
}
