/*
 * Paints one app-usage row in fixed columns computed from its size: the icon, the elided name, a
 * rounded bar scaled by the state's fraction, the right-aligned time and an optional tag. State
 * changes go through setState, which rebuilds the accessible name and repaints only when the state
 * differs. The row height is the larger of the icon size and the callout font's line height, and
 * the geometry is announced again after a font change.
 */
#include "AppUsageRow.h"

#include "ui/look/AppIconView.h"
#include "ui/look/FigureStop.h"
#include "ui/look/Fonts.h"
#include "ui/look/PlainText.h"
#include "ui/look/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pendril {

AppUsageRow::AppUsageRow(AppIdentity& identity, const AppUsageRowState& state, QWidget* parent)
    : QWidget(parent)
    , m_identity(identity)
    , m_state(state)
{
    // Expanding sideways lets the bar take the spare width; vertically the row stays at rowHeight.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FigureStop::attach(*this);
    describe();
}

void AppUsageRow::setState(const AppUsageRowState& state)
{
    // An equal state skips the rebuild of the accessible name and the repaint.
    if (state == m_state) {
        return;
    }
    m_state = state;
    describe();
    update();
}

int AppUsageRow::rowHeight()
{
    // ceil keeps a fractional line height from being cut. For example, a 15.3 px line gives a 16
    // px row unless the icon is taller.
    const int text = int(std::ceil(QFontMetricsF(Fonts::callout()).height()));
    return std::max(AppUsageRowState::iconSize, text);
}

QSize AppUsageRow::sizeHint() const
{
    return {480, rowHeight()};
}

QSize AppUsageRow::minimumSizeHint() const
{
    using S = AppUsageRowState;
    // Icon, name, time and tag plus the four gaps between the five columns; the bar's minimum
    // width is added on top.
    const int fixed = S::iconSize + S::nameWidth + S::timeWidth + S::tagWidth + 4 * S::spacing;
    return {fixed + int(S::minimumBarWidth), rowHeight()};
}

AppUsageRow::Columns AppUsageRow::columns(const QSizeF& size)
{
    using S = AppUsageRowState;
    const qreal height = size.height();
    // Centres an item of itemHeight vertically in the row. It is used for the icon and the bar;
    // the text columns take the full height and rely on AlignVCenter.
    const auto centred = [height](qreal x, qreal width, qreal itemHeight) {
        return QRectF(x, (height - itemHeight) / 2, width, itemHeight);
    };
    Columns columns;
    qreal x = 0;
    columns.icon = centred(x, S::iconSize, S::iconSize);
    x += S::iconSize + S::spacing;
    columns.name = QRectF(x, 0, S::nameWidth, height);
    x += S::nameWidth + S::spacing;
    // The bar takes what the fixed columns leave.
    const qreal trailing = S::spacing + S::timeWidth + S::spacing + S::tagWidth;
    // Clamped at 0, so a row narrower than the fixed columns gets an empty bar rather than a
    // negative width. The time and tag still follow at their fixed offsets.
    const qreal barWidth = std::max<qreal>(0, size.width() - x - trailing);
    columns.bar = centred(x, barWidth, S::barHeight);
    x += barWidth + S::spacing;
    columns.time = QRectF(x, 0, S::timeWidth, height);
    x += S::timeWidth + S::spacing;
    columns.tag = QRectF(x, 0, S::tagWidth, height);
    return columns;
}

QString AppUsageRow::shownName() const
{
    const QFontMetricsF metrics(Fonts::callout());
    // Uses the same font and width as paintEvent, so this is exactly the text drawn.
    return metrics.elidedText(PlainText::oneLine(m_state.app.name), Qt::ElideRight,
                              AppUsageRowState::nameWidth);
}

void AppUsageRow::describe()
{
    // Reads as "name, time" or "name, time, tag". The name is flattened to one line but not
    // elided, so the full name is spoken.
    QString text = PlainText::oneLine(m_state.app.name) + QStringLiteral(", ") + m_state.time;
    if (!m_state.tag.isEmpty()) {
        text += QStringLiteral(", ") + m_state.tag;
    }
    setAccessibleName(text);
}

void AppUsageRow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        // A font change alters rowHeight, so the layout must ask for the size hint again.
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

void AppUsageRow::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    const Columns parts = columns(QSizeF(size()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    AppIconView::paint(painter, parts.icon, m_identity, m_state.app.bundleID, scheme);

    painter.setFont(Fonts::callout());
    painter.setPen(Theme::color(Theme::Role::primary, scheme));
    painter.drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter, shownName());
    painter.drawText(parts.time, Qt::AlignRight | Qt::AlignVCenter, m_state.time);

    // barWidth turns the fraction into pixels of the bar column; at 0 or less nothing is drawn.
    const qreal width = AppUsageRowState::barWidth(m_state.fraction, parts.bar.width());
    if (width > 0) {
        const QRectF bar(parts.bar.left(), parts.bar.top(), width, parts.bar.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_state.distracting ? Theme::color(Theme::Role::secondary, scheme, 0.45)
                                             : Theme::color(Theme::Role::primary, scheme, 0.85));
        // A radius of half the height gives the bar fully round ends.
        const qreal radius = bar.height() / 2;
        painter.drawRoundedRect(bar, radius, radius);
    }

    if (!m_state.tag.isEmpty()) {
        painter.setFont(Fonts::caption2());
        painter.setPen(Theme::color(Theme::Role::secondary, scheme));
        painter.drawText(parts.tag, Qt::AlignLeft | Qt::AlignVCenter, m_state.tag);
    }
}

} // namespace pendril
