#include "TaskRowStack.h"

#include "CheckCircle.h"
#include "SessionDots.h"
#include "TaskRow.h"
#include "TaskTitle.h"
#include "app/AppModel.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/SpringAnimation.h"
#include "ui/look/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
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

// The list's spring for rows coming, going and moving.
const Spring listSpring(0.5, 0.85);
// How much a dragged row fades while it is carried.
constexpr qreal draggedOpacity = 0.45;
// Exact heights kept for titles the estimate got wrong; past this many (only after a great many
// renames and imports) they are measured again as they come on screen.
constexpr qsizetype measuredKept = 4096;

} // namespace

struct TaskRowStack::Entry {
    QUuid id;
    TaskRow* row = nullptr;
    SpringAnimation top{listSpring, 0.0};
    SpringAnimation opacity{listSpring, 1.0};
    bool leaving = false;
    // The task's place in the list, while not leaving.
    qsizetype index = 0;
};

TaskRowStack::TaskRowStack(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_measure(TaskTitle::titleFont())
    , m_lineHeights{TaskRow::heightForLines(1), TaskRow::heightForLines(TaskTitle::maxLines)}
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_autoScroll.setInterval(30);
    connect(&m_autoScroll, &QTimer::timeout, this, &TaskRowStack::scrollWhileDragging);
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

int TaskRowStack::titleWidth(const Slot& slot) const
{
    return TaskRow::titleWidthFor(rowWidth(), slot.current, slot.dots);
}

int TaskRowStack::estimatedHeight(const Slot& slot, const QString& title) const
{
    const int available = titleWidth(slot);
    const auto found = m_measured.constFind(slot.id);
    if (found != m_measured.cend() && found->titleWidth == available && found->title == title) {
        return found->height;
    }
    return slot.naturalWidth <= float(available) ? m_lineHeights[0] : m_lineHeights[1];
}

bool TaskRowStack::measure(Entry& item)
{
    Slot& slot = m_slots[std::size_t(item.index)];
    const int exact = item.row->heightForWidth(rowWidth());
    if (!item.row->isEditing()) {
        // A rename's field is no measure of the title.
        const QString& title = item.row->task().title;
        m_measured.remove(slot.id);
        if (exact != estimatedHeight(slot, title)) {
            if (m_measured.size() >= measuredKept) {
                m_measured.clear();
            }
            m_measured.insert(slot.id, {title, titleWidth(slot), exact});
        }
    }
    if (slot.height == exact) {
        return false;
    }
    slot.height = exact;
    return true;
}

void TaskRowStack::updateTops()
{
    m_tops.resize(m_slots.size() + 1);
    m_tops[0] = 0;
    for (std::size_t index = 0; index < m_slots.size(); ++index) {
        m_tops[index + 1] = m_tops[index] + m_slots[index].height;
    }
    // A widget can be no taller; rows past it (over half a million tasks) cannot be scrolled to.
    m_contentHeight = std::min(m_tops.back(), QWIDGETSIZE_MAX);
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
    const int from = viewTop() - page;
    const int to = viewTop() + 2 * page;
    // The first row whose bottom is below `from`, and the rows whose top is above `to`.
    const qsizetype first =
        std::upper_bound(m_tops.begin() + 1, m_tops.end(), from) - (m_tops.begin() + 1);
    const qsizetype last = std::lower_bound(m_tops.begin(), m_tops.end() - 1, to) - m_tops.begin();
    return {std::min(first, count), std::clamp(last, std::min(first, count), count)};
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
    if (&item == m_pressed || item.row->isEditing()) {
        return true;
    }
    // The window's focus, also while another window is active.
    const QWidget* focused = window()->focusWidget();
    if (focused != nullptr && (focused == item.row || item.row->isAncestorOf(focused))) {
        return true;
    }
    return item.top.state() == QAbstractAnimation::Running ||
           item.opacity.state() == QAbstractAnimation::Running;
}

TaskRowStack::Entry& TaskRowStack::make(qsizetype index, const TaskItem& task)
{
    auto fresh = std::make_unique<Entry>();
    fresh->id = task.id;
    fresh->index = index;
    fresh->row = new TaskRow(m_model, task, this);
    fresh->row->setReduceMotion(m_reduceMotion);
    Entry* raw = fresh.get();
    connect(&fresh->top, &SpringAnimation::valueChanged, this, [this, raw] { place(*raw); });
    // A row that slid out of the window goes once it is there.
    connect(&fresh->top, &QAbstractAnimation::finished, this, &TaskRowStack::fillLater);
    connect(&fresh->opacity, &SpringAnimation::valueChanged, this,
            [this, raw](double value) { setOpacity(*raw, value); });
    connect(&fresh->opacity, &QAbstractAnimation::finished, this, [this, raw] { settle(raw); });
    fresh->top.jumpTo(m_tops[std::size_t(index)]);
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
    owned->top.disconnect(this);
    owned->opacity.disconnect(this);
    m_gone.push_back(std::move(owned));
}

bool TaskRowStack::fillWindow(bool animated, const std::vector<Slot>* before,
                              const std::vector<int>* beforeTops)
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
    const int top = viewTop();
    const qsizetype anchor =
        std::upper_bound(m_tops.begin() + 1, m_tops.end(), top) - (m_tops.begin() + 1);
    const int anchorTop = anchor < count ? m_tops[std::size_t(anchor)] : 0;
    const auto want = [&](qsizetype index) {
        if (index < 0 || index >= count || madeAt(index) != nullptr) {
            return false;
        }
        Entry& made = make(index, items[index]);
        changedRows = true;
        if (animated && before != nullptr && beforeTops != nullptr) {
            // A task that was listed slides in from its earlier place; a new one fades in.
            const QUuid id = items[index].id;
            const auto earlier = std::find_if(before->begin(), before->end(),
                                              [&id](const Slot& slot) { return slot.id == id; });
            if (earlier != before->end()) {
                made.top.jumpTo((*beforeTops)[std::size_t(earlier - before->begin())]);
            } else {
                made.opacity.jumpTo(0.0);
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
        updateTops();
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
    if (changedTops && m_scrollArea && anchor < count && m_tops[std::size_t(anchor)] != anchorTop) {
        setMinimumHeight(m_contentHeight);
        QScrollBar* bar = m_scrollArea->verticalScrollBar();
        bar->setValue(bar->value() + m_tops[std::size_t(anchor)] - anchorTop);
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
        if (fillWindow(false, nullptr, nullptr)) {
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
    const int top = m_tops[std::size_t(index)];
    return {sideMargin, top, rowWidth(), m_tops[std::size_t(index) + 1] - top};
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
            updateTops();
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

    // The places as they were, and the room of the ones before them for the new places.
    std::swap(m_slots, m_spareSlots);
    std::swap(m_tops, m_spareTops);
    const std::vector<Slot>& before = m_spareSlots;
    const std::vector<int>& beforeTops = m_spareTops;
    m_slots.clear();
    m_slots.reserve(std::size_t(items.size()));
    for (qsizetype index = 0; index < items.size(); ++index) {
        const TaskItem& task = items[index];
        Slot slot;
        slot.id = task.id;
        slot.titleData = task.title.constData();
        slot.titleSize = task.title.size();
        slot.dots = qint16(std::clamp<qint64>(task.estimatedPomodoros, 0, SessionDots::maxDots));
        slot.current = m_current == task.id;
        // A title that stayed where it was is not measured again.
        const std::size_t at = std::size_t(index);
        const bool same = at < before.size() && before[at].id == task.id &&
                          before[at].titleData == slot.titleData &&
                          before[at].titleSize == slot.titleSize;
        slot.naturalWidth = same ? before[at].naturalWidth : m_measure.width(task.title);
        slot.height = estimatedHeight(slot, task.title);
        m_slots.push_back(slot);
    }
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
    updateTops();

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
        QSet<QUuid> ids;
        ids.reserve(items.size());
        for (const TaskItem& task : items) {
            ids.insert(task.id);
        }
        qsizetype staysAbove = 0;
        for (qsizetype index = 0; index < focused->index && std::size_t(index) < before.size();
             ++index) {
            staysAbove += ids.contains(before[std::size_t(index)].id) ? 1 : 0;
        }
        QWidget* to = m_addControl;
        if (!items.isEmpty()) {
            const qsizetype next = std::min(staysAbove, items.size() - 1);
            Entry* made = madeAt(next);
            if (made == nullptr) {
                made = &make(next, items[next]);
                if (measure(*made)) {
                    updateTops();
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
        if (m_pressed == item) {
            endDrag();
        }
    }
    const int top = viewTop();
    fillWindow(animated, &before, &beforeTops);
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
    bool changed = false;
    for (std::size_t index = 0; index < m_slots.size(); ++index) {
        Slot& slot = m_slots[index];
        const bool isCurrent = current == slot.id;
        if (isCurrent != slot.current) {
            slot.current = isCurrent;
            if (madeAt(qsizetype(index)) == nullptr) {
                slot.height = estimatedHeight(slot, items[qsizetype(index)].title);
            }
            changed = true;
        }
    }
    if (changed) {
        updateTops();
        fillWindow(false, nullptr, nullptr);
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
        updateTops();
    }
    fillWindow(false, nullptr, nullptr);
    layoutRows(animating());
}

void TaskRowStack::layoutRows(bool animated)
{
    m_gone.clear();
    for (const auto& item : m_entries) {
        if (item->leaving) {
            continue;
        }
        const bool fresh = item->opacity.value() == 0.0 && item->opacity.target() == 0.0;
        const int target = m_tops[std::size_t(item->index)];
        if (animated && !fresh) {
            item->top.animateTo(target);
        } else {
            item->top.jumpTo(target);
        }
    }
    for (const auto& item : m_entries) {
        place(*item);
        if (item->leaving) {
            if (animated) {
                item->opacity.animateTo(0.0);
            } else {
                item->opacity.jumpTo(0.0);
            }
        } else if (animated) {
            item->opacity.animateTo(m_dragging && m_pressed == item.get() ? draggedOpacity : 1.0);
        } else {
            item->opacity.jumpTo(m_dragging && m_pressed == item.get() ? draggedOpacity : 1.0);
        }
    }
    // Rows that went at once are gone now; those fading go when their fade ends.
    std::vector<Entry*> gone;
    for (const auto& item : m_entries) {
        if (item->leaving && item->opacity.state() != QAbstractAnimation::Running) {
            gone.push_back(item.get());
        }
    }
    for (Entry* item : gone) {
        settle(item);
    }
    setMinimumHeight(m_contentHeight);
    updateGeometry();
    update();
}

void TaskRowStack::place(Entry& item)
{
    const int width = rowWidth();
    item.row->setGeometry(sideMargin, int(std::lround(item.top.value())), width,
                          item.row->heightForWidth(width));
}

void TaskRowStack::setOpacity(Entry& item, qreal opacity)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(item.row->graphicsEffect());
    if (opacity >= 1.0) {
        // A row at full opacity draws directly, with no effect in between.
        if (effect != nullptr) {
            item.row->setGraphicsEffect(nullptr);
        }
        return;
    }
    if (effect == nullptr) {
        effect = new QGraphicsOpacityEffect(item.row);
        item.row->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::clamp(opacity, 0.0, 1.0));
}

void TaskRowStack::settle(Entry* item)
{
    if (item->leaving && item->opacity.state() != QAbstractAnimation::Running) {
        release(*item);
    }
}

bool TaskRowStack::animating() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& item) {
        return item->top.state() == QAbstractAnimation::Running ||
               item->opacity.state() == QAbstractAnimation::Running;
    });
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
    return m_dragging ? std::optional(m_gap) : std::nullopt;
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
    endDrag();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    Entry* item = entryAt(event->position().toPoint());
    // Done rows stay where the model puts them; a row being renamed keeps the pointer for its
    // text.
    if (item != nullptr && !item->row->task().isDone && !item->row->isEditing()) {
        m_pressed = item;
        m_pressPosition = event->position().toPoint();
    }
    event->accept();
}

void TaskRowStack::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed == nullptr || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint position = event->position().toPoint();
    if (!m_dragging) {
        if ((position - m_pressPosition).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        m_dragging = true;
        m_pressed->row->finishRenaming();
        m_pressed->opacity.jumpTo(draggedOpacity);
        setCursor(Qt::ClosedHandCursor);
    }
    m_dragGlobal = event->globalPosition().toPoint();
    followDrag();
    if (!m_autoScroll.isActive()) {
        m_autoScroll.start();
    }
}

void TaskRowStack::followDrag()
{
    m_gap = TaskDrag::gapAt(m_tops, mapFromGlobal(m_dragGlobal).y());
    update();
}

void TaskRowStack::scrollWhileDragging()
{
    if (!m_dragging || !m_scrollArea) {
        m_autoScroll.stop();
        return;
    }
    // Held near the top or bottom edge of the visible rows, the list keeps scrolling.
    const QWidget* viewport = m_scrollArea->viewport();
    const int y = viewport->mapFromGlobal(m_dragGlobal).y();
    constexpr int edge = 20;
    constexpr int step = 6;
    int delta = 0;
    if (y < edge) {
        delta = -step;
    } else if (y > viewport->height() - edge) {
        delta = step;
    }
    if (delta != 0) {
        QScrollBar* bar = m_scrollArea->verticalScrollBar();
        bar->setValue(bar->value() + delta);
        followDrag();
    }
}

void TaskRowStack::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed == nullptr) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool dropped = m_dragging;
    const qsizetype dragged = m_pressed->index;
    const qsizetype gap = m_gap;
    const qsizetype count = taskCount();
    endDrag();
    if (dropped) {
        if (const std::optional<TaskDrag::Move> move = TaskDrag::drop(dragged, gap, count)) {
            m_model.moveTasks(move->offsets, move->destination);
        }
    }
}

void TaskRowStack::endDrag()
{
    if (m_dragging && m_pressed != nullptr && !m_pressed->leaving) {
        m_pressed->opacity.jumpTo(1.0);
    }
    m_pressed = nullptr;
    m_dragging = false;
    m_autoScroll.stop();
    unsetCursor();
    update();
}

void TaskRowStack::paintEvent(QPaintEvent* /*event*/)
{
    if (!m_dragging) {
        return;
    }
    // The drop line sits in the middle of the gap between two rows' insets.
    qreal y = m_tops[std::size_t(std::clamp<qsizetype>(m_gap, 0, taskCount()))];
    y = std::clamp<qreal>(y, 4, std::max<qreal>(4, height() - 4));
    const QColor colour = Theme::color(Theme::Role::primary, Theme::scheme(), 0.55);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal left = sideMargin + TaskRow::inset;
    const qreal right = width() - sideMargin - TaskRow::inset;
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(left + 6, y), QPointF(right, y));
    painter.setPen(QPen(colour, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(left + 3, y), 3, 3);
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
        for (std::size_t index = 0; index < m_slots.size(); ++index) {
            m_slots[index].height = estimatedHeight(m_slots[index], items[qsizetype(index)].title);
        }
        updateTops();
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
    return {348, m_contentHeight};
}

QSize TaskRowStack::minimumSizeHint() const
{
    return {0, m_contentHeight};
}

} // namespace pendril
