#include "TaskRowStack.h"

#include "CheckCircle.h"
#include "TaskDrag.h"
#include "TaskRow.h"
#include "TaskRowMotion.h"
#include "TaskTitle.h"
#include "app/AppModel.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <algorithm>

namespace pendril {

namespace {

QString countText(qsizetype count)
{
    return count == 1 ? QStringLiteral("1 task")
                      : QString::number(count) + QStringLiteral(" tasks");
}

} // namespace

struct TaskRowStack::Entry {
    Entry(const QUuid& id, qsizetype index, TaskRow& row)
        : id(id)
        , row(&row)
        , motion(row)
        , index(index)
    {
    }

    QUuid id;
    TaskRow* row = nullptr;
    TaskRowMotion motion;
    bool leaving = false;
    // The task's place in the list, while not leaving.
    qsizetype index = 0;
};

TaskRowStack::TaskRowStack(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_places(TaskTitle::titleFont(),
               {TaskRow::heightForLines(1), TaskRow::heightForLines(TaskTitle::maxLines)})
    , m_drag(*this, m_places)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&m_drag, &TaskDragGesture::pickedUp, this, [this](TaskRow* row) {
        entryOf(row)->motion.fadeTo(TaskDragGesture::carriedOpacity, false);
    });
    connect(&m_drag, &TaskDragGesture::putDown, this, [this](TaskRow* row) {
        Entry* carried = entryOf(row);
        if (carried != nullptr && !carried->leaving) {
            carried->motion.fadeTo(1.0, false);
        }
    });
    connect(&model, &AppModel::currentTaskChanged, this, &TaskRowStack::followCurrent);
    // Only the rows on screen are made: the count comes from the model, not the children.
    AccessibleTraits::attach(*this, {.role = QAccessible::List,
                                     .name = [] { return QStringLiteral("Tasks"); },
                                     .description = [this] { return countText(taskCount()); }});
    sync(false);
}

TaskRowStack::~TaskRowStack()
{
    // The rows go first, while the animations they listen to still exist.
    for (const auto& item : m_entries) {
        delete item->row;
        item->row = nullptr;
    }
}

int TaskRowStack::rowWidth() const
{
    return std::max(0, width() - 2 * sideMargin);
}

bool TaskRowStack::measure(Entry& item)
{
    const int exact = item.row->heightForWidth(rowWidth());
    if (!item.row->isEditing()) {
        // A rename's field is no measure of the title.
        m_places.learn(item.index, item.row->task().title, exact, rowWidth());
    }
    return m_places.setHeight(item.index, exact);
}

int TaskRowStack::viewTop() const
{
    const QWidget* viewport = m_scrollArea ? m_scrollArea->viewport() : nullptr;
    return viewport != nullptr && parentWidget() == viewport ? std::max(0, -y()) : 0;
}

std::pair<qsizetype, qsizetype> TaskRowStack::wantedRange() const
{
    const qsizetype count = taskCount();
    const QWidget* viewport = m_scrollArea ? m_scrollArea->viewport() : nullptr;
    if (count == 0 || viewport == nullptr) {
        return {0, 0};
    }
    // The screen and a page above and below it, so a short scroll finds its rows made.
    const int page = viewport->height();
    return m_places.range(viewTop() - page, viewTop() + 2 * page);
}

bool TaskRowStack::keeps(const Entry& item, std::pair<qsizetype, qsizetype> wanted) const
{
    if (item.leaving) {
        // It goes when its fade ends.
        return true;
    }
    const qsizetype index = item.index;
    if ((index >= wanted.first && index < wanted.second) || index == 0 ||
        index == taskCount() - 1) {
        return true;
    }
    if (item.row == m_drag.pressedRow() || item.row->isEditing()) {
        return true;
    }
    // The window's focus, also while another window is active.
    const QWidget* focused = window()->focusWidget();
    if (focused != nullptr && (focused == item.row || item.row->isAncestorOf(focused))) {
        return true;
    }
    return item.motion.isMoving();
}

