/*
 * Builds the task list panel: a header holding the TODAY label, a Clear done button and a
 * done/total count; a body stacking the scrolling rows under an empty-state overlay; and the add
 * field at the bottom. Every tasksChanged from the model goes through apply, which syncs the rows,
 * refreshes the header and the empty state, and animates only for the kinds animates() allows
 * while the view is visible. announce then speaks the change to assistive technologies by
 * comparing the model's list with a copy kept from the last announcement. The scroll bar's style
 * sheet is rebuilt when the palette changes.
 */
#include "TaskListView.h"

#include "AddTaskField.h"
#include "CheckCircle.h"
#include "TaskRow.h"
#include "TaskRowStack.h"
#include "platform/MotionPreference.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FocusRing.h"
#include "ui/look/Fonts.h"
#include "ui/look/ReturnKey.h"
#include "ui/look/ScrollSurface.h"
#include "ui/look/SpringAnimation.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"
#include "ui/look/ThemeForeground.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace pendril {

namespace {

// One spring shared by the list's fades, here the empty state's opacity.
const Spring listSpring(0.5, 0.85);

// A borderless text button: caption size, secondary level, a little stronger while pressed.
class TextButton : public QAbstractButton {
public:
    TextButton(const QString& text, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(text);
        setFont(Fonts::caption());
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        FocusRing::attach(this);
        ReturnKey::clicks(*this);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The text's width plus 2 pixels and one line of the font's height.
        return {metrics.horizontalAdvance(text()) + 2, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        const ColorScheme scheme = Theme::scheme();
        painter.setPen(isDown() ? Theme::color(Theme::Role::primary, scheme)
                                : Theme::color(Theme::Role::secondary, scheme));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextHideMnemonic, text());
    }
};

} // namespace

// The body when there are no tasks: a checklist and "What's on today?" in the tertiary level,
// centred; it fades in and out with the list's changes and lets clicks through.
class TaskListEmptyState : public QWidget {
public:
    explicit TaskListEmptyState(QWidget* parent)
        : QWidget(parent)
        , m_opacity(listSpring, 0.0)
    {
        // The overlay lies above the scroll area, so it must let mouse events through to the rows
        // underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(&m_opacity, &SpringAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }

    void setShown(bool shown, bool animated)
    {
        const double target = shown ? 1.0 : 0.0;
        // A hidden overlay jumps to its target, so it does not show a stale fade once it appears.
        if (animated && isVisible()) {
            m_opacity.animateTo(target);
        } else {
            m_opacity.jumpTo(target);
        }
        update();
    }
    // Reads the target, not the value, so it reports where a fade is heading even halfway through
    // it.
    bool isShown() const { return m_opacity.target() > 0; }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        // The spring may overshoot, so the opacity is clamped before it is used.
        const qreal opacity = std::clamp(m_opacity.value(), 0.0, 1.0);
        if (opacity <= 0) {
            return;
        }
        const QColor colour = Theme::color(Theme::Role::tertiary, Theme::scheme());
        const QFont font = Fonts::callout();
        const QFontMetrics metrics(font);
        const QString text = QStringLiteral("What's on today?");
        const int glyph = Symbols::glyphSize(22);
        // The glyph, a 6-pixel gap and one text line form a single block, which is centred
        // vertically.
        const int total = glyph + 6 + metrics.height();
        const qreal top = (height() - total) / 2.0;

        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity);
        Symbols::paint(painter, QRectF((width() - glyph) / 2.0, top, glyph, glyph), u"checklist",
                       Symbols::Weight::light, colour);
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRectF(0, top + glyph + 6, width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }

private:
    SpringAnimation m_opacity;
};

