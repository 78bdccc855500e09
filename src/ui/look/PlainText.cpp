#include "PlainText.h"

#include <QLabel>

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