TaskRowStack::Entry& TaskRowStack::make(qsizetype index, const TaskItem& task)
{
    auto fresh = std::make_unique<Entry>(task.id, index, *new TaskRow(m_model, task, this));
    fresh->row->setReduceMotion(m_reduceMotion);
    Entry* raw = fresh.get();
    connect(&fresh->motion, &TaskRowMotion::topChanged, this, [this, raw] { place(*raw); });
    // A row that slid out of the window goes once it is there.
    connect(&fresh->motion, &TaskRowMotion::topStopped, this, &TaskRowStack::fillLater);
    connect(&fresh->motion, &TaskRowMotion::opacityStopped, this, [this, raw] { settle(raw); });
    fresh->motion.jumpTo(m_places.top(index));
    fresh->row->show();
    m_entries.push_back(std::move(fresh));
    return *raw;
}

void TaskRowStack::release(Entry& item)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&item](const auto& each) { return each.get() == &item; });
    if (found == m_entries.end()) {
        return;
    }
    std::unique_ptr<Entry> owned = std::move(*found);
    m_entries.erase(found);
    // The row may be handling the event that put it away (a scroll, a click on its menu), and
    // this may run inside a signal of the entry's own animation: both are deleted later.
    owned->row->hide();
    owned->row->deleteLater();
    owned->row = nullptr;
    owned->motion.disconnect(this);
    m_gone.push_back(std::move(owned));
}

bool TaskRowStack::fillWindow(bool fromEarlier)
{
    const QList<TaskItem>& items = m_model.tasks().items();
    const qsizetype count = taskCount();
    if (items.size() != count || m_filling) {
        // A change of the list is on its way, and its sync fills the window.
        return false;
    }
    m_filling = true;
    bool changedTops = false;
    bool changedRows = false;
    // The row at the top of the screen stays in place while rows made above it find their
    // heights.
    const qsizetype anchor = m_places.indexAt(viewTop());
    const int anchorTop = anchor < count ? m_places.top(anchor) : 0;
    const auto want = [&](qsizetype index) {
        if (index < 0 || index >= count || madeAt(index) != nullptr) {
            return false;
        }
        Entry& made = make(index, items[index]);
        changedRows = true;
        if (fromEarlier) {
            // A task that was listed slides in from its earlier place; a new one fades in.
            if (const std::optional<int> earlier = m_places.earlierTop(items[index].id)) {
                made.motion.jumpTo(*earlier);
            } else {
                made.motion.fadeTo(0.0, false);
            }
        }
        return measure(made);
    };
    // Heights found by measuring move rows in and out of the window: a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        bool measured = want(0);
        measured = want(count - 1) || measured;
        const auto [first, last] = wantedRange();
        for (qsizetype index = first; index < last; ++index) {
            measured = want(index) || measured;
        }
        if (!measured) {
            break;
        }
        m_places.updateTops();
        changedTops = true;
    }
    const std::pair<qsizetype, qsizetype> wanted = wantedRange();
    std::vector<Entry*> away;
    for (const auto& item : m_entries) {
        if (!keeps(*item, wanted)) {
            away.push_back(item.get());
        }
    }
    for (Entry* item : away) {
        release(*item);
        changedRows = true;
    }
    if (changedRows) {
        sortEntries();
        orderTabs();
    }
    if (changedTops && m_scrollArea && anchor < count && m_places.top(anchor) != anchorTop) {
        setMinimumHeight(contentHeight());
        QScrollBar* bar = m_scrollArea->verticalScrollBar();
        bar->setValue(bar->value() + m_places.top(anchor) - anchorTop);
    }
    m_filling = false;
    return changedTops;
}

void TaskRowStack::fillLater()
{
    if (m_fillQueued) {
        return;
    }
    m_fillQueued = true;
    // Not inside the signal of an animation of a row that may go.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fillQueued = false;
            fill();
        },
        Qt::QueuedConnection);
}

void TaskRowStack::fill()
{
    // Keeping the row at the top of the screen in place can scroll: the rows for where that
    // leads are made in a second pass.
    for (int pass = 0; pass < 2; ++pass) {
        const int top = viewTop();
        if (fillWindow(false)) {
            layoutRows(animating());
        }
        if (viewTop() == top) {
            break;
        }
    }
}

void TaskRowStack::sortEntries()
{
    // Rows of listed tasks in the list's order, then the rows fading out as they were.
    const auto leaving = std::stable_partition(m_entries.begin(), m_entries.end(),
                                               [](const auto& item) { return !item->leaving; });
    std::sort(m_entries.begin(), leaving,
              [](const auto& a, const auto& b) { return a->index < b->index; });
}

