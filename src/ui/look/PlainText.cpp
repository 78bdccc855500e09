#include "PlainText.h"

#include "core/text/TextRules.h"

#include <QLabel>
#include <QTextBoundaryFinder>

namespace pendril::PlainText {

namespace {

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

QString forCaption(const QString& text)
{
    const QString kept = TextRules::caption(text);
    QString result;
    result.reserve(kept.size() + kept.size() / unbrokenRun);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, kept);
    qsizetype start = 0;
    qsizetype run = 0;
    for (qsizetype end = characters.toNextBoundary(); end != -1;
         end = characters.toNextBoundary()) {
        const QStringView character = QStringView(kept).sliced(start, end - start);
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
    label.setTextFormat(Qt::PlainText);
    label.setText(text);
}

} // namespace pendril::PlainText
