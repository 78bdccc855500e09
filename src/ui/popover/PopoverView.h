#pragma once

#include "TabSwitcher.h"

#include <QWidget>

#include <functional>

class QShortcut;
class QVBoxLayout;

namespace pendril {

class AppModel;
class ControlsView;
class HeaderView;
class SessionStatusRow;
class MotionPreference;
class ProgressTab;
class TaskListView;
class TimerSection;
class Windows;

// The popover's root: one column 348 wide holding the header, the status line, the timer
// section, the controls, the music row, the tab switcher and, in an area 236 high, the task list
// or the progress tab. On a screen too short for the whole column the task list's area alone
// gives up height, down to a few rows. Made once and kept for the process, so the chosen tab
// survives closing and opening. It owns the popover's keys: Ctrl+1 and Ctrl+2 pick a tab, Ctrl+S
// opens the statistics and Ctrl+Comma the settings (nothing without `windows`), Ctrl+Q quits.
//
// No text field takes the focus when the popover opens, and closing it saves a rename in
// progress; switching tabs drops the task list's local state (the rename is saved first, the
// add field's text goes).
class PopoverView : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 348;
    static constexpr int tabAreaHeight = 236;
    static constexpr int minimumTabAreaHeight = 120;

    // `windows` and `motion` may be null and must outlive the view; `quit` defaults to the
    // application's quit, queued.
    PopoverView(AppModel& model, Windows* windows, const MotionPreference* motion,
                std::function<void()> quit = {}, QWidget* parent = nullptr);

    // The column's own width; a window held narrower (a narrow screen) may take it down to the
    // rows' least width.
    QSize sizeHint() const override;

    PopoverTab tab() const { return m_tab; }
    // Shows the tab's content; `animated` glides the switcher's selection.
    void setTab(PopoverTab tab, bool animated);

    TabSwitcher& tabSwitcher() const { return *m_switcher; }
    HeaderView& header() const { return *m_header; }
    SessionStatusRow& statusRow() const { return *m_status; }
    TimerSection& timerSection() const { return *m_timer; }
    // The task list while the Tasks tab shows, else null.
    TaskListView* taskList() const { return m_taskList; }
    // The progress tab while it shows, else null.
    ProgressTab* progressTab() const { return m_progressTab; }
    // The area the tab content fills.
    QWidget& tabArea() const { return *m_tabArea; }
    // The popover's keys, for the tests.
    QList<QShortcut*> shortcuts() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showContent();
    void keepFocusOffFields();
    void focusSelectedTab();
    QShortcut* addShortcut(const QKeySequence& keys, std::function<void()> action);

    AppModel& m_model;
    Windows* m_windows;
    const MotionPreference* m_motion;
    PopoverTab m_tab = PopoverTab::tasks;
    HeaderView* m_header;
    SessionStatusRow* m_status;
    TimerSection* m_timer;
    ControlsView* m_controls;
    TabSwitcher* m_switcher;
    QWidget* m_tabArea;
    QVBoxLayout* m_tabLayout;
    QWidget* m_content = nullptr;
    TaskListView* m_taskList = nullptr;
    ProgressTab* m_progressTab = nullptr;
};

} // namespace pendril
