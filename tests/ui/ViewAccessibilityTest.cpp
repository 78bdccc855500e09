// What the views tell a screen reader, read through Qt's accessibility interface as the desktop's
// bridge reads it: each control's role, name, description and states, and the change events a
// press sends (a reader speaks a change of state under the focus, not a rename).

#include "popover/PopoverHarness.h"
#include "support/FakeMotionPreference.h"
#include "tasks/TaskViewsFixture.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/PillButton.h"
#include "ui/look/PillTabs.h"
#include "ui/popover/ControlsView.h"
#include "ui/popover/HeaderView.h"
#include "ui/popover/MusicRow.h"
#include "ui/popover/PhaseMenu.h"
#include "ui/popover/PopoverView.h"
#include "ui/popover/TimerSection.h"
#include "ui/settings/FormStepper.h"
#include "ui/settings/GeneralSettings.h"
#include "ui/settings/GoalSettings.h"
#include "ui/tasks/CheckCircle.h"
#include "ui/tasks/TaskListView.h"
#include "ui/tasks/TaskRow.h"
#include "ui/tasks/TaskRowStack.h"
#include "ui/timer/EditableTime.h"
#include "ui/timer/TimerFace.h"
#include "window/WindowFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

#include <functional>
#include <vector>

namespace pendril {
namespace {

// The events the views send, as the bridge would get them.
struct SentEvent {
    QAccessible::Event type;
    QObject* object;
    QAccessible::State changed;
};

std::vector<SentEvent>& sentEvents()
{
    static std::vector<SentEvent> events;
    return events;
}

void recordEvent(QAccessibleEvent* event)
{
    QAccessible::State changed;
    if (event->type() == QAccessible::StateChanged) {
        changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    }
    sentEvents().push_back({event->type(), event->object(), changed});
}

// Records every notice the views send while it lives.
class EventRecorder {
public:
    EventRecorder()
        : m_previous(AccessibleNotice::setObserver(recordEvent))
    {
        sentEvents().clear();
    }
    ~EventRecorder() { AccessibleNotice::setObserver(m_previous); }

    void clear() { sentEvents().clear(); }
    int count(const QObject* object, QAccessible::Event type) const
    {
        int n = 0;
        for (const SentEvent& event : sentEvents()) {
            n += event.object == object && event.type == type ? 1 : 0;
        }
        return n;
    }
    int checkedChanges(const QObject* object) const
    {
        int n = 0;
        for (const SentEvent& event : sentEvents()) {
            n += event.object == object && event.type == QAccessible::StateChanged &&
                         event.changed.checked
                     ? 1
                     : 0;
        }
        return n;
    }

private:
    AccessibleNotice::Observer m_previous;
};

QAccessibleInterface* spoken(QWidget* widget)
{
    return widget != nullptr ? QAccessible::queryAccessibleInterface(widget) : nullptr;
}

QString labelOf(QAccessibleInterface* control)
{
    const auto labels = control->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

// One expectation on a control: what a reader is told of it.
struct Spoken {
    const char* what;
    std::function<QWidget*()> control;
    QAccessible::Role role;
    QString name;
    QString description = {};
    // Checked when set; unset: not checkable.
    std::optional<bool> checked = std::nullopt;
    bool hasPopup = false;
    QString label = {};
};

void expectSpoken(const Spoken& c)
{
    SCOPED_TRACE(c.what);
    QAccessibleInterface* control = spoken(c.control());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->role(), c.role);
    EXPECT_EQ(control->text(QAccessible::Name), c.name);
    EXPECT_EQ(control->text(QAccessible::Description), c.description);
    const QAccessible::State state = control->state();
    EXPECT_EQ(bool(state.checkable), c.checked.has_value());
    EXPECT_EQ(bool(state.checked), c.checked.value_or(false));
    EXPECT_EQ(bool(state.hasPopup), c.hasPopup);
    EXPECT_EQ(labelOf(control), c.label);
}

class PopoverAccessibility : public testing::Test {
protected:
    void SetUp() override
    {
        done.isDone = true;
        done.completedAt = harness.now;
        harness.putTasks(TaskList({write, read, done}));
        harness.defaults->setValue(QStringLiteral("currentTaskID"), IdText::format(write.id));
        model = &harness.start();
        view = std::make_unique<PopoverView>(*model, nullptr, &motion, [] {});
        view->resize(PopoverView::columnWidth, 700);
        ASSERT_TRUE(test::showActive(*view));
    }

