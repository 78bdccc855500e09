/*
 * Prepares outside text for display so it is never read as a mnemonic, markup or line break. The
 * functions are independent of one another: forControl and oneLine share the breaksLine test,
 * while shownPart and forCaption rely on TextRules to find character boundaries and the caption
 * itself.
 */
#include "PlainText.h"

#include "core/text/TextRules.h"

#include <QLabel>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace pendril::PlainText {

namespace {

// Tab and the line and paragraph breaks; a plain space and other blanks are not counted and pass
// through unchanged.
bool breaksLine(QChar c)
{
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

} // namespace

QString forControl(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&') {
            result += QStringLiteral("&&");
        } else if (breaksLine(c)) {
            result += u' ';
        } else {
            result += c;
        }
    }
    return result;
}

QString oneLine(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (breaksLine(c)) {
            c = u' ';
        }
    }
    return result;
}

QString shownPart(const QString& text, qsizetype maxLength)
{
    if (text.size() <= maxLength) {
        return text;
    }
    // The characters begun within the first maxLength units, the last one kept whole: it may
    // reach a little past them (a surrogate pair, a cluster of combining marks).
    constexpr qsizetype straddle = 64;
    // Only the first maxLength + 64 units are examined, so the cost does not grow with the text.
    // With maxLength 100 and a text of a million units, the window is 164 units: the characters
    // begun in its first 100 units are counted, and that many are taken whole from the window.
    const QStringView window = QStringView(text).left(maxLength + straddle);
    const QString kept = TextRules::leftCharacters(
        window, TextRules::characterCount(window.left(std::max<qsizetype>(maxLength, 1))));
    // The kept characters can reach the end of a text only slightly longer than maxLength; the
    // text then comes back whole, without "…".
    return kept.size() >= text.size() ? text : kept + QChar(0x2026);
}

QString forCaption(const QString& text)
{
    const QString kept = TextRules::caption(text);
    QString result;
    // At most one U+200B is added per unbrokenRun characters.
    result.reserve(kept.size() + kept.size() / unbrokenRun);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, kept);
    qsizetype start = 0;
    qsizetype run = 0;
    for (qsizetype end = characters.toNextBoundary(); end != -1;
         end = characters.toNextBoundary()) {
        const QStringView character = QStringView(kept).sliced(start, end - start);
        // run counts the characters since the last blank. With unbrunRun 24, the 25th character
        // without a blank gets a zero-width space before it and counts as 1, so a break
        // opportunity appears at least every 24 characters.
        run = character.front().isSpace() ? 0 : run + 1;
        if (run > unbrokenRun) {
            result += QChar(0x200B);
            run = 1;
        }
        result += character;
        start = end;
    }
    return result;
}

QString forRichText(const QString& text)
{
    return text.toHtmlEscaped();
}

void setLabel(QLabel& label, const QString& text)
{
    // The plain format is set before the text, so the default Qt::AutoText never treats the text
    // as rich text.
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
}

} // namespace pendril::PlainText
