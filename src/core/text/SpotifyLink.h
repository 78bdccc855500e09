#pragma once

#include <QString>

#include <optional>

namespace pendril {

// Turns a pasted music-service link or URI into the URI "spotify:" + kind + ":" + id that the
// player is handed. Only a URI built here, from a known kind and a checked id, ever leaves it,
// so pasted text never reaches a command or a script.
namespace SpotifyLink {

// The longest pasted text, in characters.
inline constexpr qsizetype maxLength = 300;

// The URI for a pasted URI or web-player link, or none when the text names no playlist, album,
// track, artist, show or episode with a valid id.
std::optional<QString> uri(const QString& text);

} // namespace SpotifyLink
} // namespace pendril
