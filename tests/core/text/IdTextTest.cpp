/*
 * Checks that IdText writes a UUID as 36 upper-case characters without braces and reads that text
 * back in either case. Every other layout is refused.
 */
#include "core/text/IdText.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(IdText, WritesUpperCaseWithoutBracesAndReadsItBack)
{
    const QUuid id = QUuid::createUuid();
    const QString text = IdText::format(id);
    EXPECT_EQ(text.size(), 36);
    EXPECT_EQ(text, text.toUpper());
    EXPECT_FALSE(text.contains(u'{'));
    EXPECT_EQ(IdText::parse(text), id);
    EXPECT_EQ(IdText::parse(text.toLower()), id);
}

TEST(IdText, RefusesEveryOtherForm)
{
    // Each text breaks the one accepted layout in one way: braces, no hyphens, a short or non-hex
    // digit, a wrong separator, a leading space, or nothing at all.
    const char16_t* refused[] = {
        u"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",
        u"E621E1F8C36C495A93FC0C247A3E6E5F",
        u"E621E1F8-C36C-495A-93FC-0C247A3E6E5",
        u"E621E1F8-C36C-495A-93FC-0C247A3E6E5G",
        u"E621E1F8+C36C-495A-93FC-0C247A3E6E5F",
        u" E621E1F8-C36C-495A-93FC-0C247A3E6E5",
        u"",
    };
    for (const char16_t* text : refused) {
        EXPECT_FALSE(IdText::parse(text)) << QString::fromUtf16(text).toStdString();
    }
}
