#include "core/text/TextRules.h"

#include <QTextBoundaryFinder>

namespace pendril::TextRules {

namespace {

// A lone surrogate counts as one code point of its own value.
char32_t codePointAt(QStringView text, qsizetype index)
{
    const QChar unit = text[index];
    if (unit.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate()) {
        return QChar::surrogateToUcs4(unit, text[index + 1]);
    }
    return unit.unicode();
}

qsizetype codePointWidthAt(QStringView text, qsizetype index)
{
    return codePointAt(text, index) > 0xFFFF ? 2 : 1;
}

qsizetype codePointStartBefore(QStringView text, qsizetype end)
{
    if (end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate()) {
        return end - 2;
    }
    return end - 1;
}

// The line breaks of the trimming rule: U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isRegionalIndicator(char32_t codePoint)
{
    return codePoint >= 0x1F1E6 && codePoint <= 0x1F1FF;
}

// Calls `visit` with the end of each extended grapheme cluster, in order, until it returns
// false. Qt's segmentation splits flags (pairs of regional indicators) apart; the boundaries
// inside a pair are dropped here.
template <typename Visitor> void forEachCharacterEnd(QStringView text, Visitor visit)
{
    if (text.isEmpty()) {
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype indicatorsBefore = 0; // regional indicators right before the boundary
    qsizetype previous = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const qsizetype lastStart = codePointStartBefore(text, end);
        const bool clusterIsIndicator =
            lastStart == previous && isRegionalIndicator(codePointAt(text, lastStart));
        indicatorsBefore = clusterIsIndicator ? indicatorsBefore + 1 : 0;
        previous = end;
        const bool splitsFlag = indicatorsBefore % 2 == 1 && end < text.size() &&
                                isRegionalIndicator(codePointAt(text, end));
        if (splitsFlag) {
            continue;
        }
        indicatorsBefore = 0;
        if (!visit(end)) {
            return;
        }
    }
}

} // namespace

bool isTrimmable(char32_t codePoint)
{
    if (codePoint == 0x09 || (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 ||
        codePoint == 0x2028 || codePoint == 0x2029) {
        return true;
    }
    return QChar::category(codePoint) == QChar::Separator_Space;
}

QString trimmed(QStringView text)
{
    qsizetype begin = 0;
    while (begin < text.size()) {
        const qsizetype width = codePointWidthAt(text, begin);
        if (!isTrimmable(codePointAt(text, begin))) {
            break;
        }
        begin += width;
    }
    qsizetype end = text.size();
    while (end > begin) {
        const qsizetype start = codePointStartBefore(text, end);
        if (!isTrimmable(codePointAt(text, start))) {
            break;
        }
        end = start;
    }
    return text.sliced(begin, end - begin).toString();
}

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    forEachCharacterEnd(text, [&](qsizetype) {
        ++count;
        return true;
    });
    return count;
}

QString leftCharacters(QStringView text, qsizetype count)
{
    qsizetype seen = 0;
    qsizetype position = 0;
    forEachCharacterEnd(text, [&](qsizetype end) {
        if (seen == count) {
            return false;
        }
        ++seen;
        position = end;
        return true;
    });
    return text.left(position).toString();
}

QString caption(QStringView text)
{
    qsizetype begin = 0;
    while (begin < text.size() && isTrimmable(codePointAt(text, begin))) {
        begin += codePointWidthAt(text, begin);
    }
    qsizetype lineEnd = begin;
    while (lineEnd < text.size() && !isLineBreak(text[lineEnd])) {
        ++lineEnd;
    }
    const QStringView line = text.sliced(begin, lineEnd - begin);
    // Segmenting costs as much as the text is long: look at a window that holds the characters
    // kept many times over, and at the whole line only when they do not fit in it.
    constexpr qsizetype window = captionLength * 16;
    QString kept = leftCharacters(line.left(window), captionLength);
    if (line.size() > window && kept.size() == window) {
        kept = leftCharacters(line, captionLength);
    }
    bool cut = kept.size() < line.size();
    for (qsizetype i = lineEnd; !cut && i < text.size(); i += codePointWidthAt(text, i)) {
        cut = !isTrimmable(codePointAt(text, i));
    }
    kept = trimmed(kept);
    return cut ? kept + QChar(0x2026) : kept;
}

QString canonical(QStringView text)
{
    return text.toString().normalized(QString::NormalizationForm_C);
}

bool canonicallyEqual(QStringView a, QStringView b)
{
    if (a == b) {
        return true;
    }
    return canonical(a) == canonical(b);
}

bool codePointLess(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t l = codePointAt(a, i);
        const char32_t r = codePointAt(b, j);
        if (l != r) {
            return l < r;
        }
        i += codePointWidthAt(a, i);
        j += codePointWidthAt(b, j);
    }
    return i >= a.size() && j < b.size();
}

QString lowercased(QStringView text)
{
    return text.toString().toLower();
}

} // namespace pendril::TextRules
