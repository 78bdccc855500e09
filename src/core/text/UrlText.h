#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace pendril {

// Splits an absolute URL into its pieces exactly as written, by the RFC 3986 grammar. Rules that
// depend on the written text (the scheme's case, a host's "xn--" labels) read these pieces
// instead of a parser that lowercases the scheme or maps and decodes the host.
namespace UrlText {

struct Parts {
    QString scheme;
    // The host as written; none when the URL has no authority ("//").
    std::optional<QString> host;
    // The path as written, still percent-encoded.
    QString path;
};

// The pieces of an absolute URL, or none when the text breaks the RFC 3986 grammar (a space,
// a character outside ASCII, a bad percent escape, a port that is not digits...).
std::optional<Parts> parse(QStringView text);

} // namespace UrlText
} // namespace pendril
