/*
 * Turns a press, move and release on a task row into a drag. press records the row and the point;
 * move does nothing visible until the pointer has travelled the platform's start-drag distance,
 * then emits pickedUp and from then on recomputes the gap under the pointer on each move and each
 * auto-scroll tick. release reads the gap and then goes through cancel, which emits putDown only
 * for a row actually carried and resets all the state. The scroll timer ticks every 30 ms while a
 * row is carried and stops itself once the drag or the scroll area is gone.
 */
#include "TaskDragGesture.h"

#include "TaskDrag.h"
#include "TaskRow.h"
#include "TaskRowPlaces.h"
#include "ui/look/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace pendril {

TaskDragGesture::TaskDragGesture(QWidget& rows, const TaskRowPlaces& places)
    : m_rows(rows)
    , m_places(places)
{
    m_autoScroll.setInterval(30);
    connect(&m_autoScroll, &QTimer::timeout, this, &TaskDragGesture::scrollNearEdges);
}

void TaskDragGesture::setScrollArea(QScrollArea* area)
{
    m_scrollArea = area;
}

void TaskDragGesture::press(TaskRow& row, QPoint position)
{
    m_pressed = &row;
    m_pressPosition = position;
}

bool TaskDragGesture::move(const QMouseEvent& event)
{
    if (m_pressed == nullptr || !(event.buttons() & Qt::LeftButton)) {
        return false;
    }
    const QPoint position = event.position().toPoint();
    if (!m_dragging) {
        // Short moves still return true, so the caller takes them as the gesture's even before the
        // row is picked up.
        if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
            return true;
        }
        m_dragging = true;
        m_pressed->finishRenaming();
        emit pickedUp(m_pressed);
        m_rows.setCursor(Qt::ClosedHandCursor);
    }
    // The global position is kept so that scroll ticks can map it again after the rows have moved
    // under a still pointer.
    m_global = event.globalPosition().toPoint();
    follow();
    if (!m_autoScroll.isActive()) {
        m_autoScroll.start();
    }
    return true;
}

void TaskDragGesture::follow()
{
    // Mapped into the rows' coordinates each time, since scrolling shifts the rows widget while
    // the pointer stays put.
    m_gap = TaskDrag::gapAt(m_places.edges(), m_rows.mapFromGlobal(m_global).y());
    m_rows.update();
}

void TaskDragGesture::scrollNearEdges()
{
    if (!m_dragging || !m_scrollArea) {
        m_autoScroll.stop();
        return;
    }
    // Held near the top or bottom edge of the visible rows, the list keeps scrolling.
    const QWidget* viewport = m_scrollArea->viewport();
    const int y = viewport->mapFromGlobal(m_global).y();
    constexpr int edge = 20;
    constexpr int step = 6;
    int delta = 0;
    // With a viewport 300 pixels tall, y below 20 scrolls up and y above 280 scrolls down, 6
    // pixels per 30 ms tick, about 200 pixels a second.
    if (y < edge) {
        delta = -step;
    } else if (y > viewport->height() - edge) {
        delta = step;
    }
    if (delta != 0) {
        QScrollBar* bar = m_scrollArea->verticalScrollBar();
        bar->setValue(bar->value() + delta);
        // After a scroll different rows lie under the pointer, so the gap has to be found again.
        follow();
    }
}

std::optional<qsizetype> TaskDragGesture::release()
{
    // The gap is read before cancel clears m_dragging; read afterwards it would always be empty.
    const std::optional<qsizetype> dropped = gap();
    cancel();
    return dropped;
}

void TaskDragGesture::cancel()
{
    // A press that never passed the drag distance emits no putDown, matching the pickedUp it never
    // sent.
    if (m_dragging && m_pressed != nullptr) {
        emit putDown(m_pressed);
    }
    m_pressed = nullptr;
    m_dragging = false;
    m_autoScroll.stop();
    m_rows.unsetCursor();
    m_rows.update();
}

std::optional<qsizetype> TaskDragGesture::gap() const
{
    return m_dragging ? std::optional(m_gap) : std::nullopt;
}

void TaskDragGesture::paint(QPainter& painter, qreal left, qreal right) const
{
    if (!m_dragging) {
        return;
    }
    // The drop line sits in the middle of the gap between two rows' insets.
    qreal y = m_places.top(std::clamp<qsizetype>(m_gap, 0, m_places.count()));
    y = std::clamp<qreal>(y, 4, std::max<qreal>(4, m_rows.height() - 4));
    const QColor colour = Theme::color(Theme::Role::primary, Theme::scheme(), 0.55);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(left + 6, y), QPointF(right, y));
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(left + 3, y), 3, 3);
}

} // namespace pendril
