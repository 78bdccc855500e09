#include "core/text/SiteRule.h"

#include "core/text/Punycode.h"
#include "core/text/TextRules.h"
#include "core/text/UrlText.h"

#include <algorithm>

namespace pendril::SiteRule {

namespace {

// The longest typed entry, in characters; anything longer is refused before parsing.
constexpr qsizetype maxEntryLength = 2048;
constexpr qsizetype maxLabelLength = 63;

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isHostCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
}

std::optional<QString> cleanHost(QStringView text)
{
    // Lowercasing comes first so that a host from a page address with capitals passes the
    // lowercase-only character check.
    QString host = TextRules::lowercased(text);
    if (host.endsWith(u'.')) {
        host.chop(1);
    }
    if (host.startsWith(QLatin1StringView("www."))) {
        host.remove(0, 4);
    }
    // Every character a host may hold is one character on its own, so the UTF-16 length is the
    // character count wherever the character check below can pass.
    if (host.isEmpty() || host.size() > maxLength) {
        return std::nullopt;
    }
    if (!host.contains(u'.') || host.startsWith(u'.') || host.contains(QLatin1StringView(".."))) {
        return std::nullopt;
    }
    if (!std::all_of(host.cbegin(), host.cend(), isHostCharacter)) {
        return std::nullopt;
    }
    bool onlyDigits = true;
    for (const QStringView label : QStringView(host).split(u'.', Qt::SkipEmptyParts)) {
        if (label.size() > maxLabelLength || label.startsWith(u'-') || label.endsWith(u'-')) {
            return std::nullopt;
        }
        onlyDigits = onlyDigits && std::all_of(label.cbegin(), label.cend(),
                                               [](QChar c) { return c >= u'0' && c <= u'9'; });
    }
    if (onlyDigits) {
        return std::nullopt;
    }
    return host;
}

} // namespace

std::optional<QString> normalize(const QString& text)
{
    const QString entry = TextRules::lowercased(TextRules::trimmed(text));
    // A text's UTF-16 size is never below its character count, so the costlier grapheme count runs
    // only when the size alone exceeds the limit.
    if (entry.isEmpty() ||
        (entry.size() > maxEntryLength && TextRules::characterCount(entry) > maxEntryLength)) {
        return std::nullopt;
    }
    // Whatever the scheme, only the host part counts.
    QStringView rest(entry);
    const qsizetype schemeEnd = rest.indexOf(QLatin1StringView("://"));
    if (schemeEnd >= 0) {
        rest = rest.sliced(schemeEnd + 3);
    }
    const auto pathStart = std::find_if(
        rest.cbegin(), rest.cend(), [](QChar c) { return c == u'/' || c == u'?' || c == u'#'; });
    rest = rest.first(pathStart - rest.cbegin());
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0) {
        rest = rest.sliced(at + 1);
    }
    const qsizetype port = rest.lastIndexOf(u':');
    if (port >= 0) {
        rest = rest.first(port);
    }

    QStringList labels;
    // Empty labels from doubled dots are ASCII and join back into those dots, so cleanHost refuses
    // them rather than this loop.
    for (const QStringView label : rest.split(u'.')) {
        if (isAscii(label)) {
            labels.append(label.toString());
            continue;
        }
        const auto encoded = Punycode::encode(label);
        if (!encoded) {
            return std::nullopt;
        }
        labels.append(QLatin1StringView("xn--") + *encoded);
    }
    return cleanHost(labels.join(u'.'));
}

std::optional<QString> host(const QString& pageAddress)
{
    const auto parts = UrlText::parse(TextRules::trimmed(pageAddress));
    if (!parts || !parts->host) {
        return std::nullopt;
    }
    const QString scheme = parts->scheme.toLower();
    if (scheme != QLatin1StringView("http") && scheme != QLatin1StringView("https")) {
        return std::nullopt;
    }
    return cleanHost(*parts->host);
}

std::optional<QString> match(const QString& host, const QStringList& rules)
{
    const QString lowered = TextRules::lowercased(host);
    const QString* best = nullptr;
    for (const QString& rule : rules) {
        // A rule covers the host when equal to it or when it is a suffix right after a dot:
        // "example.com" covers "mail.example.com" but not "badexample.com". Only the host is
        // lowercased here.
        const bool covers =
            lowered == rule || (lowered.endsWith(rule) && lowered.size() > rule.size() &&
                                lowered[lowered.size() - rule.size() - 1] == u'.');
        // The strict comparison keeps the earliest of equally long rules.
        if (covers && (!best || rule.size() > best->size())) {
            best = &rule;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return *best;
}

} // namespace pendril::SiteRule
