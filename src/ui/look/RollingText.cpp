/*
 * Draws a short text one character per cell. When a text of the same length replaces it while the
 * widget is shown, the spring m_roll runs from 0 to 1 and drives the painting. setText decides
 * whether to roll, the spring's valueChanged repaints, and paintEvent draws each frame in passes.
 * Unchanged characters are drawn once; old changed ones move up and fade, and new ones rise from
 * below and fade in.
 */
#include "ui/look/RollingText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pendril {

RollingText::RollingText(QWidget* parent)
    : QWidget(parent)
    , m_roll(Spring(0.5, 0.85), 1)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_roll, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void RollingText::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_previous = m_text;
    m_text = text;
    setAccessibleName(text);
    // Characters are compared by position, so only a text of the same length can roll. Otherwise,
    // or while hidden, the text changes at once.
    if (isVisible() && m_previous.size() == m_text.size()) {
        m_roll.jumpTo(0);
        m_roll.animateTo(1);
    } else {
        m_roll.jumpTo(1);
    }
    updateGeometry();
    update();
}

void RollingText::setRole(Theme::Role role)
{
    if (role != m_role) {
        m_role = role;
        update();
    }
}

// Every digit takes the widest digit's advance, so going from "19" to "20" keeps the same width.
double RollingText::cellWidth(QChar c) const
{
    const QFontMetricsF metrics(font());
    if (!c.isDigit()) {
        return metrics.horizontalAdvance(c);
    }
    double digit = 0;
    for (char d = '0'; d <= '9'; ++d) {
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(d)));
    }
    return digit;
}

QSize RollingText::sizeHint() const
{
    double width = 0;
    for (const QChar c : m_text) {
        width += cellWidth(c);
    }
    return {int(std::ceil(width)), int(std::ceil(QFontMetricsF(font()).height()))};
}

void RollingText::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void RollingText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    // At 1 or above, as on an overshoot frame, only the new text is drawn; the lower bound keeps t
    // at or above 0.
    const double t = std::clamp(m_roll.value(), 0.0, 1.2);
    if (t >= 1 || m_previous.size() != m_text.size()) {
        paintText(painter, m_text, 0, 1, {}, false);
        return;
    }
    // With a height of 20, travel is 12. At t = 0.25 the old characters sit 3 px up at 0.75
    // opacity, and the new ones sit 9 px down at 0.25 opacity.
    const double travel = height() * 0.6;
    paintText(painter, m_text, 0, 1, m_previous, false);
    paintText(painter, m_previous, -travel * t, 1 - t, m_text, true);
    paintText(painter, m_text, travel * (1 - t), t, m_previous, true);
}

void RollingText::paintText(QPainter& painter, const QString& text, double shift, double opacity,
                            const QString& other, bool changedOnly) const
{
    const QFontMetricsF metrics(font());
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.save();
    painter.setClipRect(rect());
    painter.setPen(Theme::color(m_role, Theme::scheme()));
    double x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const double cell = cellWidth(c);
        // An empty other means there is nothing to compare with, so every character counts as
        // changed and the settled pass draws them all.
        const bool changed = other.isEmpty() || other.at(i) != c;
        // Unchanged characters are drawn once, by the settled pass.
        if (changedOnly ? changed : (!changed || other.isEmpty())) {
            painter.setOpacity(std::clamp(opacity, 0.0, 1.0));
            const double glyph = metrics.horizontalAdvance(c);
            // The glyph is centred within its cell.
            painter.drawText(QPointF(x + (cell - glyph) / 2, baseline + shift), QString(c));
        }
        x += cell;
    }
    painter.restore();
}

} // namespace pendril
