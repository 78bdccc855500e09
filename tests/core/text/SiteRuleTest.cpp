#include "core/text/SiteRule.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace pendril;

namespace {

// One table row: the text passed in and the expected result, empty when the entry must be refused.
struct Case {
    QString input;
    std::optional<QString> expected;
};

// Runs the function on every row and streams the input on failure, so the failing row can be told
// apart.
void expectAll(const std::vector<Case>& cases,
               const std::function<std::optional<QString>(const QString&)>& function)
{
    for (const Case& c : cases) {
        EXPECT_EQ(function(c.input), c.expected) << c.input.toStdString();
    }
}

// Empty optional, used as the expected result of every refused row.
const std::optional<QString> none;

// A run of one letter, used to build labels and hosts exactly at the length limits.
QString label(qsizetype length, char16_t letter = u'a')
{
    return QString(length, QChar(letter));
}

} // namespace

TEST(SiteRule, NormalizesTypedSitesToTheirHost)
{
    const QString aabb = QStringLiteral("aa.bb");
    expectAll(
        {
            {QStringLiteral("https://www.Aa.bb/news/today?id=4#top"), aabb},
            {QStringLiteral("aa.bb"), aabb},
            {QStringLiteral("AA.BB."), aabb},
            {QStringLiteral("user:secret@aa.bb:8443"), aabb},
            {QStringLiteral("ftp://aa.bb/file"), aabb},
            {QStringLiteral("chrome-extension://aa.bb"), aabb},
            {QString::fromUtf16(u"\u00a0 aa.bb\n\u2028"), aabb},
            {QStringLiteral("aa.bb?x=1"), aabb},
            {QStringLiteral("aa.bb#x"), aabb},
            // Only what follows the last "@" and precedes the last ":" is the host.
            {QStringLiteral("a@b:c@news.aa.bb:8080/x"), QStringLiteral("news.aa.bb")},
            {QStringLiteral("www.www.aa.bb"), QStringLiteral("www.aa.bb")},
            {QStringLiteral("aa.bb.."), QStringLiteral("aa.bb.")},
            {QStringLiteral("1-2.3"), QStringLiteral("1-2.3")},
            {QStringLiteral("xn--bcher-kva.bb"), QStringLiteral("xn--bcher-kva.bb")},
            // Unicode labels are lowercased before they are encoded.
            {QString::fromUtf16(u"B\u00fcCHER.bb"), QStringLiteral("xn--bcher-kva.bb")},
            {QString::fromUtf16(u"https://www.b\u00fccher.bb/"),
             QStringLiteral("xn--bcher-kva.bb")},
        },
        SiteRule::normalize);
}

TEST(SiteRule, RefusesTypedSitesWithoutAValidHost)
{
    expectAll(
        {
            {QString(), none},
            {QStringLiteral(" \t\n"), none},
            {QStringLiteral("www.bb"), none},
            {QStringLiteral("localhost"), none},
            {QStringLiteral("https://"), none},
            {QStringLiteral("192.168.0.1"), none},
            {QStringLiteral("https://10.0.0.1:8080/admin"), none},
            {QStringLiteral("aa..bb"), none},
            {QStringLiteral(".aa.bb"), none},
            {QStringLiteral("-aa.bb"), none},
            {QStringLiteral("aa-.bb"), none},
            {QStringLiteral("aa_x.bb"), none},
            {QStringLiteral("aa bb.cc"), none},
            {QStringLiteral("https://[::1]:80/"), none},
            {QStringLiteral("%61a.bb"), none},
            {QStringLiteral("a@b:c@news.aa.bb:1:2/x"), none},
            // A label the encoder cannot take refuses the whole entry.
            {QStringLiteral("aa.") + QChar(0xD800) + QStringLiteral(".bb"), none},
        },
        SiteRule::normalize);
}

