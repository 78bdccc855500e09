/*
 * Draws and drives one checkable sidebar row. The same rounded rectangle serves as hit area, fill
 * and focus-ring shape. Hover state is tracked by enter and leave events and mixed with the
 * checked state to choose the fill opacity. The checked state also picks the ink colour and title
 * weight. Screen readers are told the row is a page tab that is selected, not checked.
 */
#include "SidebarRow.h"

#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace pendril {

namespace {

// sizeHint adds these: 2 × 10 + 18 + 10 = 48 points before the title.
constexpr int padding = 10;
constexpr int symbolColumn = 18;
constexpr int spacing = 10;
constexpr qreal radius = 8;

// Rebuilt on each call from the current rect, so the fill and hit area follow resizes.
QPainterPath shape(const QRect& rect)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect), radius, radius);
    return path;
}

} // namespace

SidebarRow::SidebarRow(Pane pane, QWidget* parent)
    : QAbstractButton(parent)
    , m_pane(pane)
{
    // Checkable so the sidebar's exclusive button group keeps one row checked.
    setCheckable(true);
    setText(title(pane));
    setAccessibleName(title(pane));
    setFont(Fonts::system(13, QFont::Medium));
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The sidebar decides which row Tab reaches (the selected one).
    setFocusPolicy(Qt::ClickFocus);
    // The ring uses the row's whole rect and the same 8-point radius as the fill.
    FocusRing::attach(this, [](const QWidget& control) {
        return FocusRing::Shape{QRectF(control.rect()), radius};
    });
    setAttribute(Qt::WA_Hover);
    // A tab of the window's pages to screen readers, selected while its pane shows: its check
    // mark is only how the sidebar keeps one row chosen.
    AccessibleTraits::attach(
        *this, {.role = QAccessible::PageTab, .state = [this](QAccessible::State& state) {
                    // Reported as selected rather than checked, because the check state only keeps
                    // one row chosen.
                    state.checkable = false;
                    state.checked = false;
                    state.selectable = true;
                    state.selected = isChecked();
                }});
}

qreal SidebarRow::fillOpacity(bool selected, bool hovering)
{
    if (selected) {
        return 0.09;
    }
    return hovering ? 0.045 : 0.0;
}

QSize SidebarRow::sizeHint() const
{
    // Measured in the selected weight, so selecting a row never needs more width than the hint
    // gives.
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    return {2 * padding + symbolColumn + spacing + QFontMetrics(bold).horizontalAdvance(text()),
            rowHeight};
}

void SidebarRow::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarRow::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Clicks in the corners outside the rounded rectangle do not press the row.
bool SidebarRow::hitButton(const QPoint& position) const
{
    return shape(rect()).contains(position);
}

void SidebarRow::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    const bool selected = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With no selection and no hover, the opacity is 0 and no fill is painted.
    if (const qreal opacity = fillOpacity(selected, m_hovering); opacity > 0) {
        painter.fillPath(shape(rect()), Theme::color(Theme::Role::primary, scheme, opacity));
    }
    const QColor ink =
        Theme::color(selected ? Theme::Role::primary : Theme::Role::secondary, scheme);
    // The glyph is centred in the symbol column: a 14-point glyph would start at 10 + (18 − 14) /
    // 2 = 12.
    const int glyph = Symbols::glyphSize(13);
    Symbols::paint(
        painter,
        QRectF(padding + (symbolColumn - glyph) / 2.0, (height() - glyph) / 2.0, glyph, glyph),
        symbol(m_pane), Symbols::Weight::regular, ink);
    QFont titleFont = font();
    titleFont.setWeight(selected ? QFont::DemiBold : QFont::Medium);
    painter.setFont(titleFont);
    painter.setPen(ink);
    // The title starts at 38 and stops 10 points short of the right edge.
    const int x = padding + symbolColumn + spacing;
    painter.drawText(QRect(x, 0, width() - x - padding, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

} // namespace pendril
