#pragma once

#include <QString>

class QLabel;

namespace pendril {

// Outside text (task, event, app, site, shortcut and file names, error texts) shown as it is:
// never read as markup or as a mnemonic, never breaking a one-line control.
namespace PlainText {

// For menu, button and check-box texts: '&' doubled so it shows instead of marking a shortcut
// key, and tabs and line breaks shown as spaces. Display only: never store the result.
QString forControl(const QString& text);

// For text drawn on one line: tabs and line breaks shown as spaces. Display only.
QString oneLine(const QString& text);

// For text drawn within a few lines of a fixed width, such as a task's title: the part of it
// that they can show at most. Text up to `maxLength` UTF-16 units is returned whole; longer text
// is cut at a character boundary after about `maxLength` units and ends in "…". Looks only at
// what it keeps, so laying out a title of megabytes costs no more than a short one. Display only.
QString shownPart(const QString& text, qsizetype maxLength);

// For a caption (a wrapped label) showing outside text such as an error message: the caption
// of it (TextRules::caption: its first line, cut), with a zero-width break opportunity every
// `unbrokenRun` characters of a run without blanks, so that a long path or a runaway word wraps
// within the caption instead of widening the form. Display only.
inline constexpr qsizetype unbrokenRun = 24;
QString forCaption(const QString& text);

// For inside a rich-text tooltip or message: the text with its markup characters escaped.
QString forRichText(const QString& text);

// Sets a label to show `text` as plain text.
void setLabel(QLabel& label, const QString& text);

} // namespace PlainText
} // namespace pendril
