#include "PopoverView.h"

#include "app/AppModel.h"
#include "app/Windows.h"
#include "core/base/ApplicationQuit.h"
#include "platform/MotionPreference.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/PillButton.h"
#include "ui/look/SpringAnimation.h"
#include "ui/popover/ControlsView.h"
#include "ui/popover/HeaderView.h"
#include "ui/popover/MusicRow.h"
#include "ui/popover/SessionStatusRow.h"
#include "ui/popover/TimerSection.h"
#include "ui/progress/ProgressTab.h"
#include "ui/tasks/TaskListView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace pendril {

namespace {

// The tab content that was just replaced, drawn over the new one and fading out with the spring
// that changed the tab; it takes no clicks and goes when the fade ends.
class FadingSnapshot : public QWidget {
public:
    FadingSnapshot(const QPixmap& picture, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture)
        , m_opacity(Spring(0.5, 0.85), 1.0)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
        connect(&m_opacity, &SpringAnimation::valueChanged, this, [this](double value) {
            update();
            if (value <= 0.02) {
                deleteLater();
            }
        });
        connect(&m_opacity, &QAbstractAnimation::finished, this, &QObject::deleteLater);
        show();
        raise();
        m_opacity.animateTo(0.0);
        if (m_opacity.value() <= 0.0) {
            deleteLater();
        }
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setOpacity(std::clamp(m_opacity.value(), 0.0, 1.0));
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
    SpringAnimation m_opacity;
};

// The tab content's area: asks for its full height, and takes less only when the column must.
class TabArea : public QWidget {
public:
    using QWidget::QWidget;

    QSize sizeHint() const override
    {
        return {PopoverView::columnWidth, PopoverView::tabAreaHeight};
    }
    QSize minimumSizeHint() const override { return {0, minimumHeight()}; }
};

} // namespace

PopoverView::PopoverView(AppModel& model, Windows* windows, const MotionPreference* motion,
                         std::function<void()> quit, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_windows(windows)
    , m_motion(motion)
{
    setMaximumWidth(columnWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Each row with the space around it, top-down.
    const auto addRow = [column](QWidget* row, int top, int sides,
                                 Qt::Alignment alignment = Qt::Alignment()) {
        auto* box = new QVBoxLayout;
        box->setContentsMargins(sides, top, sides, 0);
        box->addWidget(row, 0, alignment);
        column->addLayout(box);
    };
    if (!quit) {
        quit = quitApplication;
    }
    m_header = new HeaderView(model, windows, quit, this);
    addRow(m_header, 20, 16);
    m_status = new SessionStatusRow(model, this);
    addRow(m_status, 12, 0);
    m_timer = new TimerSection(model, windows, model.clock(), this);
    m_timer->setReduceMotion(motion != nullptr && motion->reduceMotion());
    addRow(m_timer, 12, 0, Qt::AlignHCenter);
    m_controls = new ControlsView(model, this);
    addRow(m_controls, 20, 0);
    addRow(new MusicRow(model, this), 20, 16);

    m_switcher = new TabSwitcher(this);
    addRow(m_switcher, 12, 16);
    connect(m_switcher, &TabSwitcher::picked, this, [this](PopoverTab tab) { setTab(tab, true); });

    m_tabArea = new TabArea(this);
    m_tabArea->setMaximumHeight(tabAreaHeight);
    m_tabLayout = new QVBoxLayout(m_tabArea);
    m_tabLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tabArea);
    showContent();

    // The focus goes to the tab picked, so a screen reader says which tab shows.
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_1), [this] {
        setTab(PopoverTab::tasks, true);
        focusSelectedTab();
    });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_2), [this] {
        setTab(PopoverTab::progress, true);
        focusSelectedTab();
    });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        if (m_windows != nullptr) {
            m_windows->show(Pane::statistics);
        }
    });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] {
        if (m_windows != nullptr) {
            m_windows->showSettings();
        }
    });
    addShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), std::move(quit));
}

QShortcut* PopoverView::addShortcut(const QKeySequence& keys, std::function<void()> action)
{
    // On the popover's window only: the main window has keys of its own.
    auto* shortcut = new QShortcut(keys, this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, std::move(action));
    return shortcut;
}

