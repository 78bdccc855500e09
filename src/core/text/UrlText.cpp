/*
 * Splits a URI into scheme, optional host and path, checking each piece against the URI character
 * grammar without decoding it. parse cuts the scheme at the first colon, checks and removes the
 * fragment and then the query, and when "//" follows hands the authority to hostOfAuthority.
 * consistsOf is the shared test: unreserved characters, sub-delimiters, caller-given extras and
 * complete percent escapes.
 */
#include "core/text/UrlText.h"

namespace pendril::UrlText {

namespace {

bool isAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isUnreservedOrSubDelimiter(QChar c)
{
    return isAlpha(c) || isDigit(c) || QStringView(u"-._~!$&'()*+,;=").contains(c);
}

// Whether every character is unreserved, a sub-delimiter, one of `extra` or part of a valid
// percent escape.
bool consistsOf(QStringView text, QStringView extra)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'%') {
            // A '%' needs two hex digits after it: "%2F" passes, while "%2" at the end or "%G0"
            // fails.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) {
                return false;
            }
            i += 2;
            continue;
        }
        if (!isUnreservedOrSubDelimiter(c) && !extra.contains(c)) {
            return false;
        }
    }
    return true;
}

bool isScheme(QStringView text)
{
    if (text.isEmpty() || !isAlpha(text.front())) {
        return false;
    }
    for (const QChar c : text) {
        if (!isAlpha(c) && !isDigit(c) && c != u'+' && c != u'-' && c != u'.') {
            return false;
        }
    }
    return true;
}

// An empty text passes, so an authority ending in a bare ':' is accepted with no port.
bool isPort(QStringView text)
{
    for (const QChar c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

// An IP literal in brackets. Only its character set is checked: no caller accepts such a host,
// so a finer check would change no outcome.
bool isIpLiteral(QStringView inside)
{
    return !inside.isEmpty() && consistsOf(inside, u":") && !inside.contains(u'%');
}

// The host of an authority ([userinfo "@"] host [":" port]), or none when it breaks the grammar.
std::optional<QString> hostOfAuthority(QStringView authority)
{
    const qsizetype at = authority.indexOf(u'@');
    if (at >= 0) {
        // User info may also hold ':'; it ends at the first '@', so in "a@b@c" the host "b@c" then
        // fails its own check.
        if (!consistsOf(authority.first(at), u":")) {
            return std::nullopt;
        }
        authority = authority.sliced(at + 1);
    }
    QStringView host;
    QStringView afterHost;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        // The slice is the text between the brackets, so "[]" gives an empty literal and is
        // refused.
        if (close < 0 || !isIpLiteral(authority.sliced(1, close - 1))) {
            return std::nullopt;
        }
        host = authority.first(close + 1);
        afterHost = authority.sliced(close + 1);
    } else {
        const qsizetype colon = authority.indexOf(u':');
        host = colon < 0 ? authority : authority.first(colon);
        // afterHost keeps its colon so the check below can confirm both the colon and the digits.
        afterHost = colon < 0 ? QStringView() : authority.sliced(colon);
        if (!consistsOf(host, {})) {
            return std::nullopt;
        }
    }
    // After a bracketed host only ":" and digits may follow, so "[::1]x" is refused here.
    if (!afterHost.isEmpty() && (afterHost.front() != u':' || !isPort(afterHost.sliced(1)))) {
        return std::nullopt;
    }
    return host.toString();
}

} // namespace

std::optional<Parts> parse(QStringView text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0 || !isScheme(text.first(colon))) {
        return std::nullopt;
    }
    QStringView rest = text.sliced(colon + 1);

    // The fragment is cut first, so a '?' inside it stays in the fragment: in "x:a#b?c" the query
    // search sees only "a".
    const qsizetype hash = rest.indexOf(u'#');
    if (hash >= 0) {
        if (!consistsOf(rest.sliced(hash + 1), u":@/?")) {
            return std::nullopt;
        }
        rest = rest.first(hash);
    }
    const qsizetype question = rest.indexOf(u'?');
    if (question >= 0) {
        if (!consistsOf(rest.sliced(question + 1), u":@/?")) {
            return std::nullopt;
        }
        rest = rest.first(question);
    }

    Parts parts;
    parts.scheme = text.first(colon).toString();
    if (rest.startsWith(u"//")) {
        const QStringView afterSlashes = rest.sliced(2);
        const qsizetype slash = afterSlashes.indexOf(u'/');
        const QStringView authority = slash < 0 ? afterSlashes : afterSlashes.first(slash);
        parts.host = hostOfAuthority(authority);
        if (!parts.host) {
            return std::nullopt;
        }
        // The path keeps the '/' that ended the authority; with no '/' after it the path is empty.
        rest = slash < 0 ? QStringView() : afterSlashes.sliced(slash);
    }
    // Without "//" the whole remainder is the path and host stays empty, as in "mailto:x@y", whose
    // path is "x@y".
    if (!consistsOf(rest, u":@/")) {
        return std::nullopt;
    }
    parts.path = rest.toString();
    return parts;
}

} // namespace pendril::UrlText
