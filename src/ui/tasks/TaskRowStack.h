#pragma once

#include "TaskDrag.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace pendril {

class AppModel;
class SpringAnimation;
class TaskRow;

// The rows of the task list, one TaskRow per task id, stacked top-down in the model's order. A
// row keeps its identity (and a rename in progress) while the list changes around it. Animated
// changes slide the rows to their new places and fade rows in and out with the list's spring;
// the others put everything in place at once.
//
// Open rows can be dragged: press, move past the drag distance, and a line shows the gap the
// drop goes to; releasing moves the task through the model. Done rows cannot be picked up.
class TaskRowStack : public QWidget {
    Q_OBJECT

public:
    // Room beside the rows, so they line up with the header and the add field.
    static constexpr int sideMargin = 10;

    TaskRowStack(AppModel& model, QWidget* parent = nullptr);
    ~TaskRowStack() override;

    // Brings the rows to the model's list.
    void sync(bool animated);

    // The rows shown for the model's tasks, in order (rows fading out are not among them).
    QList<TaskRow*> rows() const;
    TaskRow* row(const QUuid& id) const;
    // Rows still fading out after their task went.
    int leavingRows() const;

    void setReduceMotion(bool on);
    // Saves a rename in progress, as a click elsewhere would.
    void finishEditing();

    // Scrolled while a drag nears its edges.
    void setScrollArea(QScrollArea* area) { m_scrollArea = area; }
    // When the row holding the focus goes, the focus moves to the next row's tick circle, else
    // the previous one's, else to `addControl` (the list's add field): never out of the list.
    void setAddControl(QWidget* addControl) { m_addControl = addControl; }

    bool isDragging() const { return m_dragging; }
    // The gap the drop line marks while dragging.
    std::optional<qsizetype> dropGap() const;

    // The height all rows take at the present width.
    int contentHeight() const { return m_contentHeight; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Entry;

    Entry* entry(const QUuid& id) const;
    // The shown row holding the keyboard focus (or a widget of it), if any.
    Entry* focusedEntry() const;
    Entry* entryAt(QPoint position) const;
    qsizetype indexOf(const Entry* entry) const;
    // Puts every row at its place; `animated` slides and fades, otherwise everything jumps.
    void layoutRows(bool animated);
    void place(Entry& entry);
    void setOpacity(Entry& entry, qreal opacity);
    void settle(Entry* entry);
    void endDrag();
    void followDrag();
    void scrollWhileDragging();
    bool animating() const;
    QList<qreal> middles() const;

    AppModel& m_model;
    // Rows in the model's order, then rows fading out.
    std::vector<std::unique_ptr<Entry>> m_entries;
    // Rows that finished fading out, deleted at the next layout or with the stack.
    std::vector<std::unique_ptr<Entry>> m_gone;
    bool m_reduceMotion = false;
    int m_contentHeight = 0;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<QWidget> m_addControl;

    Entry* m_pressed = nullptr;
    QPoint m_pressPosition;
    bool m_dragging = false;
    qsizetype m_gap = 0;
    QPoint m_dragGlobal;
    QTimer m_autoScroll;
};

} // namespace pendril
