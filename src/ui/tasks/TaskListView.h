#pragma once

#include "app/AppModel.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;
class QScrollArea;

namespace pendril {

class AddTaskField;
class MotionPreference;
class TaskRowStack;

// The popover's Tasks tab: the "TODAY" header with "Clear done" and the done-of-total count, the
// rows (or an empty state when there are none) and the add field. It owns no data: every change
// goes through the model, and the kind of each change of the list decides whether the rows
// animate.
class TaskListView : public QWidget {
    Q_OBJECT

public:
    // Whether a change of this kind slides and fades the rows. Adding, deleting and clearing
    // always do; the re-sort after a tick does unless Reduce Motion is on; a drag's move, a tick
    // itself, a rename, an estimate, a credit and a replaced list never do.
    static bool animates(TaskListChange::Kind kind, bool reduceMotion);

    // "2 / 5"; none without tasks.
    static QString countText(qsizetype done, qsizetype total);

    // What a screen reader is told of a change from `before` to `after` that no control under the
    // focus states: the task added, or each task the re-sort after a tick moves ("Write moved
    // down to the done tasks"; `before` is then the list as the last re-sort left it). Empty for
    // every other change.
    static QString spokenChange(TaskListChange::Kind kind, const QList<TaskItem>& before,
                                const QList<TaskItem>& after);

    // `motion` may be null (no Reduce Motion) and must outlive the view.
    TaskListView(AppModel& model, const MotionPreference* motion, QWidget* parent = nullptr);

    // Saves a rename in progress, as a click elsewhere would: the popover closing or the tab
    // switching ends it this way.
    void finishEditing();

    TaskRowStack& rows() const { return *m_rows; }
    AddTaskField& addField() const { return *m_addField; }
    QAbstractButton& clearDoneButton() const { return *m_clearDone; }
    QLabel& countLabel() const { return *m_count; }
    QScrollArea& scrollArea() const { return *m_scroll; }
    // Whether the empty state shows (or is fading in).
    bool showsEmptyState() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void apply(TaskListChange change);
    void announce(TaskListChange::Kind kind);
    void updateHeader();
    void styleScrollBar();
    bool reduceMotion() const;

    AppModel& m_model;
    const MotionPreference* m_motion;
    QAbstractButton* m_clearDone;
    QLabel* m_count;
    QScrollArea* m_scroll;
    TaskRowStack* m_rows;
    class TaskListEmptyState* m_empty;
    AddTaskField* m_addField;
    // The tasks as the last change but a tick left them, kept only while something listens:
    // shared with the model's list, which copies it at its next change.
    std::optional<QList<TaskItem>> m_spokenItems;
};

} // namespace pendril