void TaskRowStack::orderTabs()
{
    // A new row's widgets join the end of the window's tab chain, and ticks re-sort the rows:
    // Tab follows the rows as they stand, from the header to the add field. Between rows that
    // are not next to each other, focusNextPrevChild() finds the row in between.
    QWidget* before = m_tabBefore;
    for (const auto& item : m_entries) {
        if (item->leaving) {
            continue;
        }
        if (before != nullptr) {
            QWidget::setTabOrder(before, &item->row->checkCircle());
        }
        QWidget::setTabOrder(&item->row->checkCircle(), &item->row->renameField());
        before = &item->row->renameField();
    }
    if (before != nullptr && m_addControl) {
        QWidget::setTabOrder(before, m_addControl);
    }
}

void TaskRowStack::setTabNeighbours(QWidget* before, QWidget* addControl)
{
    m_tabBefore = before;
    m_addControl = addControl;
    orderTabs();
}

void TaskRowStack::setScrollArea(QScrollArea* area)
{
    if (m_scrollArea) {
        m_scrollArea->viewport()->removeEventFilter(this);
    }
    m_scrollArea = area;
    m_drag.setScrollArea(area);
    if (area != nullptr) {
        // Its height decides how many rows are made.
        area->viewport()->installEventFilter(this);
    }
    fill();
}

bool TaskRowStack::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scrollArea && watched == m_scrollArea->viewport() && event->type() == QEvent::Resize) {
        fill();
    }
    return QWidget::eventFilter(watched, event);
}

TaskRowStack::Entry* TaskRowStack::entry(const QUuid& id) const
{
    for (const auto& item : m_entries) {
        if (!item->leaving && item->id == id) {
            return item.get();
        }
    }
    return nullptr;
}

TaskRowStack::Entry* TaskRowStack::madeAt(qsizetype index) const
{
    for (const auto& item : m_entries) {
        if (!item->leaving && item->index == index) {
            return item.get();
        }
    }
    return nullptr;
}

TaskRowStack::Entry* TaskRowStack::entryOf(const TaskRow* row) const
{
    for (const auto& item : m_entries) {
        if (item->row == row) {
            return item.get();
        }
    }
    return nullptr;
}

TaskRowStack::Entry* TaskRowStack::focusedEntry() const
{
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr) {
        return nullptr;
    }
    for (const auto& item : m_entries) {
        if (!item->leaving && (item->row == focused || item->row->isAncestorOf(focused))) {
            return item.get();
        }
    }
    return nullptr;
}

QList<TaskRow*> TaskRowStack::rows() const
{
    QList<TaskRow*> result;
    for (const auto& item : m_entries) {
        if (!item->leaving) {
            result << item->row;
        }
    }
    return result;
}

TaskRow* TaskRowStack::row(const QUuid& id) const
{
    const Entry* found = entry(id);
    return found != nullptr ? found->row : nullptr;
}

int TaskRowStack::leavingRows() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const auto& item) { return item->leaving; }));
}

QRect TaskRowStack::placeOf(qsizetype index) const
{
    if (index < 0 || index >= taskCount()) {
        return {};
    }
    const int top = m_places.top(index);
    return {sideMargin, top, rowWidth(), m_places.top(index + 1) - top};
}

TaskRow* TaskRowStack::showRow(qsizetype index)
{
    const QList<TaskItem>& items = m_model.tasks().items();
    if (index < 0 || index >= taskCount() || items.size() != taskCount()) {
        return nullptr;
    }
    Entry* made = madeAt(index);
    if (made == nullptr) {
        made = &make(index, items[index]);
        if (measure(*made)) {
            m_places.updateTops();
        }
        sortEntries();
        orderTabs();
        layoutRows(animating());
    }
    if (m_scrollArea) {
        // As the scrolling area does for a control Tab reaches.
        m_scrollArea->ensureWidgetVisible(&made->row->checkCircle());
    }
    return made->row;
}

void TaskRowStack::setReduceMotion(bool on)
{
    m_reduceMotion = on;
    for (const auto& item : m_entries) {
        item->row->setReduceMotion(on);
    }
}

void TaskRowStack::finishEditing()
{
    // Saving changes the list, and the rows with it: the rows are gathered first.
    QList<QPointer<TaskRow>> editing;
    for (const auto& item : m_entries) {
        if (!item->leaving && item->row->isEditing()) {
            editing << item->row;
        }
    }
    for (const QPointer<TaskRow>& row : editing) {
        if (row) {
            row->finishRenaming();
        }
    }
}