    QAbstractButton* mainButton() const { return view->findChild<ControlsView*>()->mainButton(); }
    TaskRow* row(const TaskItem& task) const
    {
        return view->taskList()->findChild<TaskRowStack*>()->row(task.id);
    }
    EditableTime* time() const { return view->timerSection().face()->time(); }

    test::ModelHarness harness;
    test::FakeMotionPreference motion;
    TaskItem write = test::task(QStringLiteral("Write"));
    TaskItem read = test::task(QStringLiteral("Read"));
    TaskItem done = test::task(QStringLiteral("Post"));
    AppModel* model = nullptr;
    std::unique_ptr<PopoverView> view;
};

TEST_F(PopoverAccessibility, ControlsTasksAndMenusSayWhatTheyAre)
{
    // A menu's button says so after its tooltip.
    const auto opensMenu = [](const QWidget* button) {
        return button->toolTip().isEmpty() ? QStringLiteral("Opens a menu")
                                           : button->toolTip() + QStringLiteral(". Opens a menu");
    };
    QWidget* more = nullptr;
    for (auto* button : view->header().findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("More")) {
            more = button;
        }
    }
    ASSERT_NE(more, nullptr);
    const std::vector<Spoken> cases{
        {"the main button, idle",
         [this] { return mainButton(); },
         QAccessible::CheckBox,
         "Start",
         {},
         false},
        {"the time, idle: a button that opens the minutes", [this] { return time(); },
         QAccessible::Button, "25:00 remaining", "Type a new length in minutes"},
        {"the current task's row", [this] { return row(write); }, QAccessible::ListItem, "Write",
         "Current focus task", false},
        {"an open task's row",
         [this] { return row(read); },
         QAccessible::ListItem,
         "Read",
         {},
         false},
        {"a done task's row",
         [this] { return row(done); },
         QAccessible::ListItem,
         "Post",
         {},
         true},
        {"the current task's tick, labelled by its row",
         [this] { return &row(write)->checkCircle(); }, QAccessible::CheckBox, "Mark as done",
         "Current focus task", false, false, "Write"},
        {"a done task's tick",
         [this] { return &row(done)->checkCircle(); },
         QAccessible::CheckBox,
         "Mark as not done",
         {},
         true,
         false,
         "Post"},
        {"the task list", [this] { return view->taskList()->findChild<TaskRowStack*>(); },
         QAccessible::List, "Tasks", "3 tasks"},
        {"the phase menu", [this] { return view->findChild<PhaseMenu*>(); }, QAccessible::Button,
         "Phase: Focus", opensMenu(view->findChild<PhaseMenu*>()), std::nullopt, true},
        {"the More menu", [more] { return more; }, QAccessible::Button, "More", opensMenu(more),
         std::nullopt, true},
    };
    for (const Spoken& c : cases) {
        expectSpoken(c);
    }

