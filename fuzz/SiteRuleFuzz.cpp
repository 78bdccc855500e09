// The site-rule and link parsers on any text: a rule made is lowercase ASCII within its length
// and covers its own host; a link makes only a URI of the one form, which reads as itself.

#include "FuzzSupport.h"
#include "core/text/SiteRule.h"
#include "core/text/SpotifyLink.h"
#include "core/text/UrlText.h"

using namespace pendril;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    if (const auto rule = SiteRule::normalize(text)) {
        fuzz::require(!rule->isEmpty() && rule->size() <= SiteRule::maxLength,
                      "a rule is within its length");
        for (const QChar c : *rule) {
            fuzz::require(c.unicode() < 0x80 && !c.isUpper(), "a rule is lowercase ASCII");
        }
        fuzz::require(SiteRule::match(*rule, {*rule}) == rule, "a rule covers its own host");
    }
    if (const auto host = SiteRule::host(text)) {
        SiteRule::match(*host, {QStringLiteral("example.com"), *host});
    }
    if (const auto uri = SpotifyLink::uri(text)) {
        fuzz::require(uri->startsWith(QStringLiteral("spotify:")), "a URI of the one form");
        fuzz::require(SpotifyLink::uri(*uri) == uri, "a URI reads as itself");
    }
    UrlText::parse(text);
    return 0;
}