// Adds, deletes and clears animate even with Reduce Motion on; only the re-sort after a tick gives
// way to it. The return after the switch covers a value outside the enum.
bool TaskListView::animates(TaskListChange::Kind kind, bool reduceMotion)
{
    using Kind = TaskListChange::Kind;
    switch (kind) {
    case Kind::added:
    case Kind::deleted:
    case Kind::cleared:
        return true;
    case Kind::reorderedAfterToggle:
        return !reduceMotion;
    case Kind::moved:
    case Kind::toggled:
    case Kind::renamed:
    case Kind::estimated:
    case Kind::credited:
    case Kind::replaced:
        return false;
    }
    return false;
}

QString TaskListView::countText(qsizetype done, qsizetype total)
{
    // No tasks gives an empty text; countText(2, 5) gives "2 / 5".
    if (total < 1) {
        return {};
    }
    return QString::number(done) + QStringLiteral(" / ") + QString::number(total);
}

QString TaskListView::spokenChange(TaskListChange::Kind kind, const QList<TaskItem>& before,
                                   const QList<TaskItem>& after)
{
    using Kind = TaskListChange::Kind;
    if (kind == Kind::added) {
        // Only the first task whose id is missing from `before` is spoken, even when several were
        // added.
        QSet<QUuid> known;
        for (const TaskItem& task : before) {
            known.insert(task.id);
        }
        for (const TaskItem& task : after) {
            if (!known.contains(task.id)) {
                return task.title + QStringLiteral(" added");
            }
        }
        return {};
    }
    if (kind != Kind::reorderedAfterToggle) {
        return {};
    }
    // `before` is the list as the last re-sort left it: what moves now is a task ticked or
    // unticked since, the others only close the gap.
    QHash<QUuid, std::pair<qsizetype, bool>> was;
    for (qsizetype i = 0; i < before.size(); ++i) {
        was.insert(before.at(i).id, {i, before.at(i).isDone});
    }
    QStringList moves;
    for (qsizetype i = 0; i < after.size(); ++i) {
        const TaskItem& task = after.at(i);
        const auto found = was.constFind(task.id);
        // Skips new tasks, tasks whose done state has not changed and tasks still in their place.
        // For example, with A and B open and A then ticked, the re-sort gives B, A: A has moved
        // from 0 to 1 and is now done, so "A moved down to the done tasks" is said, while B is
        // skipped.
        if (found == was.constEnd() || found->second == task.isDone || found->first == i) {
            continue;
        }
        moves << task.title + (task.isDone ? QStringLiteral(" moved down to the done tasks")
                                           : QStringLiteral(" moved up to the open tasks"));
    }
    // Several moves are read as separate sentences.
    return moves.join(QStringLiteral(". "));
}

TaskListView::TaskListView(AppModel& model, const MotionPreference* motion, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_motion(motion)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 4);
    header->setSpacing(8);
    auto* today = new QLabel(QStringLiteral("TODAY"), this);
    sectionLabel(*today);
    m_clearDone = new TextButton(QStringLiteral("Clear done"), this);
    m_count = new QLabel(this);
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(Fonts::caption());
    ThemeForeground::bind(m_count, Theme::Role::secondary);
    header->addWidget(today);
    header->addStretch(1);
    header->addWidget(m_clearDone);
    header->addWidget(m_count);
    column->addLayout(header);

    auto* body = new QWidget(this);
    auto* stack = new QStackedLayout(body);
    // StackAll keeps both pages shown and layered instead of showing one at a time.
    stack->setStackingMode(QStackedLayout::StackAll);
    m_scroll = new QScrollArea(body);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Created without a parent; setWidget makes the scroll area its parent.
    m_rows = new TaskRowStack(model);
    m_rows->setReduceMotion(reduceMotion());
    m_rows->setScrollArea(m_scroll);
    m_scroll->setWidget(m_rows);
    // The popover's surface shows through: the rows stand on no band of their own.
    ScrollSurface::apply(*m_scroll);
    m_empty = new TaskListEmptyState(body);
    stack->addWidget(m_scroll);
    stack->addWidget(m_empty);
    // Puts the empty state above the scroll area in the stack.
    m_empty->raise();
    column->addWidget(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(16, 8, 16, 16);
    m_addField = new AddTaskField(model, this);
    bottom->addWidget(m_addField);
    m_rows->setTabNeighbours(m_clearDone, &m_addField->lineEdit());
    column->addLayout(bottom);

    styleScrollBar();
    connect(m_clearDone, &QAbstractButton::clicked, this,
            [this] { m_model.clearCompletedTasks(); });
    connect(&model, &AppModel::tasksChanged, this, &TaskListView::apply);
    updateHeader();
    // The first state is shown without animation, and the announcement only stores the first copy
    // of the list, since none exists yet.
    m_empty->setShown(m_model.tasks().items().isEmpty(), false);
    announce(TaskListChange::Kind::replaced);
}

