#include "TaskRowStack.h"

#include "CheckCircle.h"
#include "TaskRow.h"
#include "app/AppModel.h"
#include "ui/look/FocusRing.h"
#include "ui/look/SpringAnimation.h"
#include "ui/look/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace pendril {

namespace {

// The list's spring for rows coming, going and moving.
const Spring listSpring(0.5, 0.85);
// How much a dragged row fades while it is carried.
constexpr qreal draggedOpacity = 0.45;

} // namespace

struct TaskRowStack::Entry {
    QUuid id;
    TaskRow* row = nullptr;
    SpringAnimation top{listSpring, 0.0};
    SpringAnimation opacity{listSpring, 1.0};
    bool leaving = false;
    int targetTop = 0;
};

TaskRowStack::TaskRowStack(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_autoScroll.setInterval(30);
    connect(&m_autoScroll, &QTimer::timeout, this, &TaskRowStack::scrollWhileDragging);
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

TaskRowStack::Entry* TaskRowStack::entry(const QUuid& id) const
{
    for (const auto& item : m_entries) {
        if (!item->leaving && item->id == id) {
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
    const auto listed = [&items](const QUuid& id) {
        return std::any_of(items.begin(), items.end(),
                           [&id](const TaskItem& task) { return task.id == id; });
    };
    // The row with the focus, and how many rows above it stay.
    const Entry* focused = focusedEntry();
    qsizetype staysAbove = 0;
    for (const auto& item : m_entries) {
        if (focused == nullptr || item.get() == focused) {
            break;
        }
        staysAbove += !item->leaving && listed(item->id) ? 1 : 0;
    }
    std::vector<std::unique_ptr<Entry>> ordered;
    ordered.reserve(std::size_t(items.size()) + m_entries.size());
    for (const TaskItem& task : items) {
        auto found = std::find_if(m_entries.begin(), m_entries.end(), [&task](const auto& item) {
            return item && !item->leaving && item->id == task.id;
        });
        if (found != m_entries.end()) {
            (*found)->row->setTask(task);
            ordered.push_back(std::move(*found));
            continue;
        }
        auto fresh = std::make_unique<Entry>();
        fresh->id = task.id;
        fresh->row = new TaskRow(m_model, task, this);
        fresh->row->setReduceMotion(m_reduceMotion);
        Entry* raw = fresh.get();
        connect(&fresh->top, &SpringAnimation::valueChanged, this, [this, raw] { place(*raw); });
        connect(&fresh->opacity, &SpringAnimation::valueChanged, this,
                [this, raw](double value) { setOpacity(*raw, value); });
        connect(&fresh->opacity, &QAbstractAnimation::finished, this, [this, raw] { settle(raw); });
        // A row that comes with an animation fades in from nothing.
        fresh->opacity.jumpTo(animated ? 0.0 : 1.0);
        fresh->row->show();
        ordered.push_back(std::move(fresh));
    }
    // The focus leaves a row that goes before the row is disabled, which would send it on
    // along the window's tab chain.
    if (focused != nullptr && !listed(focused->id)) {
        QList<QWidget*> circles;
        for (const auto& item : ordered) {
            circles << &item->row->checkCircle();
        }
        FocusRing::handOverInList(QApplication::focusWidget(), circles, staysAbove, m_addControl);
    }
    // What is left has no task any more: it fades out where it stands (or goes at once). A
    // rename in progress there is dropped with it.
    for (auto& item : m_entries) {
        if (!item) {
            continue;
        }
        if (!item->leaving) {
            item->leaving = true;
            item->row->cancelRenaming();
            item->row->setEnabled(false);
            if (m_pressed == item.get()) {
                endDrag();
            }
        }
        ordered.push_back(std::move(item));
    }
    m_entries = std::move(ordered);
    layoutRows(animated);
}

void TaskRowStack::layoutRows(bool animated)
{
    m_gone.clear();
    const int rowWidth = std::max(0, width() - 2 * sideMargin);
    int y = 0;
    for (const auto& item : m_entries) {
        if (item->leaving) {
            continue;
        }
        const bool fresh = item->opacity.value() == 0.0 && item->opacity.target() == 0.0;
        item->targetTop = y;
        if (animated && !fresh) {
            item->top.animateTo(y);
        } else {
            item->top.jumpTo(y);
        }
        y += item->row->heightForWidth(rowWidth);
    }
    m_contentHeight = y;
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
    const int rowWidth = std::max(0, width() - 2 * sideMargin);
    item.row->setGeometry(sideMargin, int(std::lround(item.top.value())), rowWidth,
                          item.row->heightForWidth(rowWidth));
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
    if (!item->leaving || item->opacity.state() == QAbstractAnimation::Running) {
        return;
    }
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [item](const auto& each) { return each.get() == item; });
    if (found == m_entries.end()) {
        return;
    }
    std::unique_ptr<Entry> owned = std::move(*found);
    m_entries.erase(found);
    owned->row->hide();
    owned->row->deleteLater();
    owned->row = nullptr;
    owned->top.disconnect(this);
    owned->opacity.disconnect(this);
    // This may run inside a signal of the entry's own animation: it is deleted later.
    m_gone.push_back(std::move(owned));
}

bool TaskRowStack::animating() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [](const auto& item) {
        return item->top.state() == QAbstractAnimation::Running ||
               item->opacity.state() == QAbstractAnimation::Running;
    });
}

qsizetype TaskRowStack::indexOf(const Entry* item) const
{
    qsizetype index = 0;
    for (const auto& each : m_entries) {
        if (each->leaving) {
            continue;
        }
        if (each.get() == item) {
            return index;
        }
        ++index;
    }
    return -1;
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

QList<qreal> TaskRowStack::middles() const
{
    QList<qreal> result;
    const int rowWidth = std::max(0, width() - 2 * sideMargin);
    for (const auto& item : m_entries) {
        if (!item->leaving) {
            result << item->targetTop + item->row->heightForWidth(rowWidth) / 2.0;
        }
    }
    return result;
}

std::optional<qsizetype> TaskRowStack::dropGap() const
{
    return m_dragging ? std::optional(m_gap) : std::nullopt;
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
    m_gap = TaskDrag::gapAt(middles(), mapFromGlobal(m_dragGlobal).y());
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
    const qsizetype dragged = indexOf(m_pressed);
    const qsizetype gap = m_gap;
    const qsizetype count = rows().size();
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
    const QList<TaskRow*> shown = rows();
    qreal y = 0;
    if (m_gap < shown.size()) {
        y = shown[m_gap]->y();
    } else if (!shown.isEmpty()) {
        y = shown.last()->geometry().bottom() + 1;
    }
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
        // A row's height changed (a longer title, a second line): the rows below move up or
        // down, at once unless a change is already moving them.
        layoutRows(animating());
    }
    return QWidget::event(event);
}

void TaskRowStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the width places the rows; the height follows them.
    if (event->size().width() != event->oldSize().width()) {
        layoutRows(animating());
    }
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
