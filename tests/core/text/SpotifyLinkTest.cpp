/*
 * Checks that SpotifyLink::uri turns a "spotify:" URI or an https open.spotify.com link into the
 * form "spotify:<kind>:<id>", and gives none for anything else. A URI must already be exactly in
 * that lower-case form. A web link may have any case in its host, port 443, a locale segment such
 * as "/intl-de", a trailing slash, a query, a fragment and percent escapes of letters. An id is
 * exactly 22 ASCII letters or digits, and inputs over 300 characters are refused.
 */
#include "core/text/SpotifyLink.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

// Shared id of 22 ASCII letters and digits, the only id shape accepted.
const QString id = QStringLiteral("37i9dQZF1DXcBWIGoYBM5M");
const std::optional<QString> none;

// Prefixes a path with the web-player origin, written in lower case with https.
QString link(const QString& path)
{
    return QStringLiteral("https://open.spotify.com") + path;
}

} // namespace

TEST(SpotifyLink, AcceptsUrisAndWebPlayerLinks)
{
    // A URI passes through unchanged apart from trimming. A web link maps its path kind to the URI
    // kind, so "/playlist/<id>" gives "spotify:playlist:<id>".
    const QString playlist = QStringLiteral("spotify:playlist:") + id;
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {playlist, playlist},
        {QStringLiteral(" ") + playlist + QStringLiteral("\n"), playlist},
        {QStringLiteral("spotify:episode:") + id, QStringLiteral("spotify:episode:") + id},
        {link(QStringLiteral("/playlist/") + id + QStringLiteral("?si=abc#x")), playlist},
        {link(QStringLiteral("/intl-de/album/") + id), QStringLiteral("spotify:album:") + id},
        {link(QStringLiteral("/track/") + id + QStringLiteral("/")),
         QStringLiteral("spotify:track:") + id},
        {QStringLiteral("https://OPEN.Spotify.COM/show/") + id,
         QStringLiteral("spotify:show:") + id},
        {QStringLiteral("https://open.spotify.com:443/artist/") + id,
         QStringLiteral("spotify:artist:") + id},
        // Percent escapes of plain letters decode to the same id.
        {link(QStringLiteral("/playlist/%33") + id.sliced(1)), playlist},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpotifyLink::uri(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(SpotifyLink, RefusesEverythingElse)
{
    // Pads the query of a valid link with letters until it is exactly 301 characters long, so
    // length is the only reason for refusal.
    const QString withQuery = link(QStringLiteral("/playlist/") + id + QStringLiteral("?si="));
    const QString padded = withQuery + QString(301 - withQuery.size(), u'a');
    ASSERT_EQ(padded.size(), 301);
    // The scheme must be exactly "https" in lower case, although the host may be in any case.
    // Hosts that only look alike are refused: a longer suffix, the name in a path, user info
    // before another host, or a full-width dot. Legacy "spotify:user:" URIs and reordered parts
    // are refused as well.
    const QString cases[] = {
        QString(),
        QStringLiteral(" \n"),
        QStringLiteral("spotify:playlist:") + id + QStringLiteral(":extra"),
        QStringLiteral("spotify:playlist:"),
        QStringLiteral("spotify:user:someone:playlist:") + id,
        QStringLiteral("spotify:") + id + QStringLiteral(":playlist"),
        QStringLiteral("Spotify:playlist:") + id,
        QStringLiteral("spotify:Playlist:") + id,
        QStringLiteral("http://open.spotify.com/playlist/") + id,
        QStringLiteral("HTTPS://open.spotify.com/playlist/") + id,
        QStringLiteral("Https://open.spotify.com/playlist/") + id,
        QStringLiteral("https://spotify.com/playlist/") + id,
        QStringLiteral("https://open.spotify.com.evil.example/playlist/") + id,
        QStringLiteral("https://evil.example/open.spotify.com/playlist/") + id,
        QStringLiteral("https://user@evil.example/playlist/") + id,
        QString::fromUtf16(u"https://open.spotify\uff0ecom/playlist/") + id,
        link(QString()),
        link(QStringLiteral("/")),
        link(QStringLiteral("/user/someone")),
        // Only the first kind counts, and only the part right after it.
        link(QStringLiteral("/playlist/track/") + id),
        link(QStringLiteral("/playlist?id=") + id),
        link(QStringLiteral("/playlist#") + id),
        link(QStringLiteral("/playlist/") + id + QStringLiteral(" x")),
        // Ids: exactly 22 ASCII letters and digits.
        QStringLiteral("spotify:track:") + id.chopped(1),
        QStringLiteral("spotify:track:") + id + QStringLiteral("A"),
        QStringLiteral("spotify:track:") + id.chopped(1) + QStringLiteral("_"),
        QStringLiteral("spotify:track:") + id.chopped(1) + QStringLiteral("-"),
        QStringLiteral("spotify:track:") + id.chopped(1) + QString::fromUtf16(u"\u00e9"),
        QStringLiteral("spotify:track:") + id.chopped(1) + QString::fromUtf16(u"\uff21"),
        QStringLiteral("spotify:track:") + id.chopped(1) + QStringLiteral("\""),
        link(QStringLiteral("/track/") + id.chopped(1) + QStringLiteral("%22")),
        link(QStringLiteral("/track/") + id.chopped(1) + QStringLiteral("%2F")),
        padded,
    };
    for (const QString& text : cases) {
        EXPECT_EQ(SpotifyLink::uri(text), none) << text.toStdString();
    }
    // 300 characters are still fine.
    EXPECT_EQ(SpotifyLink::uri(padded.chopped(1)), QStringLiteral("spotify:playlist:") + id);
}
