/*
 * A frameless popup that holds an optional heading and a SymbolGrid, placed under its anchor and
 * deleted when closed. A pick in the grid is forwarded as picked and then closes the popover.
 * closeEvent emits closed for every close, whether after a pick or not. The shown callers hold it
 * through a QPointer, which clears on deletion.
 */
#include "ui/timer/SymbolPopover.h"

#include "ui/look/FocusRing.h"
#include "ui/look/Theme.h"
#include "ui/look/ThemeForeground.h"
#include "ui/timer/SymbolGrid.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace pendril {

SymbolPopover::SymbolPopover(const QString& heading, const QString& spokenName,
                             const QString& selection, QWidget* anchor)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint)
    , m_anchor(anchor)
    , m_grid(new SymbolGrid(this))
{
    // Deleted on close, so the callers' QPointer clears and their next click can open a fresh
    // popover.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    if (!heading.isEmpty()) {
        auto* label = new QLabel(heading, this);
        sectionLabel(*label);
        layout->addWidget(label);
    }
    layout->addWidget(m_grid);
    // With a fixed size, the popover always takes its layout's size, so adjustSize in popUp gives
    // its final size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_grid->setSelection(selection);
    m_grid->setSpokenName(spokenName);
    connect(m_grid, &SymbolGrid::picked, this, [this](const QString& name) {
        // Emitted before close, because close deletes the popover.
        emit picked(name);
        close();
    });
}

void SymbolPopover::popUp()
{
    // Done first, so width() and size() below are the laid-out size.
    adjustSize();
    const QPoint below = m_anchor->mapToGlobal(QPoint(m_anchor->width() / 2, m_anchor->height()));
    // Centred under the anchor, 4 pixels below it. An anchor centred at x = 500 and a 222-wide
    // popover give a left edge of 389.
    QRect frame(QPoint(below.x() - width() / 2, below.y() + 4), size());
    if (const QScreen* screen = m_anchor->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the frame on the screen's available area. The std::max keeps the upper bound at
        // least the lower one, so a popover wider than the area sits at its left edge.
        frame.moveLeft(std::clamp(frame.left(), area.left(),
                                  std::max(area.left(), area.right() - frame.width())));
        frame.moveTop(std::clamp(frame.top(), area.top(),
                                 std::max(area.top(), area.bottom() - frame.height())));
    }
    move(frame.topLeft());
    // Opened from the keyboard (its anchor shows the ring), the keyboard carries on in the grid.
    const bool keyboard = FocusRing::isShown(m_anchor);
    show();
    // The focus reason carries over from the anchor, so the grid shows the keyboard's ring only
    // when the popover was opened from the keyboard.
    m_grid->focusSelection(keyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void SymbolPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const ColorScheme scheme = Theme::scheme();
    painter.fillRect(rect(), Theme::color(Theme::Role::surface, scheme));
    painter.setPen(Theme::color(Theme::Role::hairline, scheme));
    // Shrunk by one, so the 1-pixel outline lies inside the widget's last row and column.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SymbolPopover::closeEvent(QCloseEvent* event)
{
    // Sent on every close, including the one that follows a pick.
    emit closed();
    QWidget::closeEvent(event);
}

} // namespace pendril