void TaskRowStack::sync(bool animated)
{
    const QList<TaskItem>& items = m_model.tasks().items();
    const std::optional<TaskItem> current = m_model.currentTask();
    m_current = current ? std::optional(current->id) : std::nullopt;
    // The row with the focus, at its place in the list as it was.
    Entry* focused = focusedEntry();

    m_places.rebuild(items, m_current, rowWidth());
    // Each made row finds its task: most changes move a row by one place at most, so it looks
    // there first. Two tasks with one id (a file edited by hand) keep a row each.
    QSet<qsizetype> taken;
    QSet<Entry*> listed;
    const auto isFree = [&](qsizetype index, const QUuid& id) {
        return index >= 0 && index < items.size() && items[index].id == id &&
               !taken.contains(index);
    };
    for (const auto& item : m_entries) {
        if (item->leaving) {
            continue;
        }
        qsizetype found = -1;
        for (const qsizetype step : {0, 1, -1, 2, -2}) {
            if (isFree(item->index + step, item->id)) {
                found = item->index + step;
                break;
            }
        }
        for (qsizetype index = 0; found < 0 && index < items.size(); ++index) {
            found = isFree(index, item->id) ? index : -1;
        }
        if (found < 0) {
            continue;
        }
        taken.insert(found);
        listed.insert(item.get());
        item->index = found;
        item->row->setTask(items[found]);
    }
    for (Entry* made : std::as_const(listed)) {
        measure(*made);
    }
    m_places.updateTops();

    // What is left has no task any more: it fades out where it stands (or goes at once).
    std::vector<Entry*> going;
    for (const auto& item : m_entries) {
        if (!item->leaving && !listed.contains(item.get())) {
            item->leaving = true;
            going.push_back(item.get());
        }
    }
    // The focus leaves a row that goes before the row is disabled, which would send it on
    // along the window's tab chain: to the row that followed it, now in its place, else the last
    // row, else the add field.
    if (focused != nullptr && focused->leaving) {
        QWidget* to = m_addControl;
        if (!items.isEmpty()) {
            const qsizetype next = std::min(m_places.keptAbove(focused->index), items.size() - 1);
            Entry* made = madeAt(next);
            if (made == nullptr) {
                made = &make(next, items[next]);
                if (measure(*made)) {
                    m_places.updateTops();
                }
            }
            to = &made->row->checkCircle();
        }
        FocusRing::handOver(QApplication::focusWidget(), to);
    }
    // A rename in progress in a row that goes is dropped with it.
    for (Entry* item : going) {
        item->row->cancelRenaming();
        item->row->setEnabled(false);
        if (m_drag.pressedRow() == item->row) {
            m_drag.cancel();
        }
    }
    const int top = viewTop();
    fillWindow(animated);
    sortEntries();
    orderTabs();
    layoutRows(animated);
    if (viewTop() != top) {
        // Kept the row at the top of the screen in place: the rows for where that led.
        fill();
    }
}

void TaskRowStack::followCurrent()
{
    const std::optional<TaskItem> task = m_model.currentTask();
    const std::optional<QUuid> current = task ? std::optional(task->id) : std::nullopt;
    if (current == m_current) {
        return;
    }
    m_current = current;
    // The mark narrows the title: a row without a row widget may take a second line. Made rows
    // tell their new heights themselves.
    const QList<TaskItem>& items = m_model.tasks().items();
    if (items.size() != taskCount()) {
        // A change of the list is on its way, and its sync sees the current task.
        return;
    }
    if (m_places.markCurrent(current, items, rowWidth(),
                             [this](qsizetype index) { return madeAt(index) != nullptr; })) {
        m_places.updateTops();
        fillWindow(false);
        layoutRows(animating());
    }
}

void TaskRowStack::remeasure()
{
    bool changed = false;
    for (const auto& item : m_entries) {
        if (!item->leaving) {
            changed = measure(*item) || changed;
        }
    }
    if (changed) {
        m_places.updateTops();
    }
    fillWindow(false);
    layoutRows(animating());
}