QList<QShortcut*> PopoverView::shortcuts() const
{
    return findChildren<QShortcut*>(Qt::FindDirectChildrenOnly);
}

void PopoverView::setTab(PopoverTab tab, bool animated)
{
    m_switcher->setTab(tab, animated);
    if (tab == m_tab) {
        return;
    }
    m_tab = tab;
    // The swap takes part in the change's spring: the old content fades over the new one.
    QPixmap previous;
    if (animated && m_content != nullptr && isVisible()) {
        previous = m_content->grab();
    }
    showContent();
    if (!previous.isNull()) {
        new FadingSnapshot(previous, m_tabArea);
    }
}

void PopoverView::showContent()
{
    if (m_taskList != nullptr) {
        // The rename in progress is saved; the rows and the add field go with their state.
        m_taskList->finishEditing();
    }
    // A focus in the content goes with it; one elsewhere stays (on the tab switcher, whose
    // arrows are switching the tabs, ring and all).
    const QWidget* focused = window()->focusWidget();
    const bool focusGoes = focused == nullptr || focused == this ||
                           (m_content != nullptr && m_content->isAncestorOf(focused));
    delete m_content;
    m_taskList = nullptr;
    m_progressTab = nullptr;
    switch (m_tab) {
    case PopoverTab::tasks:
        m_taskList = new TaskListView(m_model, m_motion, m_tabArea);
        m_content = m_taskList;
        break;
    case PopoverTab::progress:
        m_progressTab = new ProgressTab(m_model, m_model.clock(), m_model.dayCalendar(), m_tabArea);
        m_content = m_progressTab;
        break;
    }
    m_tabLayout->addWidget(m_content);
    // The task list scrolls in whatever height it gets; the progress tab does not, so with it
    // the column keeps its full height and scrolls as a whole where the screen is short.
    m_tabArea->setMinimumHeight(m_tab == PopoverTab::tasks ? minimumTabAreaHeight : tabAreaHeight);
    m_content->show();
    if (focusGoes) {
        keepFocusOffFields();
    }
}

void PopoverView::focusSelectedTab()
{
    const int selected = m_switcher->selectedIndex();
    if (selected >= 0 && selected < m_switcher->segments().size()) {
        m_switcher->segments().at(selected)->setFocus(Qt::ShortcutFocusReason);
    }
}

void PopoverView::keepFocusOffFields()
{
    // The window would hand the focus to its first field (the add field) when it is activated;
    // the main timer button holds it instead, so a screen reader says where the user is, and
    // passes keys such as Escape on to the window.
    QWidget* focused = window()->focusWidget();
    if (focused == nullptr || focused == this || isAncestorOf(focused)) {
        m_controls->mainButton()->setFocus(Qt::OtherFocusReason);
    }
}

QSize PopoverView::sizeHint() const
{
    return {columnWidth, QWidget::sizeHint().height()};
}

bool PopoverView::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        // The desktop tells a screen reader of the activation after the focus came back: told
        // again once the event loop runs, the focus is what the reader says after the window.
        QTimer::singleShot(0, this, [this] {
            if (QWidget* focused = window()->focusWidget(); focused != nullptr && isVisible()) {
                AccessibleNotice::focusAgain(*focused);
            }
        });
    }
    return QWidget::event(event);
}

void PopoverView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // What the clock did while the popover was hidden shows now.
    m_status->setFollowsClock(true);
    m_timer->setFollowsClock(true);
    if (m_progressTab != nullptr) {
        // The day may have changed while the popover was closed.
        m_progressTab->refresh();
    }
    // Reduce Motion is read when the popover opens: the desktop setting may have changed.
    m_timer->setReduceMotion(m_motion != nullptr && m_motion->reduceMotion());
    keepFocusOffFields();
}

void PopoverView::hideEvent(QHideEvent* event)
{
    if (m_taskList != nullptr) {
        m_taskList->finishEditing();
    }
    keepFocusOffFields();
    // Hidden, the popover does no work per second.
    m_status->setFollowsClock(false);
    m_timer->setFollowsClock(false);
    QWidget::hideEvent(event);
}

} // namespace pendril
