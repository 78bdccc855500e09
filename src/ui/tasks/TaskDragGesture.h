#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>

#include <optional>

class QMouseEvent;
class QPainter;
class QScrollArea;
class QWidget;

namespace pendril {

class TaskRow;
class TaskRowPlaces;

// Reordering the list by dragging a row: a press on a row that may move, a move past the drag
// distance picks it up, a line marks the gap under the pointer, the list scrolls while the
// pointer is held near its top or bottom edge, and the release tells the gap it was dropped in.
class TaskDragGesture : public QObject {
    Q_OBJECT

public:
    // How much a carried row fades.
    static constexpr qreal carriedOpacity = 0.45;

    // `rows` is the widget the rows stand in, at the places `places` tells.
    TaskDragGesture(QWidget& rows, const TaskRowPlaces& places);

    // The area the rows scroll in.
    void setScrollArea(QScrollArea* area);

    // The left button pressed on `row` at `position`, in the rows' coordinates.
    void press(TaskRow& row, QPoint position);
    // A move of the pointer; false when it is none of the gesture's (no row pressed, or the left
    // button not held).
    bool move(const QMouseEvent& event);
    // The left button released: ends the gesture, with the gap the row was dropped in if it was
    // carried.
    std::optional<qsizetype> release();
    // Ends the gesture, dropping nothing.
    void cancel();

    // The row pressed, carried or not yet.
    TaskRow* pressedRow() const { return m_pressed; }
    bool isDragging() const { return m_dragging; }
    bool carries(const TaskRow* row) const { return m_dragging && row == m_pressed; }
    // The gap the drop line marks while a row is carried.
    std::optional<qsizetype> gap() const;

    // Draws the drop line between `left` and `right` while a row is carried.
    void paint(QPainter& painter, qreal left, qreal right) const;

signals:
    // The pressed row is carried from now on.
    void pickedUp(TaskRow* row);
    // The carried row is let go.
    void putDown(TaskRow* row);

private:
    void follow();
    void scrollNearEdges();

    QWidget& m_rows;
    const TaskRowPlaces& m_places;
    QPointer<QScrollArea> m_scrollArea;
    TaskRow* m_pressed = nullptr;
    QPoint m_pressPosition;
    bool m_dragging = false;
    qsizetype m_gap = 0;
    QPoint m_global;
    QTimer m_autoScroll;
};

} // namespace pendril