void TaskRowStack::layoutRows(bool animated)
{
    m_gone.clear();
    for (const auto& item : m_entries) {
        if (item->leaving) {
            continue;
        }
        item->motion.slideTo(m_places.top(item->index), animated);
    }
    for (const auto& item : m_entries) {
        place(*item);
        const qreal opacity = item->leaving               ? 0.0
                              : m_drag.carries(item->row) ? TaskDragGesture::carriedOpacity
                                                          : 1.0;
        item->motion.fadeTo(opacity, animated);
    }
    // Rows that went at once are gone now; those fading go when their fade ends.
    std::vector<Entry*> gone;
    for (const auto& item : m_entries) {
        if (item->leaving && !item->motion.isFading()) {
            gone.push_back(item.get());
        }
    }
    for (Entry* item : gone) {
        settle(item);
    }
    setMinimumHeight(contentHeight());
    updateGeometry();
    update();
}

void TaskRowStack::place(Entry& item)
{
    const int width = rowWidth();
    item.row->setGeometry(sideMargin, int(std::lround(item.motion.top())), width,
                          item.row->heightForWidth(width));
}

void TaskRowStack::settle(Entry* item)
{
    if (item->leaving && !item->motion.isFading()) {
        release(*item);
    }
}

bool TaskRowStack::animating() const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const auto& item) { return item->motion.isMoving(); });
}

TaskRowStack::Entry* TaskRowStack::entryAt(QPoint position) const
{
    for (const auto& item : m_entries) {
        if (!item->leaving && item->row->geometry().contains(position)) {
            return item.get();
        }
    }
    return nullptr;
}

std::optional<qsizetype> TaskRowStack::dropGap() const
{
    return m_drag.gap();
}

bool TaskRowStack::focusNextPrevChild(bool next)
{
    // Tab walks every task's row, made as it is reached, not only the rows made for the screen.
    // Within a row, and out of the list at either end (the first and last rows are always
    // made), the window's tab chain holds.
    const QWidget* focused = QApplication::focusWidget();
    const Entry* from = focusedEntry();
    if (from == nullptr || focused == from->row) {
        return QWidget::focusNextPrevChild(next);
    }
    const bool onField = focused == &from->row->renameField();
    const bool withinRow = next ? !onField && from->row->isEditing() : onField;
    const qsizetype to = from->index + (next ? 1 : -1);
    if (withinRow || to < 0 || to >= taskCount()) {
        return QWidget::focusNextPrevChild(next);
    }
    TaskRow* row = showRow(to);
    if (row == nullptr) {
        return QWidget::focusNextPrevChild(next);
    }
    QWidget* target = !next && row->isEditing() ? static_cast<QWidget*>(&row->renameField())
                                                : &row->checkCircle();
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TaskRowStack::mousePressEvent(QMouseEvent* event)
{
    m_drag.cancel();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const Entry* item = entryAt(event->position().toPoint());
    // Done rows stay where the model puts them; a row being renamed keeps the pointer for its
    // text.
    if (item != nullptr && !item->row->task().isDone && !item->row->isEditing()) {
        m_drag.press(*item->row, event->position().toPoint());
    }
    event->accept();
}

void TaskRowStack::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag.move(*event)) {
        QWidget::mouseMoveEvent(event);
    }
}

void TaskRowStack::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_drag.pressedRow() == nullptr) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const qsizetype dragged = entryOf(m_drag.pressedRow())->index;
    if (const std::optional<qsizetype> gap = m_drag.release()) {
        if (const std::optional<TaskDrag::Move> move = TaskDrag::drop(dragged, *gap, taskCount())) {
            m_model.moveTasks(move->offsets, move->destination);
        }
    }
}

void TaskRowStack::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_drag.isDragging()) {
        return;
    }
    QPainter painter(this);
    m_drag.paint(painter, sideMargin + TaskRow::inset, width() - sideMargin - TaskRow::inset);
}

bool TaskRowStack::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // A row's height changed (a longer title, a second line, the rename field): the rows
        // below move up or down, at once unless a change is already moving them.
        remeasure();
    }
    return QWidget::event(event);
}

void TaskRowStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the width places the rows; the height follows them.
    const QList<TaskItem>& items = m_model.tasks().items();
    if (event->size().width() != event->oldSize().width() && items.size() == taskCount()) {
        m_places.reestimate(items, rowWidth());
        m_places.updateTops();
        remeasure();
    } else {
        fill();
    }
}

void TaskRowStack::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Scrolled: rows come on screen, others leave.
    fill();
}

QSize TaskRowStack::sizeHint() const
{
    return {348, contentHeight()};
}

QSize TaskRowStack::minimumSizeHint() const
{
    return {0, contentHeight()};
}

} // namespace pendril