    // The time speaks for the text drawn in it: one element, reached by Tab.
    EXPECT_EQ(spoken(time())->childCount(), 0);
    EXPECT_TRUE(time()->focusPolicy() & Qt::TabFocus);
    // The popover opens on the main button, named, not on a nameless column.
    EXPECT_EQ(view->window()->focusWidget(), mainButton());
}

TEST_F(PopoverAccessibility, APressChangesAStateTheReaderSpeaks)
{
    EventRecorder events;
    mainButton()->click();
    EXPECT_EQ(events.checkedChanges(mainButton()), 1);
    expectSpoken({"the main button, running",
                  [this] { return mainButton(); },
                  QAccessible::CheckBox,
                  "Pause",
                  {},
                  true});
    // Running, the time is still reached by Tab, as text.
    expectSpoken({"the time, running", [this] { return time(); }, QAccessible::StaticText,
                  "25:00 remaining"});
    EXPECT_TRUE(time()->focusPolicy() & Qt::TabFocus);

    events.clear();
    mainButton()->click();
    EXPECT_EQ(events.checkedChanges(mainButton()), 1);
    EXPECT_EQ(spoken(mainButton())->text(QAccessible::Name), "Resume");
    EXPECT_FALSE(spoken(mainButton())->state().checked);

    // The tick: checked once its task is done, with the change told.
    CheckCircle& tick = row(read)->checkCircle();
    events.clear();
    tick.click();
    EXPECT_TRUE(spoken(&tick)->state().checked);
    EXPECT_EQ(events.checkedChanges(&tick), 1);
}

TEST_F(PopoverAccessibility, TheClockTellsOnlyRealChanges)
{
    mainButton()->click();
    EventRecorder events;
    // Three ticks within one shown second, then the next second.
    for (int i = 0; i < 3; ++i) {
        harness.now = harness.now.addMSecs(200);
        model->tick();
    }
    EXPECT_EQ(events.count(time(), QAccessible::NameChanged), 0) << "the text did not change";
    harness.now = harness.now.addMSecs(400);
    model->tick();
    EXPECT_EQ(events.count(time(), QAccessible::NameChanged), 1);
    EXPECT_EQ(spoken(time())->text(QAccessible::Name), "24:59 remaining");
}

TEST(SettingsAccessibility, ControlsCarryTheirRowsLabel)
{
    test::WindowFixture f;
    AppSettings& settings = f.start().settings();
    GeneralSettings general(f.environment());
    general.show();
    GoalSettings goals(f.environment());
    goals.show();
    auto* show = general.findChild<QComboBox*>();
    auto* theme = general.findChild<PillTabs*>();
    FormStepper* goal = goals.goalStepper();
    ASSERT_TRUE(show && theme && goal);

    EXPECT_EQ(labelOf(spoken(show)), "Show");
    // A segmented picker: a group named by its label, its segments radio buttons, the selected
    // one checked.
    QAccessibleInterface* group = spoken(theme);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), "Theme");
    const std::vector<Spoken> segments{
        {"System, selected",
         [theme] { return theme->segments().at(0); },
         QAccessible::RadioButton,
         "System",
         {},
         true},
        {"Light",
         [theme] { return theme->segments().at(1); },
         QAccessible::RadioButton,
         "Light",
         {},
         false},
    };
    for (const Spoken& c : segments) {
        expectSpoken(c);
    }
    EventRecorder events;
    settings.setAppearance(AppearanceMode::light);
    EXPECT_EQ(events.checkedChanges(theme->segments().at(0)), 1);
    EXPECT_EQ(events.checkedChanges(theme->segments().at(1)), 1);
    EXPECT_TRUE(spoken(theme->segments().at(1))->state().checked);

    // The goal stepper: one spin box that speaks its value, stepped by the arrows.
    QAccessibleInterface* stepper = spoken(goal);
    EXPECT_EQ(stepper->role(), QAccessible::SpinBox);
    EXPECT_EQ(stepper->childCount(), 0) << "its buttons are for the pointer";
    ASSERT_NE(stepper->valueInterface(), nullptr);
    const double before = stepper->valueInterface()->currentValue().toDouble();
    const double step = stepper->valueInterface()->minimumStepSize().toDouble();
    events.clear();
    goal->setFocus();
    QTest::keyClick(goal, Qt::Key_Up);
    EXPECT_EQ(stepper->valueInterface()->currentValue().toDouble(), before + step);
    EXPECT_EQ(events.count(goal, QAccessible::ValueChanged), 1);
    EXPECT_EQ(stepper->text(QAccessible::Name), goal->valueLabel()->text());
}

// A widget class without a meta-object of its own answers with the traits, not with what Qt
// gives its base class; a name set before the traits (which caches an interface) does not
// stick.
class PlainToggle : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void paintEvent(QPaintEvent*) override {}
};

TEST(AccessibleTraits, WinOverTheClassAndOverAnEarlierInterface)
{
    PlainToggle toggle;
    toggle.setAccessibleName(QStringLiteral("Sound"));
    ASSERT_NE(spoken(&toggle), nullptr);
    bool on = false;
    AccessibleTraits::attach(
        toggle, {.role = QAccessible::CheckBox, .state = [&on](QAccessible::State& state) {
                     state.checkable = true;
                     state.checked = on;
                 }});
    QAccessibleInterface* control = spoken(&toggle);
    EXPECT_EQ(control->role(), QAccessible::CheckBox);
    EXPECT_EQ(control->text(QAccessible::Name), "Sound");
    on = true;
    EXPECT_TRUE(control->state().checked);
    EXPECT_TRUE(control->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
}

} // namespace
} // namespace pendril
