#include "TaskRow.h"

#include "CheckCircle.h"
#include "SessionDots.h"
#include "TaskTitle.h"
#include "app/AppModel.h"
#include "core/text/TextRules.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/Fonts.h"
#include "ui/look/LookMenu.h"
#include "ui/look/MenuOpening.h"
#include "ui/look/Symbols.h"
#include "ui/look/Theme.h"
#include "ui/look/ThemeForeground.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace pendril {

namespace {

constexpr int textPixelSize = 14;
constexpr int spacing = 10;
// The least room between the title and what follows it, beyond the spacing.
constexpr int titleGap = 4;
constexpr int maxEstimate = 8;

int markSide()
{
    // Asked for every task of a long list: the font is made once.
    static const int side = Symbols::glyphSize(Fonts::caption().pixelSize());
    return side;
}

// The "scope" mark of the current task, in the caption size and the secondary level.
class CurrentMark : public QWidget {
public:
    explicit CurrentMark(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(markSide(), markSide());
        setToolTip(QStringLiteral("Current focus task"));
        setAccessibleName(QStringLiteral("Current focus task"));
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        Symbols::paint(painter, rect(), u"scope", Symbols::Weight::regular,
                       Theme::color(Theme::Role::secondary, Theme::scheme()));
    }
};

bool isKey(const QEvent* event, Qt::Key key)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
        return false;
    }
    const auto* press = static_cast<const QKeyEvent*>(event);
    return press->key() == key && press->modifiers() == Qt::NoModifier;
}

} // namespace

int TaskRow::titleWidthFor(int width, bool markShown, qint64 sessions)
{
    // Left to right as the layout below: inset, circle, spacing, title, spacing and gap, mark,
    // spacing between mark and dots, dots, inset.
    const bool dotsShown = sessions >= 1;
    int others = 2 * inset + CheckCircle::side + spacing + spacing + titleGap;
    others += markShown ? markSide() : 0;
    others += markShown && dotsShown ? spacing : 0;
    others += dotsShown ? SessionDots::preferredWidth(sessions) : 0;
    return std::max(0, width - others);
}

int TaskRow::heightForLines(int lines)
{
    // The circle is the tallest of the other parts.
    return std::max(CheckCircle::side, TaskTitle::heightForLines(lines)) + 2 * inset;
}

TaskRow::TaskRow(AppModel& model, const TaskItem& task, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_task(task)
    , m_check(new CheckCircle(this))
    , m_title(new TaskTitle(this))
    , m_field(new QLineEdit(this))
    , m_mark(new CurrentMark(this))
    , m_dots(new SessionDots(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Fonts::system(textPixelSize));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(0);
    layout->addWidget(m_check, 0, Qt::AlignVCenter);
    layout->addSpacing(spacing);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_field, 1);
    layout->addSpacing(spacing + titleGap);
    layout->addWidget(m_mark, 0, Qt::AlignVCenter);
    layout->addSpacing(spacing);
    layout->addWidget(m_dots, 0, Qt::AlignVCenter);

    m_field->hide();
    bareField(*m_field);
    m_field->setFont(Fonts::system(textPixelSize));
    m_field->setPlaceholderText(QStringLiteral("Task"));
    m_field->setAccessibleName(QStringLiteral("Task"));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &TaskRow::finishRenaming);

    connect(m_check, &QAbstractButton::clicked, this, [this] { m_model.toggleTask(m_task.id); });
    connect(m_title, &TaskTitle::doubleClicked, this, &TaskRow::startRenaming);
    connect(&m_model, &AppModel::currentTaskChanged, this, &TaskRow::refresh);
    // A list item named by its title, checked once done, the current task said in its
    // description: what a reader speaks as the focus enters the row.
    AccessibleTraits::attach(
        *this,
        {.role = QAccessible::ListItem,
         .name = [this] { return m_task.title; },
         .description =
             [this] { return isCurrent() ? QStringLiteral("Current focus task") : QString(); },
         .state =
             [this](QAccessible::State& state) {
                 state.checkable = true;
                 state.checked = m_task.isDone;
             }});
    // The title, not the row: a reader takes no ancestor for a label.
    m_check->setLabel(m_title);
    refresh();
}

void TaskRow::setTask(const TaskItem& task)
{
    m_task = task;
    refresh();
}

bool TaskRow::isCurrent() const
{
    const std::optional<TaskItem> current = m_model.currentTask();
    return current && current->id == m_task.id;
}

bool TaskRow::showsCurrentMark() const
{
    return !m_mark->isHidden();
}

