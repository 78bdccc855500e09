#include "core/text/Punycode.h"

#include <gtest/gtest.h>

#include <cstdint>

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

TEST(Punycode, RefusesWhereTheArithmeticWouldOverflow)
{
    // The first step multiplies the gap to U+10FFFF by the 2101 handled code points: more than a
    // 32-bit integer holds, well within 64 bits. With 1001 code points both widths agree.
    const QString top = QString::fromUtf16(u"\U0010FFFF");
    const QString fits = QString(1000, u'a') + top;
    const QString overflows = QString(2100, u'a') + top;
    EXPECT_EQ(Punycode::encodeWith<std::int32_t>(fits),
              QString(1000, u'a') + QStringLiteral("-nc89312g"));
    EXPECT_EQ(Punycode::encodeWith<std::int64_t>(fits), Punycode::encodeWith<std::int32_t>(fits));
    EXPECT_EQ(Punycode::encodeWith<std::int32_t>(overflows), std::nullopt);
    EXPECT_EQ(Punycode::encode(overflows), QString(2100, u'a') + QStringLiteral("-di01712q"));
}
