#include "ui/timer/TimeText.h"

#include "core/time/TimeFormat.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pendril {

TimeText::TimeText(QWidget* parent)
    : QWidget(parent)
    , m_text(TimeFormat::clock(0))
    , m_roll(Spring(0.5, 0.85), 1)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Named when asked, so the clock's tick sends nothing by itself: whoever shows it tells of a
    // change.
    AccessibleTraits::attach(
        *this, {.role = QAccessible::StaticText, .name = [this] { return spokenText(); }});
    // The clock rolls every second for as long as the popover shows a running phase: thirty
    // frames a second carry a digit's short travel.
    m_roll.setFrameInterval(rollFrameMs);
    connect(&m_roll, &SpringAnimation::valueChanged, this, &TimeText::paintRollFrame);
}

QFont TimeText::font(int size)
{
    QFont font = Fonts::system(size, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.02 * size);
    return font;
}

QVector<double> TimeText::cellWidths(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    double digit = 0;
    for (char c = '0'; c <= '9'; ++c) {
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    }
    const double spacing = font.letterSpacing();
    QVector<double> widths;
    widths.reserve(text.size());
    for (const QChar c : text) {
        widths.append((c.isDigit() ? digit : metrics.horizontalAdvance(c)) + spacing);
    }
    return widths;
}

QSizeF TimeText::textSize(const QString& text, int size)
{
    const QFont clockFont = font(size);
    const auto widths = cellWidths(text, clockFont);
    return {std::accumulate(widths.cbegin(), widths.cend(), 0.0),
            QFontMetricsF(clockFont).height()};
}

QRectF TimeText::lineRect(const QFont& font, const QRectF& area)
{
    const QFontMetricsF metrics(font);
    double top = 0;
    double bottom = 0;
    for (char c = '0'; c <= '9'; ++c) {
        const QRectF ink = metrics.tightBoundingRect(QString(QLatin1Char(c)));
        top = std::min(top, ink.top());
        bottom = std::max(bottom, ink.bottom());
    }
    // A pixel either side for the antialiased edges.
    constexpr double edge = 1;
    const double baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
    return QRectF(area.left(), baseline + top - edge, area.width(), bottom - top + 2 * edge);
}

QRectF TimeText::lineRect() const
{
    if (m_lineSize != m_size || m_lineArea != size()) {
        m_line = lineRect(clockFont(), rect());
        m_lineSize = m_size;
        m_lineArea = size();
    }
    return m_line;
}

void TimeText::setRemaining(double seconds)
{
    m_remaining = seconds;
    const QString text = TimeFormat::clock(seconds);
    if (text == m_text) {
        return;
    }
    const bool resized = text.size() != m_text.size();
    // Several changes between two frames (a phase ending passes through the old phase's full
    // length) roll from the text last shown straight to the newest.
    if (m_shown) {
        m_previous = m_text;
    }
    m_text = text;
    m_shown = false;
    const QRect inFlight = isRolling() ? m_rollArea : QRect();
    if (m_reduceMotion || !isVisible() || !m_drawnSinceShown || m_previous == m_text) {
        m_roll.jumpTo(1);
    } else {
        // The digits travel a line: the roll lands once what is left of it is under half a
        // device pixel.
        const double travel = std::max(1.0, lineRect().height() * devicePixelRatioF());
        m_roll.setTolerance(0.5 / travel);
        m_roll.jumpTo(0);
        m_roll.animateTo(1);
    }
    m_rollArea = inFlight.united(changedCells());
    if (resized) {
        updateGeometry();
        update();
    } else {
        update(m_rollArea);
    }
}

void TimeText::setPointSize(int size)
{
    if (size == m_size) {
        return;
    }
    m_size = size;
    updateGeometry();
    update();
}

void TimeText::changeEvent(QEvent* event)
{
    // The desktop's font changed: measure anew.
    if (event->type() == QEvent::FontChange) {
        m_fontSize = 0;
        m_lineSize = 0;
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

const QFont& TimeText::clockFont() const
{
    if (m_fontSize != m_size) {
        m_font = font(m_size);
        m_fontSize = m_size;
        m_cells[0] = {};
        m_cells[1] = {};
        m_glyphs.clear();
    }
    return m_font;
}

const QStaticText& TimeText::glyphText(QChar c) const
{
    const QFont& current = clockFont();
    auto glyph = m_glyphs.find(c);
    if (glyph == m_glyphs.end()) {
        QStaticText text{QString(c)};
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), current);
        glyph = m_glyphs.insert(c, text);
    }
    return *glyph;
}

