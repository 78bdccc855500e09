#pragma once

#include <QString>
#include <QStringView>

namespace pendril {

// The text rules shared by every part of the program: lengths in user-perceived characters
// (extended grapheme clusters), the one trimming rule, canonical equality and code-point order.
namespace TextRules {

// Whether a code point is trimmed: space separators (Zs), U+0009, U+000A to U+000D, U+0085,
// U+2028 and U+2029.
bool isTrimmable(char32_t codePoint);

// The text without trimmable code points at either end.
QString trimmed(QStringView text);

// The number of extended grapheme clusters.
qsizetype characterCount(QStringView text);

// The first `count` grapheme clusters (all of the text when it is shorter); never splits one.
QString leftCharacters(QStringView text, qsizetype count);

// The most of an outside text (an error message, a tool's output) that a caption shows: the
// first line of the trimmed text, cut to at most `captionLength` characters, followed by "…"
// when anything was left out. Looks only at what it keeps, so a text of megabytes costs no more
// than a short one.
inline constexpr qsizetype captionLength = 300;
QString caption(QStringView text);

// Equality under Unicode canonical equivalence.
bool canonicallyEqual(QStringView a, QStringView b);

// The canonical composed form, for keys of sets and maps that must honour canonical equality.
QString canonical(QStringView text);

// Ordering by Unicode code point (UTF-16 order differs above U+D7FF).
bool codePointLess(QStringView a, QStringView b);

// The Unicode lowercase mapping of each character, independent of the user's locale (no
// context rules: a final capital sigma becomes σ, as browsers map it in host names).
QString lowercased(QStringView text);

} // namespace TextRules
} // namespace pendril
