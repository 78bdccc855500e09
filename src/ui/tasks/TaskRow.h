#pragma once

#include "core/records/TaskItem.h"
#include "core/records/TaskList.h"

#include <QWidget>

class QLineEdit;
class QMenu;

namespace pendril {

class AppModel;
class CheckCircle;
class SessionDots;
class TaskTitle;

// One row of the task list: the tick circle, the title (renamed in place), the current-task
// mark, the estimate as dots, and a context menu. The row changes nothing itself: each action
// calls a task operation of the model and the list hands the row the new task.
//
// Renaming ends once: Return or the field losing the focus saves the draft, Escape drops it; a
// second ending (the focus loss after Return) does nothing. Escape is taken by the field, so
// only a further Escape reaches the window.
class TaskRow : public QWidget {
    Q_OBJECT

public:
    // The row's space around its content.
    static constexpr int inset = 6;
    // How much of a long title the rename field starts with, in characters: far more than a
    // rename keeps (TaskList::maxTitleLength), so renaming gives the same title as if it held all
    // of it, without laying out a title of megabytes.
    static constexpr qsizetype draftLength = 3 * TaskList::maxTitleLength;

    // What the row's layout gives the title in a row `width` wide, with or without the current-task
    // mark and with the dots of an estimate of `sessions` (none for 0): for placing the rows that
    // are not made. Exact while the row is wide enough for its dots (any row of the popover).
    static int titleWidthFor(int width, bool markShown, qint64 sessions);
    // The height of a row, not being renamed, whose title takes `lines` lines.
    static int heightForLines(int lines);

    TaskRow(AppModel& model, const TaskItem& task, QWidget* parent = nullptr);

    const TaskItem& task() const { return m_task; }
    // The task as the model holds it now; the rename in progress, if any, stays.
    void setTask(const TaskItem& task);

    // Whether the row shows the current-task mark: the model's current task is this one.
    bool isCurrent() const;
    bool showsCurrentMark() const;

    bool isEditing() const { return m_editing; }
    QString draft() const;
    void startRenaming();
    // Saves the draft and ends editing; nothing while not editing.
    void finishRenaming();
    // Ends editing without saving.
    void cancelRenaming();

    void setReduceMotion(bool on);

    // The context menu for the task as it is now; the caller owns it. Its actions call the model
    // when triggered, so tests trigger them instead of running the menu.
    QMenu* makeMenu(QWidget* parent = nullptr);
    // "1 session", "2 sessions"...
    static QString estimateLabel(int sessions);

    CheckCircle& checkCircle() const { return *m_check; }
    TaskTitle& title() const { return *m_title; }
    QLineEdit& renameField() const { return *m_field; }
    SessionDots& dots() const { return *m_dots; }

    // The row's height at a width, also while renaming (when it depends on no width).
    int heightForWidth(int width) const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void endEditing();

    AppModel& m_model;
    TaskItem m_task;
    bool m_editing = false;
    CheckCircle* m_check;
    TaskTitle* m_title;
    QLineEdit* m_field;
    QWidget* m_mark;
    SessionDots* m_dots;
};

} // namespace pendril
