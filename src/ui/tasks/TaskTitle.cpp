/*
 * Draws a task title as plain text on at most two wrapped lines, the second cut with an ellipsis,
 * and fades it toward the secondary colour while a strike grows across it as the task turns done.
 * setText keeps the full title for the accessible name and a shortened copy, with breaks and tabs
 * turned to spaces, for layout. visibleLines lays that copy out at a given width, and
 * heightForWidth, sizeHint and paintEvent all build on it. setDone drives a spring whose value
 * changes repaint the widget, animating only while it is visible.
 */
#include "TaskTitle.h"

#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"
#include "ui/look/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

// Pixel size of the title font, used by every title through titleFont.
constexpr int textPixelSize = 14;

// Line breaks and tabs inside a title (possible from an import) show as spaces, so the two
// lines are the wrapped title and nothing else.
QString displayed(const QString& title)
{
    // Works on a copy, replacing each such UTF-16 unit in place, so the length and all other
    // characters are unchanged.
    QString result = title;
    for (QChar& c : result) {
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = u' ';
        }
    }
    return result;
}

} // namespace

QFont TaskTitle::titleFont()
{
    return Fonts::system(textPixelSize);
}

int TaskTitle::heightForLines(int lines)
{
    // Clamped to at least one line, so zero or negative counts still reserve one line; a line
    // spacing of 16.8 gives ceil(33.6) = 34 for two lines.
    return int(std::ceil(QFontMetricsF(titleFont()).lineSpacing() * qreal(std::max(1, lines))));
}

TaskTitle::TaskTitle(QWidget* parent)
    : QWidget(parent)
    , m_doneProgress(Spring(0.5, 0.85), 0.0)
{
    setFont(titleFont());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Height-for-width lets a layout give the title a second line when its width makes it wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The overload picks update() with no arguments, so each step of the spring repaints the whole
    // title.
    connect(&m_doneProgress, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void TaskTitle::setText(const QString& text)
{
    // An unchanged title costs no new layout, geometry update or repaint.
    if (text == m_text) {
        return;
    }
    m_text = text;
    // The layout copy comes from shownPart, limited by shownLength, with breaks turned to spaces;
    // the accessible name below keeps the full text.
    m_shown = displayed(PlainText::shownPart(text, shownLength));
    setAccessibleName(text);
    // The height for a width may now be one line or two, so the layout must ask again.
    updateGeometry();
    update();
}

void TaskTitle::setDone(bool done)
{
    if (done == m_done) {
        return;
    }
    m_done = done;
    // A hidden title jumps straight to the end value, so it appears already settled when shown.
    if (isVisible()) {
        m_doneProgress.animateTo(done ? 1.0 : 0.0);
    } else {
        m_doneProgress.jumpTo(done ? 1.0 : 0.0);
    }
    update();
}

QStringList TaskTitle::visibleLines(int width) const
{
    const QString& text = m_shown;
    if (text.isEmpty() || width <= 0) {
        return {};
    }
    QTextLayout layout(text, font());
    QTextOption option;
    // Breaks at spaces, and inside a word only when that word alone is wider than the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    // Stops after maxLines lines, or earlier when the layout runs out of text.
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        line.setLineWidth(width);
        // On the last allowed line, if text remains past its end, the whole rest is elided into
        // the width; a second line spanning units 12 to 25 of a 40-unit title has units 12 to 39
        // cut to end in an ellipsis.
        if (lines.size() == maxLines - 1 && line.textStart() + line.textLength() < text.size()) {
            // The last line shows the rest of the title, cut at the end.
            const QFontMetricsF metrics(font());
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

int TaskTitle::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    // An empty title or a zero width still counts as one line, matching heightForLines(1).
    const qsizetype lines = std::max<qsizetype>(1, visibleLines(width).size());
    return int(std::ceil(metrics.lineSpacing() * qreal(lines)));
}

QSize TaskTitle::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int natural = int(std::ceil(metrics.horizontalAdvance(m_shown)));
    // Width is the one-line width capped at 240, and the height is computed for that uncapped
    // width, at least 1.
    return {std::min(natural, 240), heightForWidth(std::max(natural, 1))};
}

QSize TaskTitle::minimumSizeHint() const
{
    return {24, QFontMetrics(font()).height()};
}

void TaskTitle::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    const qreal progress = m_doneProgress.value();
    // Clamped so a spring value outside 0 to 1 neither over-mixes the colour nor runs the strike
    // past the text.
    const qreal t = std::clamp(progress, 0.0, 1.0);
    const QColor colour = Theme::mix(Theme::color(Theme::Role::primary, scheme),
                                     Theme::color(Theme::Role::secondary, scheme), t);
    const QFontMetricsF metrics(font());
    const QStringList lines = visibleLines(width());
    const qreal lineHeight = metrics.lineSpacing();
    // Centres the block of lines; two lines of 17 pixels in a 40-pixel-tall title start at 3.
    const qreal top = (height() - lineHeight * qreal(lines.size())) / 2;

    // Text and strike are drawn opaque on a layer that is then laid down at the colour's
    // opacity, so where the strike crosses a letter the ink does not double up.
    QColor solid = colour;
    solid.setAlphaF(1.0f);
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels so text stays sharp on high-density screens.
    QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        for (qsizetype index = 0; index < lines.size(); ++index) {
            const qreal baseline = top + lineHeight * qreal(index) + metrics.ascent();
            const QString& line = lines[index];
            // drawText(point, text) takes the text as it is: no markup, no mnemonics.
            painter.setPen(solid);
            painter.drawText(QPointF(0, baseline), line);
            if (t > 0) {
                // The strike runs across the line from the left as the task turns done.
                const qreal length = metrics.horizontalAdvance(line.trimmed()) * t;
                // Rounded and offset by half a pixel so the one-pixel line falls on a single pixel
                // row instead of blurring across two.
                const qreal y = std::round(baseline - metrics.xHeight() / 2) + 0.5;
                painter.setPen(QPen(solid, 1));
                painter.drawLine(QPointF(0, y), QPointF(length, y));
            }
        }
    }
    QPainter painter(this);
    // The colour's alpha is applied once, to the whole layer.
    painter.setOpacity(colour.alphaF());
    painter.drawImage(QPointF(0, 0), layer);
}

void TaskTitle::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit doubleClicked();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void TaskTitle::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // A new font changes line spacing and wrapping, so sizes are asked for again.
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

} // namespace pendril