void TaskRow::refresh()
{
    m_check->setOn(m_task.isDone);
    m_title->setText(m_task.title);
    m_title->setDone(m_task.isDone);
    m_mark->setVisible(isCurrent());
    m_dots->setValues(m_task.completedPomodoros, m_task.estimatedPomodoros);
    m_dots->setVisible(m_task.estimatedPomodoros >= 1);
    // Mark and dots keep their gaps only when shown.
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    if (QSpacerItem* gap = layout->itemAt(6)->spacerItem()) {
        gap->changeSize(m_mark->isHidden() || m_dots->isHidden() ? 0 : spacing, 0);
        layout->invalidate();
    }
    // The tick, where the focus is, says it too.
    const QString note = isCurrent() ? QStringLiteral("Current focus task") : QString();
    if (m_check->accessibleDescription() != note) {
        m_check->setAccessibleDescription(note);
    }
}

QString TaskRow::draft() const
{
    return m_field->text();
}

void TaskRow::startRenaming()
{
    m_editing = true;
    m_title->hide();
    m_field->show();
    // Focused before it takes the title: a reader that hears of the text or the caret first takes
    // that for the focus and never says what the field is.
    m_field->setFocus(Qt::OtherFocusReason);
    // Characters span only a few units each: a window of them holds the draft's many times over.
    m_field->setText(
        TextRules::leftCharacters(QStringView(m_task.title).left(16 * draftLength), draftLength));
    m_field->end(false);
}

void TaskRow::finishRenaming()
{
    if (!m_editing) {
        return;
    }
    const QString draft = m_field->text();
    endEditing();
    m_model.renameTask(m_task.id, draft);
}

void TaskRow::cancelRenaming()
{
    if (m_editing) {
        endEditing();
    }
}

void TaskRow::endEditing()
{
    m_editing = false;
    if (m_field->hasFocus()) {
        // The focus stays with the row instead of jumping to the next field of the window: on
        // its tick, the row's one stop, so Tab goes on to the next task and a reader hears the
        // new title; the tick passes Escape on to the window.
        m_check->setFocus(Qt::OtherFocusReason);
    }
    m_field->hide();
    m_title->show();
}

void TaskRow::setReduceMotion(bool on)
{
    m_check->setReduceMotion(on);
}

QString TaskRow::estimateLabel(int sessions)
{
    return QString::number(sessions) +
           (sessions == 1 ? QStringLiteral(" session") : QStringLiteral(" sessions"));
}

QMenu* TaskRow::makeMenu(QWidget* parent)
{
    auto* menu = new LookMenu(parent);
    const QUuid id = m_task.id;
    AppModel* model = &m_model;
    QPointer<TaskRow> row(this);
    if (!m_task.isDone) {
        const bool current = isCurrent();
        menu->addAction(
            current ? QStringLiteral("Stop focusing on this") : QStringLiteral("Focus on this"),
            model, [model, id, current] {
                model->setCurrentTaskID(current ? std::nullopt : std::optional<QUuid>(id));
            });
        QMenu* estimate = menu->addMenu(QStringLiteral("Estimate"));
        for (int sessions = 1; sessions <= maxEstimate; ++sessions) {
            estimate->addAction(estimateLabel(sessions), model,
                                [model, id, sessions] { model->setEstimate(id, sessions); });
        }
        estimate->addSeparator();
        estimate->addAction(QStringLiteral("None"), model,
                            [model, id] { model->setEstimate(id, 0); });
    }
    menu->addAction(QStringLiteral("Rename"), this, [row] {
        // After the menu has closed, so the field keeps the focus it takes.
        QMetaObject::invokeMethod(
            row,
            [row] {
                if (row) {
                    row->startRenaming();
                }
            },
            Qt::QueuedConnection);
    });
    menu->addSeparator();
    LookMenu::setDestructive(
        menu->addAction(QStringLiteral("Delete"), model, [model, id] { model->deleteTask(id); }));
    return menu;
}

void TaskRow::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Where the pointer is for a click; opened by a key, below the row, where it hides nothing of
    // it, lined up with the title.
    if (event->reason() == QContextMenuEvent::Mouse) {
        menu->popup(event->globalPos());
    } else {
        MenuOpening::popup(*menu, mapToGlobal(QPoint(m_title->geometry().left(), height())),
                           *m_check);
    }
    event->accept();
}

void TaskRow::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 opens the menu as the menu key does, as on the desktop: keyboards without a
    // menu key have no other way to the row's actions.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        const QWidget* focused = focusWidget() != nullptr ? focusWidget() : this;
        const QPoint at = focused->rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, focused->mapTo(this, at),
                               focused->mapToGlobal(at));
        contextMenuEvent(&menu);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TaskRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (isKey(event, Qt::Key_Escape)) {
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                cancelRenaming();
            }
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            // A menu over the field or another window coming to the front is not a click
            // elsewhere in the popover.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                finishRenaming();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TaskRow::heightForWidth(int width) const
{
    // While renaming no child depends on the width: the layout then has no height for it.
    if (!layout()->hasHeightForWidth()) {
        return layout()->totalSizeHint().height();
    }
    return layout()->totalHeightForWidth(width);
}

} // namespace pendril
