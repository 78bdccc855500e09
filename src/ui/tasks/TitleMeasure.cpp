/*
 * Estimates a title's one-line width by adding up the advance of each character in a font,
 * measuring each code point only once. Code points below 0x800 are cached in a flat table, the
 * rest in a hash. width walks the UTF-16 units, joins surrogate pairs, counts breaks and tabs as
 * spaces, and stops once the total passes widest.
 */
#include "TitleMeasure.h"

#include <QChar>
#include <QString>

#include <algorithm>

namespace pendril {

namespace {

bool showsAsSpace(char32_t codePoint)
{
    return codePoint == u'\n' || codePoint == u'\r' || codePoint == u'\t' ||
           codePoint == QChar::LineSeparator || codePoint == QChar::ParagraphSeparator;
}

} // namespace

TitleMeasure::TitleMeasure(const QFont& font)
    : m_metrics(font)
{
    // A negative entry means the advance has not been measured yet.
    m_low.fill(-1);
}

float TitleMeasure::advance(char32_t codePoint)
{
    if (showsAsSpace(codePoint)) {
        codePoint = u' ';
    }
    // Code points below 0x800 fit in one UTF-16 unit, so the char16_t conversion loses nothing.
    if (codePoint < m_low.size()) {
        float& known = m_low[codePoint];
        if (known < 0) {
            known = float(m_metrics.horizontalAdvance(QChar(char16_t(codePoint))));
        }
        return known;
    }
    const auto found = m_high.constFind(codePoint);
    if (found != m_high.constEnd()) {
        return *found;
    }
    const float measured = float(m_metrics.horizontalAdvance(QString::fromUcs4(&codePoint, 1)));
    m_high.insert(codePoint, measured);
    return measured;
}

float TitleMeasure::width(QStringView title)
{
    float total = 0;
    // The width up to the last character that is not blank.
    float inked = 0;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (total > widest) {
            // Wider than any row, whatever follows.
            return widest;
        }
        char32_t codePoint = title[i].unicode();
        // A lone surrogate is measured as its own unit.
        if (title[i].isHighSurrogate() && i + 1 < title.size() && title[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(title[i], title[i + 1]);
            ++i;
        }
        total += advance(codePoint);
        if (!QChar::isSpace(codePoint) && !showsAsSpace(codePoint)) {
            // Trailing blanks add nothing: "ab  " measures the same as "ab".
            inked = total;
        }
    }
    return std::min(inked, widest);
}

} // namespace pendril