TEST(SiteRule, LimitsLabelRuleAndEntryLengths)
{
    // 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253 characters, the maximum host length, with every label
    // within 63.
    const QString longest =
        label(63) + u'.' + label(63, u'b') + u'.' + label(63, u'c') + u'.' + label(61, u'd');
    ASSERT_EQ(longest.size(), SiteRule::maxLength);
    // 254 characters, one over the host limit.
    const QString tooLong = longest + u'd';
    // "ü" plus 55 letters encodes to "xn--" + 55 letters + "-oxf": 4 + 55 + 4 = 63 characters,
    // exactly the label limit. With 56 letters the label reaches 64 and the entry is refused.
    expectAll(
        {
            {label(63) + QStringLiteral(".bb"), label(63) + QStringLiteral(".bb")},
            {label(64) + QStringLiteral(".bb"), none},
            {longest, longest},
            {tooLong, none},
            // The length counts after "www." and one trailing dot are gone.
            {QStringLiteral("www.") + longest + u'.', longest},
            // A Unicode label is measured in its encoded form.
            {QString::fromUtf16(u"\u00fc") + label(55) + QStringLiteral(".bb"),
             QStringLiteral("xn--") + label(55) + QStringLiteral("-oxf.bb")},
            {QString::fromUtf16(u"\u00fc") + label(56) + QStringLiteral(".bb"), none},
        },
        SiteRule::normalize);

    // Entries are measured in characters before any parsing: a path alone can make one too long.
    const QString prefix = QStringLiteral("aa.bb/");
    // 2048 characters are accepted and 2049 refused, though both give the same host "aa.bb".
    EXPECT_EQ(SiteRule::normalize(prefix + label(2048 - prefix.size(), u'x')),
              QStringLiteral("aa.bb"));
    EXPECT_EQ(SiteRule::normalize(prefix + label(2049 - prefix.size(), u'x')), none);
    // 1100 emoji are 2200 UTF-16 units but 1100 code points, so the 1106-character entry stays
    // under 2048. The entry limit therefore does not count UTF-16 units.
    QString emoji;
    for (int i = 0; i < 1100; ++i) {
        emoji += QString::fromUtf16(u"\U0001F600");
    }
    EXPECT_EQ(SiteRule::normalize(prefix + emoji), QStringLiteral("aa.bb"));
}

TEST(SiteRule, TakesTheHostOfHttpPagesAsWritten)
{
    const QString aabb = QStringLiteral("aa.bb");
    expectAll(
        {
            {QStringLiteral("https://WWW.Aa.bb/watch?v=1#t"), aabb},
            {QStringLiteral("HTTPS://aa.bb/"), aabb},
            {QStringLiteral("Http://aa.bb"), aabb},
            {QStringLiteral("http://user:pw@news.aa.bb:8080/x"), QStringLiteral("news.aa.bb")},
            {QStringLiteral("  https://aa.bb./\n"), aabb},
            // Hosts already in their "xn--" form stay in it.
            {QStringLiteral("https://xn--bcher-kva.de/"), QStringLiteral("xn--bcher-kva.de")},
            {QStringLiteral("ftp://aa.bb/"), none},
            {QStringLiteral("file:///home/aa.bb"), none},
            {QStringLiteral("mailto:someone@aa.bb"), none},
            {QStringLiteral("http:aa.bb"), none},
            {QStringLiteral("http:///aa.bb"), none},
            {QStringLiteral("aa.bb"), none},
            {QStringLiteral("https://aa.bb/a b"), none},
            {QStringLiteral("https://aa.bb:80x/"), none},
            {QStringLiteral("https://aa.bb/%zz"), none},
            {QStringLiteral("https://192.168.0.1/"), none},
            {QStringLiteral("https://[::1]/"), none},
            // Neither decoded nor mapped: a host must already be plain ASCII.
            {QString::fromUtf16(u"https://b\u00fccher.de/"), none},
            {QStringLiteral("https://%61a.bb/"), none},
        },
        SiteRule::host);
}

TEST(SiteRule, MatchesTheLongestCoveringRule)
{
    // Two rules, one nested inside the other, so a host can be covered by both.
    const QStringList rules{QStringLiteral("aa.bb"), QStringLiteral("news.aa.bb")};
    const struct {
        QString host;
        QStringList rules;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("news.aa.bb"), rules, QStringLiteral("news.aa.bb")},
        {QStringLiteral("aa.bb"), rules, QStringLiteral("aa.bb")},
        {QStringLiteral("m.news.aa.bb"), rules, QStringLiteral("news.aa.bb")},
        {QStringLiteral("sports.aa.bb"), rules, QStringLiteral("aa.bb")},
        {QStringLiteral("NEWS.AA.BB"), rules, QStringLiteral("news.aa.bb")},
        {QStringLiteral("xaa.bb"), rules, none},
        {QStringLiteral("aa.bb.cc"), rules, none},
        {QStringLiteral("bb"), rules, none},
        {QStringLiteral("aa.bb"), {}, none},
        // The longer rule wins wherever it is listed.
        {QStringLiteral("m.news.aa.bb"),
         {QStringLiteral("news.aa.bb"), QStringLiteral("aa.bb")},
         QStringLiteral("news.aa.bb")},
        // A rule kept with a trailing dot covers only hosts written with one.
        {QStringLiteral("aa.bb."), {QStringLiteral("aa.bb.")}, QStringLiteral("aa.bb.")},
        {QStringLiteral("aa.bb"), {QStringLiteral("aa.bb.")}, none},
    };
    // A rule covers a host equal to it, or one ending in "." plus the rule, compared without
    // regard to case. So "xaa.bb" is not covered, and "m.news.aa.bb" takes "news.aa.bb" over
    // "aa.bb".
    for (const auto& c : cases) {
        EXPECT_EQ(SiteRule::match(c.host, c.rules), c.expected) << c.host.toStdString();
    }
}
