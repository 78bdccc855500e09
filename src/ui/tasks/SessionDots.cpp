/*
 * Paints a row of session dots and reports its size to the layout. setValues stores the counts,
 * refreshes the tooltip and asks for new geometry only when the number of dots, capped at maxDots,
 * changes. paintEvent draws shownDots(), the smaller of the total and what the present width
 * holds, so a narrow row drops dots from the right instead of spilling over its edge.
 */
#include "SessionDots.h"

#include "ui/look/Theme.h"

#include <QPainter>

#include <algorithm>

namespace pendril {

namespace {

// n dots take n diameters and n - 1 gaps: 4 dots are 4 × 5 + 3 × 3 = 29 pixels.
int rowWidth(qint64 dots)
{
    return dots <= 0 ? 0 : int(dots) * SessionDots::diameter + int(dots - 1) * SessionDots::spacing;
}

} // namespace

QString SessionDots::tooltipFor(qint64 done, qint64 total)
{
    return QString::number(done) + QStringLiteral(" of ") + QString::number(total) +
           (total == 1 ? QStringLiteral(" session") : QStringLiteral(" sessions"));
}

qint64 SessionDots::dotsFitting(int width)
{
    if (width < diameter) {
        return 0;
    }
    // The inverse of rowWidth: width 29 gives (29 + 3) / 8 = 4 dots, and width 28 gives 31 / 8 =
    // 3.
    return std::min<qint64>(maxDots, (width + spacing) / (diameter + spacing));
}

int SessionDots::preferredWidth(qint64 total)
{
    // The clamp turns a negative total into no dots and keeps a huge imported estimate from
    // overflowing int.
    return rowWidth(std::clamp<qint64>(total, 0, maxDots));
}

qreal SessionDots::dotOpacity(qint64 index, qint64 done)
{
    return index < done ? 0.8 : 0.18;
}

SessionDots::SessionDots(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(tooltipFor(0, 0));
}

void SessionDots::setValues(qint64 done, qint64 total)
{
    // Negative totals become 0 before the comparison, so -3 after 0 counts as no change.
    total = std::max<qint64>(0, total);
    if (done == m_done && total == m_total) {
        return;
    }
    // A total going from 20 to 30 still shows 16 dots, so no relayout is asked for; the repaint
    // and tooltip still happen.
    const bool resized = std::min(total, maxDots) != std::min(m_total, maxDots);
    m_done = done;
    m_total = total;
    setToolTip(tooltipFor(done, total));
    if (resized) {
        updateGeometry();
    }
    update();
}

qint64 SessionDots::shownDots() const
{
    return std::min(m_total, dotsFitting(width()));
}

QSize SessionDots::sizeHint() const
{
    return {preferredWidth(m_total), diameter};
}

QSize SessionDots::minimumSizeHint() const
{
    // Squeezed, the row keeps at least its first dot.
    return {rowWidth(std::min<qint64>(m_total, 1)), diameter};
}

void SessionDots::paintEvent(QPaintEvent* /*event*/)
{
    const qint64 dots = shownDots();
    if (dots == 0) {
        return;
    }
    const QColor primary = Theme::color(Theme::Role::primary, Theme::scheme());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Centres the dots vertically when the layout gives the row more height than one diameter.
    const qreal top = (height() - diameter) / 2.0;
    for (qint64 index = 0; index < dots; ++index) {
        QColor colour = primary;
        // The dot's opacity multiplies the primary colour's own alpha instead of replacing it.
        colour.setAlphaF(float(colour.alphaF() * dotOpacity(index, m_done)));
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(qreal(index) * (diameter + spacing), top, diameter, diameter));
    }
}

} // namespace pendril
