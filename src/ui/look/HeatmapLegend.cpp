/*
 * Paints a fixed-size legend: the word before, one rounded square per heat level in the primary
 * colour at that level's opacity from HeatmapView, and the word after, all in a 9 px font.
 * sizeHint and paintEvent walk the same sequence of word, squares and word, so the widget is as
 * wide as what it draws.
 */
#include "ui/look/HeatmapLegend.h"

#include "ui/look/Fonts.h"
#include "ui/look/HeatmapView.h"
#include "ui/look/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace pendril {

namespace {

const QString less = QStringLiteral("Less");
const QString more = QStringLiteral("More");

} // namespace

HeatmapLegend::HeatmapLegend(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(Fonts::system(9));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HeatmapLegend::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // With five squares, the squares and gaps add 5 × 10 + 6 × 3 = 68 px to the two words: one gap
    // after the first word and one after each square.
    const double width = metrics.horizontalAdvance(less) + metrics.horizontalAdvance(more) +
                         5 * square + 6 * spacing;
    return {int(std::ceil(width)), int(std::ceil(std::max(metrics.height(), square)))};
}

void HeatmapLegend::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme();
    const QFontMetricsF metrics(font());
    painter.setPen(Theme::color(Theme::Role::secondary, scheme));
    double x = 0;
    const double lessWidth = metrics.horizontalAdvance(less);
    painter.drawText(QRectF(x, 0, lessWidth, height()), Qt::AlignVCenter | Qt::TextDontClip, less);
    x += lessWidth + spacing;
    painter.setPen(Qt::NoPen);
    // The squares are centred vertically: in a 12 px tall widget their top is 1.
    const double top = (height() - square) / 2;
    for (const double opacity : HeatmapView::levelOpacity) {
        painter.setBrush(Theme::color(Theme::Role::primary, scheme, opacity));
        painter.drawRoundedRect(QRectF(x, top, square, square), 3, 3);
        x += square + spacing;
    }
    painter.setPen(Theme::color(Theme::Role::secondary, scheme));
    painter.drawText(QRectF(x, 0, metrics.horizontalAdvance(more), height()),
                     Qt::AlignVCenter | Qt::TextDontClip, more);
}

} // namespace pendril