bool TaskListView::reduceMotion() const
{
    return m_motion != nullptr && m_motion->reduceMotion();
}

void TaskListView::apply(TaskListChange change)
{
    const bool reduce = reduceMotion();
    m_rows->setReduceMotion(reduce);
    // Nothing to watch while hidden (a clean-up at the day's change before the popover opens).
    const bool animated = animates(change.kind, reduce) && isVisible();
    m_rows->sync(animated);
    updateHeader();
    m_empty->setShown(m_model.tasks().items().isEmpty(), animated);
    announce(change.kind);
}

void TaskListView::announce(TaskListChange::Kind kind)
{
    // With no listener the copy is dropped, so the next announcement after listening resumes only
    // stores the list and says nothing.
    if (!AccessibleNotice::listening()) {
        // Nobody hears it: no copy is kept for the model to pay for.
        m_spokenItems.reset();
        return;
    }
    // A tick is told by the tick itself; the re-sort that follows compares with the list before it.
    if (kind == TaskListChange::Kind::toggled && m_spokenItems) {
        return;
    }
    const QList<TaskItem>& items = m_model.tasks().items();
    // While hidden, or with no copy yet, nothing is spoken, but the copy is still refreshed.
    if (m_spokenItems && isVisible()) {
        AccessibleNotice::announce(*this, spokenChange(kind, *m_spokenItems, items));
    }
    m_spokenItems = items;
}

void TaskListView::updateHeader()
{
    const QList<TaskItem>& items = m_model.tasks().items();
    const qsizetype total = items.size();
    // Counted, not copied: the list may hold a hundred thousand tasks.
    const qsizetype done =
        std::count_if(items.begin(), items.end(), [](const TaskItem& task) { return task.isDone; });
    // Clear done appears only when at least one task is done; the count appears only when there is
    // a task.
    m_clearDone->setVisible(done >= 1);
    m_count->setVisible(total >= 1);
    m_count->setText(countText(done, total));
}

bool TaskListView::showsEmptyState() const
{
    return m_empty->isShown();
}

void TaskListView::finishEditing()
{
    m_rows->finishEditing();
}

void TaskListView::styleScrollBar()
{
    // A slim bar that leaves the surface showing, in the scheme's primary level.
    const QColor handle = Theme::color(Theme::Role::primary, Theme::scheme(), 0.22);
    // The alpha goes in with three decimals, because the style sheet's rgba() takes a fraction.
    const QString rgba = QStringLiteral("rgba(%1, %2, %3, %4)")
                             .arg(handle.red())
                             .arg(handle.green())
                             .arg(handle.blue())
                             .arg(handle.alphaF(), 0, 'f', 3);
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px;"
                       " margin: 2px 2px 2px 0px; }"
                       " QScrollBar::handle:vertical { background: ") +
        rgba +
        QStringLiteral("; border-radius: 3px; min-height: 24px; }"
                       " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                       " { height: 0px; }"
                       " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                       " { background: none; }"));
}

void TaskListView::changeEvent(QEvent* event)
{
    // The colour is baked into the style sheet string, so a palette change has to rebuild the
    // sheet to follow the new scheme.
    if (event->type() == QEvent::ApplicationPaletteChange ||
        event->type() == QEvent::PaletteChange) {
        styleScrollBar();
    }
    QWidget::changeEvent(event);
}

} // namespace pendril
