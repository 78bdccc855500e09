#pragma once

#include "TaskDragGesture.h"
#include "TaskRowPlaces.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pendril {

class AppModel;
class TaskRow;
struct TaskItem;

// The rows of the task list, stacked top-down in the model's order, at the cost of what shows:
// every task has a place (a top and a height, from an estimate of its title's width while it has
// no row), but rows are made only for the tasks on screen and a page above and below, the first
// and the last task (where Tab enters the list), and the rows being renamed, holding the focus
// or pressed; the others go once they have scrolled away. A row keeps its identity (and a rename
// in progress) while the list changes around it. Animated changes slide the rows to their new
// places and fade rows in and out with the list's spring; the others put everything in place at
// once.
//
// The places come from TaskRowPlaces, each row's motion from TaskRowMotion, and the dragging
// from TaskDragGesture: open rows can be dragged, and a drop moves the task through the model.
// Done rows cannot be picked up.
class TaskRowStack : public QWidget {
    Q_OBJECT

public:
    // Room beside the rows, so they line up with the header and the add field.
    static constexpr int sideMargin = 10;

    TaskRowStack(AppModel& model, QWidget* parent = nullptr);
    ~TaskRowStack() override;

    // Brings the rows to the model's list.
    void sync(bool animated);

    // The rows made for the model's tasks, in order (rows fading out are not among them): all of
    // them in a list that fits the screen a few times over.
    QList<TaskRow*> rows() const;
    // The row of the task, when it is made.
    TaskRow* row(const QUuid& id) const;
    // Rows still fading out after their task went.
    int leavingRows() const;
    // The tasks placed, made or not.
    qsizetype taskCount() const { return m_places.count(); }
    // Where the row of task `index` stands (or goes to), in the stack's coordinates.
    QRect placeOf(qsizetype index) const;
    // Makes the row of task `index` if need be and scrolls it into view.
    TaskRow* showRow(qsizetype index);

    void setReduceMotion(bool on);
    // Saves a rename in progress, as a click elsewhere would.
    void finishEditing();

    // The area the stack scrolls in: it decides which rows are made, and scrolls while a drag
    // nears its edges.
    void setScrollArea(QScrollArea* area);
    // Tab runs from `before` through the rows to `addControl` (the list's add field). When the
    // row holding the focus goes, the focus moves to the next row's tick circle, else the previous
    // one's, else to `addControl`: never out of the list.
    void setTabNeighbours(QWidget* before, QWidget* addControl);

    bool isDragging() const { return m_drag.isDragging(); }
    // The gap the drop line marks while dragging.
    std::optional<qsizetype> dropGap() const;

    // The height all rows take at the present width.
    int contentHeight() const { return m_places.totalHeight(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Entry;

    int rowWidth() const;
    // The exact height of a made row, remembered where the estimate was off; true when the
    // task's place changed with it.
    bool measure(Entry& entry);
    // The tasks whose rows the stack keeps made, by index (first, past the last): the screen and
    // a page either side.
    std::pair<qsizetype, qsizetype> wantedRange() const;
    int viewTop() const;
    bool keeps(const Entry& entry, std::pair<qsizetype, qsizetype> wanted) const;
    // Makes the rows the screen wants and lets the others go. With `fromEarlier`, a task that was
    // listed before the last change slides in from its earlier place and a new one fades in.
    // True when places changed (made rows found heights of their own).
    bool fillWindow(bool fromEarlier);
    // fillWindow() after a scroll or a resize, with the rows placed anew when needed.
    void fill();
    // fill() once control is back in the event loop.
    void fillLater();
    Entry& make(qsizetype index, const TaskItem& task);
    void release(Entry& entry);
    void sortEntries();
    void orderTabs();
    void followCurrent();
    // Measures every made row again and moves what changed.
    void remeasure();

    Entry* entry(const QUuid& id) const;
    // The made row of the task at `index`, if any.
    Entry* madeAt(qsizetype index) const;
    // The shown row holding the keyboard focus (or a widget of it), if any.
    Entry* focusedEntry() const;
    Entry* entryAt(QPoint position) const;
    // The entry of a made row, leaving or not.
    Entry* entryOf(const TaskRow* row) const;
    // Puts every row at its place; `animated` slides and fades, otherwise everything jumps.
    void layoutRows(bool animated);
    void place(Entry& entry);
    void settle(Entry* entry);
    bool animating() const;

    AppModel& m_model;
    TaskRowPlaces m_places;
    std::optional<QUuid> m_current;
    // Made rows of listed tasks in the model's order, then rows fading out.
    std::vector<std::unique_ptr<Entry>> m_entries;
    // Rows that finished fading out, deleted at the next layout or with the stack.
    std::vector<std::unique_ptr<Entry>> m_gone;
    bool m_reduceMotion = false;
    // Set while rows are made and placed, which can scroll.
    bool m_filling = false;
    bool m_fillQueued = false;
    QPointer<QScrollArea> m_scrollArea;
    QPointer<QWidget> m_tabBefore;
    QPointer<QWidget> m_addControl;
    TaskDragGesture m_drag;
};

} // namespace pendril
