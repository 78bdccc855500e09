/*
 * Accepts two pasted shapes, a "spotify:" URI with exactly two fields after the prefix or an https
 * link on the web-player host, and reduces either to a list of candidate fields. The list is
 * scanned for the first known kind followed by a 22-character alphanumeric id, and the result is
 * assembled from the kind table entry and that id.
 */
#include "core/text/SpotifyLink.h"

#include "core/text/TextRules.h"
#include "core/text/UrlText.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace pendril::SpotifyLink {

namespace {

constexpr qsizetype idLength = 22;

// The host of the service's web player, lowercase.
constexpr QLatin1StringView webPlayerHost("open.spotify.com");

const std::array<QLatin1StringView, 6> kinds{
    QLatin1StringView("playlist"), QLatin1StringView("album"), QLatin1StringView("track"),
    QLatin1StringView("artist"),   QLatin1StringView("show"),  QLatin1StringView("episode"),
};

bool isValidID(QStringView text)
{
    return text.size() == idLength && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
               return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                      (c >= u'0' && c <= u'9');
           });
}

// The path segments of a web-player link, decoded; none for any other text.
std::optional<QStringList> linkSegments(const QString& text)
{
    const auto parts = UrlText::parse(text);
    // The scheme as written: a link written "HTTPS:" is refused like one written "http:".
    if (!parts || parts->scheme != QLatin1StringView("https") || !parts->host ||
        TextRules::lowercased(*parts->host) != webPlayerHost) {
        return std::nullopt;
    }
    QStringList segments;
    for (const QStringView segment : QStringView(parts->path).split(u'/', Qt::SkipEmptyParts)) {
        // Segments are percent-decoded before matching; toLatin1 loses nothing because
        // UrlText::parse admits only ASCII characters in a path.
        segments.append(QString::fromUtf8(QByteArray::fromPercentEncoding(segment.toLatin1())));
    }
    return segments;
}

} // namespace

std::optional<QString> uri(const QString& text)
{
    const QString pasted = TextRules::trimmed(text);
    // Each character takes at least one UTF-16 unit, so the grapheme count is needed only when the
    // size is over the limit.
    if (pasted.isEmpty() ||
        (pasted.size() > maxLength && TextRules::characterCount(pasted) > maxLength)) {
        return std::nullopt;
    }

    QStringList candidates;
    // Example: "spotify:track:ID" splits into "spotify", "track" and "ID", and dropping the prefix
    // leaves two fields; "spotify:user:x:playlist:ID" leaves four and is refused.
    if (pasted.startsWith(QLatin1StringView("spotify:"))) {
        candidates = pasted.split(u':');
        candidates.removeFirst();
        if (candidates.size() != 2) {
            return std::nullopt;
        }
    } else if (auto segments = linkSegments(pasted)) {
        candidates = std::move(*segments);
    } else {
        return std::nullopt;
    }

    // Leading fields that are no known kind are skipped, as "xx" in a path "/xx/track/ID"; the
    // first known kind decides, and a bad id after it refuses the text rather than scanning
    // further.
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const auto kind = std::find(kinds.cbegin(), kinds.cend(), candidates[i]);
        if (kind == kinds.cend()) {
            continue;
        }
        if (i + 1 < candidates.size() && isValidID(candidates[i + 1])) {
            // Built from the known kind and the checked id alone.
            QString result = QStringLiteral("spotify:");
            result += *kind;
            result += u':';
            result += candidates[i + 1];
            return result;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace pendril::SpotifyLink