const QVector<double>& TimeText::cells(const QString& text) const
{
    const QFont& current = clockFont();
    for (const Cells& kept : m_cells) {
        if (kept.text == text && !kept.widths.isEmpty()) {
            return kept.widths;
        }
    }
    Cells& slot = m_cells[m_nextCells];
    m_nextCells = 1 - m_nextCells;
    slot = {text, cellWidths(text, current)};
    return slot.widths;
}

QRect TimeText::changedCells() const
{
    if (m_previous.size() != m_text.size()) {
        return rect();
    }
    const QVector<double>& widths = cells(m_text);
    const double total = std::accumulate(widths.cbegin(), widths.cend(), 0.0);
    double x = (width() - total) / 2;
    double left = 0;
    double right = 0;
    bool any = false;
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        if (m_previous.at(i) != m_text.at(i)) {
            right = x + widths[i];
            if (!any) {
                left = x;
                any = true;
            }
        }
        x += widths[i];
    }
    if (!any) {
        return {};
    }
    // A glyph's ink may reach a little past its cell.
    const double overhang = 0.1 * m_size + 1;
    const QRectF line = lineRect();
    return QRectF(left - overhang, line.top(), right - left + 2 * overhang, line.height())
        .toAlignedRect()
        .intersected(rect());
}

void TimeText::paintRollFrame()
{
    // Only the digits that change move: the rest of the clock, and what lies under it, stays.
    update(m_rollArea);
    emit rollFrame();
}

QSize TimeText::sizeHint() const
{
    const QSizeF size = textSize(m_text, m_size);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void TimeText::showEvent(QShowEvent* event)
{
    m_drawnSinceShown = false;
    QWidget::showEvent(event);
}

void TimeText::paintEvent(QPaintEvent* event)
{
    m_shown = true;
    m_drawnSinceShown = true;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(clockFont());
    const double t = std::clamp(m_roll.value(), 0.0, 1.2);
    if (t >= 1 || m_previous.size() != m_text.size()) {
        // Settled, or a change of length (an hour passing): no digit lines up with another.
        paintText(painter, m_text, 0, 1, {}, false, event->rect());
        return;
    }
    paintText(painter, m_text, 0, 1, m_previous, false, event->rect());
    // Counting down, the new digit drops in from above the line and the old one falls out
    // below it, each a full line's travel, never beyond it.
    const QRectF line = lineRect();
    const double travel = line.height();
    painter.save();
    painter.setClipRect(line);
    paintText(painter, m_previous, travel * t, 1 - t, m_text, true, event->rect());
    paintText(painter, m_text, -travel * (1 - t), t, m_previous, true, event->rect());
    painter.restore();
}

void TimeText::paintText(QPainter& painter, const QString& text, double shift, double opacity,
                         const QString& other, bool changedOnly, const QRect& exposed)
{
    const QFont& clockFont = this->clockFont();
    const QVector<double>& widths = cells(text);
    const double total = std::accumulate(widths.cbegin(), widths.cend(), 0.0);
    const QFontMetricsF metrics(clockFont);
    double x = (width() - total) / 2;
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    // The fading digits take their opacity in the ink: text drawn at a painter's opacity goes
    // through Qt's general blending, which hands every frame of a roll to its painting threads.
    QColor ink = Theme::color(Theme::Role::primary, Theme::scheme());
    ink.setAlphaF(ink.alphaF() * std::clamp(opacity, 0.0, 1.0));
    painter.save();
    painter.setPen(ink);
    const double overhang = 0.1 * m_size + 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool changed = other.isEmpty() || other.at(i) != text.at(i);
        // The unchanged characters are drawn once, by the settled pass; a frame of the roll
        // draws only the cells it repaints.
        const bool draw = changedOnly ? changed : !changed || other.isEmpty();
        const bool reached =
            exposed.isEmpty() ||
            QRectF(x - overhang, 0, widths[i] + 2 * overhang, height()).intersects(exposed);
        if (draw && reached) {
            const QStaticText& glyph = glyphText(text.at(i));
            const double advance = metrics.horizontalAdvance(text.at(i));
            painter.drawStaticText(
                QPointF(x + (widths[i] - clockFont.letterSpacing() - advance) / 2,
                        baseline + shift - metrics.ascent()),
                glyph);
        }
        x += widths[i];
    }
    painter.restore();
}

} // namespace pendril
