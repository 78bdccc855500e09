#include "ui/timer/TimeText.h"

#include "core/time/TimeFormat.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"

#include <QFontMetricsF>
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
    setAccessibleName(m_text + QStringLiteral(" remaining"));
    connect(&m_roll, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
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
        m_line = lineRect(font(m_size), rect());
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
    setAccessibleName(m_text + QStringLiteral(" remaining"));
    if (m_reduceMotion || !isVisible() || m_previous == m_text) {
        m_roll.jumpTo(1);
    } else {
        m_roll.jumpTo(0);
        m_roll.animateTo(1);
    }
    if (resized) {
        updateGeometry();
    }
    update();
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

QSize TimeText::sizeHint() const
{
    const QSizeF size = textSize(m_text, m_size);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void TimeText::paintEvent(QPaintEvent*)
{
    m_shown = true;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(m_size));
    const double t = std::clamp(m_roll.value(), 0.0, 1.2);
    if (t >= 1 || m_previous.size() != m_text.size()) {
        // Settled, or a change of length (an hour passing): no digit lines up with another.
        paintText(painter, m_text, 0, 1, {}, false);
        return;
    }
    paintText(painter, m_text, 0, 1, m_previous, false);
    // Counting down, the new digit drops in from above the line and the old one falls out
    // below it, each a full line's travel, never beyond it.
    const QRectF line = lineRect();
    const double travel = line.height();
    painter.save();
    painter.setClipRect(line);
    paintText(painter, m_previous, travel * t, 1 - t, m_text, true);
    paintText(painter, m_text, -travel * (1 - t), t, m_previous, true);
    painter.restore();
}

void TimeText::paintText(QPainter& painter, const QString& text, double shift, double opacity,
                         const QString& other, bool changedOnly)
{
    const QFont& clockFont = painter.font();
    const auto widths = cellWidths(text, clockFont);
    const double total = std::accumulate(widths.cbegin(), widths.cend(), 0.0);
    const QFontMetricsF metrics(clockFont);
    double x = (width() - total) / 2;
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    QColor ink = Theme::color(Theme::Role::primary, Theme::scheme());
    painter.save();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool changed = other.isEmpty() || other.at(i) != text.at(i);
        // The unchanged characters are drawn once, by the settled pass.
        const bool draw = changedOnly ? changed : !changed || other.isEmpty();
        if (draw) {
            painter.setOpacity(opacity);
            painter.setPen(ink);
            const double glyph = metrics.horizontalAdvance(text.at(i));
            painter.drawText(
                QPointF(x + (widths[i] - clockFont.letterSpacing() - glyph) / 2, baseline + shift),
                QString(text.at(i)));
        }
        x += widths[i];
    }
    painter.restore();
}

} // namespace pendril
