/*
 * A card that stacks its rows in a vertical layout with no spacing between them. It paints its own
 * rounded fill, a hairline border and separators between rows. addRow reparents a row into the
 * layout. attachToPrevious sets a dynamic property on a row, and paintEvent reads it to leave out
 * the separator above that row. Separators are drawn at the top edge of each shown row, skipping
 * hidden rows and the first shown row.
 */
#include "FormCard.h"

#include "ui/look/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pendril {

namespace {

// The property name shared by attachToPrevious() and paintEvent(). It must match in both places.
const char* const attachedProperty = "pendrilFormAttached";

} // namespace

FormCard::FormCard(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(0);
}

void FormCard::addRow(QWidget* row)
{
    row->setParent(this);
    m_layout->addWidget(row);
}

void FormCard::attachToPrevious(QWidget* row)
{
    row->setProperty(attachedProperty, true);
}

void FormCard::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(path, Theme::color(Theme::Role::card, scheme));
    painter.setPen(QPen(Theme::color(Theme::Role::hairline, scheme), 1));
    painter.drawPath(path);

    // A hairline above every shown row but the first, inset like the rows' content.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Antialiasing is off so a 1 px line at a whole-pixel y stays crisp.
    painter.setPen(QPen(Theme::color(Theme::Role::primary, scheme, 0.08), 1));
    bool first = true;
    for (int index = 0; index < m_layout->count(); ++index) {
        const QWidget* row = m_layout->itemAt(index)->widget();
        // Hidden rows are skipped, and `first` stays true until a shown row is met. Example: with
        // rows A (hidden), B, C (attached) and D, the only line drawn is the one above D.
        if (row == nullptr || row->isHidden()) {
            continue;
        }
        if (!first && !row->property(attachedProperty).toBool()) {
            const int y = row->geometry().top();
            painter.drawLine(horizontalPadding, y, width() - horizontalPadding, y);
        }
        first = false;
    }
}

} // namespace pendril
