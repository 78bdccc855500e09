// What the views tell a screen reader, read through Qt's accessibility interface as the desktop's
// bridge reads it: each control's role, name, description and states, and the change events a
// press sends (a reader speaks a change of state under the focus, not a rename).

#include "ServicesModel.h"
#include "popover/PopoverHarness.h"
#include "support/FakeMotionPreference.h"
#include "tasks/TaskViewsFixture.h"
#include "ui/look/AccessibleApplication.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/HeatmapView.h"
#include "ui/look/IconButton.h"
#include "ui/look/LookStyle.h"
#include "ui/look/MenuOpening.h"
#include "ui/look/PillButton.h"
#include "ui/look/PillTabs.h"
#include "ui/look/StatBlock.h"
#include "ui/popover/ControlsView.h"
#include "ui/popover/CurrentTaskPicker.h"
#include "ui/popover/HeaderView.h"
#include "ui/popover/MusicRow.h"
#include "ui/popover/PhaseMenu.h"
#include "ui/popover/PopoverView.h"
#include "ui/popover/TimerSection.h"
#include "ui/progress/GoalRing.h"
#include "ui/progress/ProgressTab.h"
#include "ui/settings/DistractingSitesSection.h"
#include "ui/settings/FocusSettings.h"
#include "ui/settings/FormStepper.h"
#include "ui/settings/GeneralSettings.h"
#include "ui/settings/GoalSettings.h"
#include "ui/settings/MusicSettings.h"
#include "ui/settings/NumberField.h"
#include "ui/settings/TimerSettings.h"
#include "ui/stats/DailyFocusChart.h"
#include "ui/stats/StatsView.h"
#include "ui/tasks/AddTaskField.h"
#include "ui/tasks/CheckCircle.h"
#include "ui/tasks/TaskListView.h"
#include "ui/tasks/TaskRow.h"
#include "ui/tasks/TaskRowStack.h"
#include "ui/timer/EditableTime.h"
#include "ui/timer/PhaseGlyph.h"
#include "ui/timer/SymbolGrid.h"
#include "ui/timer/SymbolPickerButton.h"
#include "ui/timer/SymbolPopover.h"
#include "ui/timer/TimerFace.h"
#include "window/WindowFixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <vector>

namespace pendril {
namespace {

// The events the views send, as the bridge would get them.
struct SentEvent {
    QAccessible::Event type;
    QObject* object;
    QAccessible::State changed;
    // What a shown notification says, read as it shows.
    QString shownNotification;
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
    QString notification;
    QAccessibleInterface* source = event->accessibleInterface();
    if (event->type() == QAccessible::ObjectShow && source != nullptr &&
        source->role() == QAccessible::Notification) {
        notification = source->text(QAccessible::Name);
    }
    sentEvents().push_back({event->type(), event->object(), changed, notification});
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

    QStringList announcements() const
    {
        QStringList said;
        for (const SentEvent& event : sentEvents()) {
            if (!event.shownNotification.isEmpty()) {
                said << event.shownNotification;
            }
        }
        return said;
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

// The menu item a reader is on: the one its menu reports as focused.
QString focusedItem(QMenu& menu)
{
    QAccessibleInterface* items = spoken(&menu);
    for (int i = 0; i < items->childCount(); ++i) {
        QAccessibleInterface* item = items->child(i);
        if (item != nullptr && item->state().focused) {
            return item->text(QAccessible::Name);
        }
    }
    return {};
}

// The names of a menu's items a reader hears as checked.
QStringList checkedItems(QMenu& menu)
{
    QStringList names;
    QAccessibleInterface* items = spoken(&menu);
    for (int i = 0; i < items->childCount(); ++i) {
        QAccessibleInterface* item = items->child(i);
        if (item != nullptr && item->state().checked) {
            names << item->text(QAccessible::Name);
        }
    }
    return names;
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
    // Selected when set; unset: not selectable.
    std::optional<bool> selected = std::nullopt;
    // Read only when set; unset: not looked at.
    std::optional<bool> readOnly = std::nullopt;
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
    EXPECT_EQ(bool(state.selectable), c.selected.has_value());
    EXPECT_EQ(bool(state.selected), c.selected.value_or(false));
    if (c.readOnly) {
        EXPECT_EQ(bool(state.readOnly), *c.readOnly);
        EXPECT_FALSE(state.editable);
    }
}

// A field is spoken as an editable text by its name, its whole text one run of attributes (a
// reader splitting the line by runs would otherwise drop the last character).
void expectReadWhole(QLineEdit* edit, const QString& name, const QString& value)
{
    QAccessibleInterface* field = spoken(edit);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->role(), QAccessible::EditableText);
    EXPECT_EQ(field->text(QAccessible::Name), name);
    EXPECT_EQ(field->text(QAccessible::Value), value);
    QAccessibleTextInterface* text = field->textInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(field->editableTextInterface(), nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), value);
    for (int offset = 0; offset <= value.size(); ++offset) {
        int start = -1;
        int end = -1;
        EXPECT_TRUE(text->attributes(offset, &start, &end).isEmpty());
        EXPECT_EQ(start, 0) << "at " << offset;
        EXPECT_EQ(end, value.size()) << "at " << offset;
    }
}

class PopoverAccessibility : public testing::Test {
protected:
    void SetUp() override
    {
        // As at the program's start: the program's own accessible interfaces come before any view.
        AccessibleApplication::install();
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
        {"the main button, idle", [this] { return mainButton(); }, QAccessible::Button, "Start"},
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

// A press on a focused button whose title says what it does next: the button comes to a reader
// as a new button under the focus, named by its new title (a rename alone is not spoken).
void expectPressHeardAs(QAbstractButton& button, const QString& now,
                        const std::optional<QString>& hint = std::nullopt)
{
    button.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button.hasFocus());
    const QAccessible::Id before = QAccessible::uniqueId(spoken(&button));
    EventRecorder events;
    button.click();
    QAccessibleInterface* pressed = spoken(&button);
    EXPECT_EQ(pressed->role(), QAccessible::Button);
    EXPECT_EQ(pressed->text(QAccessible::Name), now);
    if (hint) {
        EXPECT_EQ(pressed->text(QAccessible::Description), *hint);
    }
    EXPECT_FALSE(pressed->state().checkable) << "its title says what it does, not a state";
    EXPECT_NE(QAccessible::uniqueId(pressed), before) << "a new object to a reader";
    EXPECT_EQ(events.count(&button, QAccessible::Focus), 1);
}

// A press is heard by what it changed: the main button by its new title; a task's tick is a
// check box whose state changes.
TEST_F(PopoverAccessibility, APressIsHeardByWhatItChanged)
{
    const struct {
        const char* what;
        QString now;
    } presses[]{{"Start", "Pause"}, {"Pause", "Resume"}, {"Resume", "Pause"}};
    for (const auto& c : presses) {
        SCOPED_TRACE(c.what);
        expectPressHeardAs(*mainButton(), c.now);
    }
    // Skip keeps its title; its hint says which phase the press went to.
    QAbstractButton* skip = view->findChild<ControlsView*>()->skipButton();
    const struct {
        const char* what;
        QString hint;
    } skips[]{{"Skip in a focus phase", "Skip the break"},
              {"Skip on a break", "Skip to the break"}};
    for (const auto& c : skips) {
        SCOPED_TRACE(c.what);
        expectPressHeardAs(*skip, QStringLiteral("Skip"), c.hint);
    }

    // The seconds running change no title and tell nothing.
    EventRecorder events;
    const QAccessible::Id main = QAccessible::uniqueId(spoken(mainButton()));
    harness.now = harness.now.addSecs(2);
    model->tick();
    EXPECT_EQ(QAccessible::uniqueId(spoken(mainButton())), main);
    EXPECT_EQ(events.count(mainButton(), QAccessible::Focus), 0);

    // The tick: checked once its task is done, with the change told.
    CheckCircle& tick = row(read)->checkCircle();
    events.clear();
    tick.click();
    EXPECT_TRUE(spoken(&tick)->state().checked);
    EXPECT_EQ(events.checkedChanges(&tick), 1);
}

TEST(MusicRowAccessibility, TheSoundButtonIsHeardByWhatItNowDoes)
{
    test::ServicesModel f;
    f.model->settings().setMusicSource(MusicSource::spotify);
    MusicRow row(*f.model);
    ASSERT_TRUE(test::showActive(row));
    const struct {
        const char* what;
        QString now;
    } presses[]{{"Turn sound on", "Turn sound off"}, {"Turn sound off", "Turn sound on"}};
    for (const auto& c : presses) {
        SCOPED_TRACE(c.what);
        expectPressHeardAs(*row.soundButton(), c.now);
    }
}

// The volume is drawn fully transparent while nothing plays and neither the pointer nor the
// keyboard is on it; Qt counts it as shown all along. A reader is told when it comes into sight
// and when it goes out of it, or it keeps reading the volume as it first found it.
TEST(MusicRowAccessibility, TheVolumeTellsWhenItComesIntoSightAndGoesOut)
{
    test::ServicesModel f;
    QWidget window;
    MusicRow row(*f.model, &window);
    auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"), &window);
    ASSERT_TRUE(test::showActive(window));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    QSlider* volume = row.volume();
    const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(volume->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(test::waitUntil([fade] { return fade->opacity() == 0; }));
    ASSERT_TRUE(spoken(volume)->state().invisible);

    EventRecorder events;
    volume->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([fade] { return fade->opacity() == 1; }));
    EXPECT_FALSE(spoken(volume)->state().invisible);
    EXPECT_EQ(events.count(volume, QAccessible::ObjectShow), 1);
    EXPECT_EQ(events.count(volume, QAccessible::ObjectHide), 0);

    elsewhere->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([fade] { return fade->opacity() == 0; }));
    EXPECT_TRUE(spoken(volume)->state().invisible);
    EXPECT_EQ(events.count(volume, QAccessible::ObjectShow), 1);
    EXPECT_EQ(events.count(volume, QAccessible::ObjectHide), 1);
}

// The time keeps one object a reader meets as one kind of thing: the idle button that opens the
// minutes, the running (or paused) text, the group around the minutes field while editing. At
// each change of kind it is a new object; in between it stays the same one.
TEST_F(PopoverAccessibility, TheTimeIsANewObjectWhenItBecomesAnotherKind)
{
    EventRecorder listening;
    QAbstractButton* reset = view->findChild<ControlsView*>()->resetButton();
    const struct {
        const char* what;
        std::function<void()> step;
        QAccessible::Role role;
        QString name;
        bool newObject;
    } steps[]{
        {"started", [this] { mainButton()->click(); }, QAccessible::StaticText, "25:00 remaining",
         true},
        {"a second on",
         [this] {
             harness.now = harness.now.addSecs(1);
             model->tick();
         },
         QAccessible::StaticText, "24:59 remaining", false},
        {"paused", [this] { mainButton()->click(); }, QAccessible::StaticText, "24:59 remaining",
         false},
        {"reset", [reset] { reset->click(); }, QAccessible::Button, "25:00 remaining", true},
        {"editing", [this] { time()->startEditing(); }, QAccessible::Grouping, "Minutes", true},
        {"edit cancelled", [this] { time()->finish(false); }, QAccessible::Button,
         "25:00 remaining", true},
    };
    QAccessible::Id last = QAccessible::uniqueId(spoken(time()));
    for (const auto& c : steps) {
        SCOPED_TRACE(c.what);
        c.step();
        QAccessibleInterface* now = spoken(time());
        EXPECT_EQ(now->role(), c.role);
        EXPECT_EQ(now->text(QAccessible::Name), c.name);
        EXPECT_EQ(QAccessible::uniqueId(now) != last, c.newObject);
        last = QAccessible::uniqueId(now);
        if (c.role != QAccessible::Grouping) {
            EXPECT_TRUE(time()->focusPolicy() & Qt::TabFocus) << "reached by Tab";
        }
    }
}

// The task list's own fields (adding a task, renaming one) are read whole too.
TEST_F(PopoverAccessibility, TheTaskFieldsAreReadWhole)
{
    QLineEdit& add = view->taskList()->findChild<AddTaskField*>()->lineEdit();
    add.setText(QStringLiteral("Buy milk"));
    TaskRow* writeRow = row(write);
    writeRow->startRenaming();
    const struct {
        const char* what;
        QLineEdit* field;
        QString name;
        QString text;
    } cases[]{
        {"the add-task field", &add, "Add a task", "Buy milk"},
        {"a task's rename field", &writeRow->renameField(), "Task", "Write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectReadWhole(c.field, c.name, c.text);
    }
}

// A rename field is focused before it takes the title (a reader takes a first text or caret
// change for the focus and then never says what the field is). The rename ends where it began,
// on the task's tick, a reader hearing the title the tick now carries, and Tab goes on to the
// next task rather than out of the list.
TEST_F(PopoverAccessibility, ARenameIsHeardAsAFieldAndEndsOnItsTasksTick)
{
    QLineEdit& field = row(read)->renameField();
    QList<bool> focusedAtChange;
    const auto note = [&field, &focusedAtChange] { focusedAtChange << field.hasFocus(); };
    QObject::connect(&field, &QLineEdit::textChanged, &field, note);
    QObject::connect(&field, &QLineEdit::cursorPositionChanged, &field, note);
    row(read)->startRenaming();
    ASSERT_FALSE(focusedAtChange.isEmpty());
    EXPECT_FALSE(focusedAtChange.contains(false));
    EXPECT_EQ(field.text(), "Read");
    EXPECT_EQ(field.cursorPosition(), 4);
    row(read)->cancelRenaming();

    const struct {
        const char* what;
        Qt::Key key;
        QString heard;
    } cases[]{
        {"cancelled by Escape", Qt::Key_Escape, "Read"},
        {"saved by Return", Qt::Key_Return, "Read later"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        row(read)->startRenaming();
        ASSERT_TRUE(row(read)->renameField().hasFocus());
        row(read)->renameField().setText(QStringLiteral("Read later"));
        QTest::keyClick(&row(read)->renameField(), c.key);
        CheckCircle& tick = row(read)->checkCircle();
        ASSERT_EQ(view->window()->focusWidget(), &tick);
        EXPECT_EQ(labelOf(spoken(&tick)), c.heard);
        QTest::keyClick(&tick, Qt::Key_Tab);
        EXPECT_EQ(view->window()->focusWidget(), &row(done)->checkCircle());
    }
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

TEST_F(PopoverAccessibility, AddingATaskAndADoneTaskMovingDownAreAnnounced)
{
    EventRecorder events;
    // The list keeps what it compares with only while something listens: from its next change.
    model->renameTask(read.id, QStringLiteral("Read later"));
    EXPECT_TRUE(events.announcements().isEmpty());
    model->addTask(QStringLiteral("Call"));
    EXPECT_EQ(events.announcements(), QStringList{"Call added"});

    // Ticked, a task waits in place; the re-sort that moves it down is what gets told.
    events.clear();
    model->toggleTask(write.id);
    EXPECT_TRUE(events.announcements().isEmpty());
    ASSERT_TRUE(test::waitUntil([&events] { return !events.announcements().isEmpty(); }));
    EXPECT_EQ(events.announcements(), QStringList{"Write moved down to the done tasks"});
}

TEST(TaskListAnnouncement, SaysWhatMovedPastTheOthers)
{
    using Kind = TaskListChange::Kind;
    const auto tasks = [](const QString& marks) {
        // One task a letter: lower case open, upper case done.
        QList<TaskItem> list;
        for (const QChar mark : marks) {
            TaskItem task = test::task(mark.toLower());
            task.id = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000") +
                                        mark.toLower() + QLatin1Char('}'));
            task.isDone = mark.isUpper();
            list << task;
        }
        return list;
    };
    const struct {
        const char* what;
        Kind kind;
        QString before;
        QString after;
        QString said;
    } cases[]{
        {"a task added", Kind::added, "abC", "abdC", "d added"},
        {"a task done, above an open one", Kind::reorderedAfterToggle, "abcD", "acBD",
         "b moved down to the done tasks"},
        {"a done task opened again", Kind::reorderedAfterToggle, "aBC", "acB",
         "c moved up to the open tasks"},
        {"two at once, in the new order", Kind::reorderedAfterToggle, "abcD", "bcdA",
         "d moved up to the open tasks. a moved down to the done tasks"},
        {"the last open task done: nothing moves", Kind::reorderedAfterToggle, "abC", "aBC", ""},
        {"ticked and unticked again", Kind::reorderedAfterToggle, "abC", "abC", ""},
        {"a tick itself (the tick tells it)", Kind::toggled, "ab", "aB", ""},
        {"a drag's move", Kind::moved, "ab", "ba", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TaskListView::spokenChange(c.kind, tasks(c.before), tasks(c.after)), c.said);
    }
}

TEST_F(PopoverAccessibility, OpenMenusAreInTheApplicationsTreeOnTheirCheckedItem)
{
    AccessibleApplication::install();
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    const auto listed = [application](const QObject* window) {
        for (int i = 0; i < application->childCount(); ++i) {
            QAccessibleInterface* child = application->child(i);
            if (child != nullptr && child->object() == window) {
                return application->indexOfChild(child) == i && child->parent() == application;
            }
        }
        return false;
    };
    auto* phase = view->findChild<PhaseMenu*>();
    QMenu* menu = phase->menu();
    const auto item = [menu](const QString& name) {
        QAccessibleInterface* items = spoken(menu);
        for (int i = 0; i < items->childCount(); ++i) {
            if (items->child(i)->text(QAccessible::Name) == name) {
                return items->child(i);
            }
        }
        return static_cast<QAccessibleInterface*>(nullptr);
    };
    EXPECT_TRUE(listed(view->window()));
    EXPECT_FALSE(listed(menu)) << "a closed menu is not in the tree";

    // Opened from the keyboard: in the tree, on its checked item.
    phase->setFocus(Qt::TabFocusReason);
    phase->click();
    ASSERT_TRUE(test::waitUntil([menu] { return menu->isVisible(); }));
    EXPECT_TRUE(listed(menu));
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text(), "Focus");
    menu->hide();
    EXPECT_FALSE(listed(menu));

    // While a phase runs the choices are unavailable: in the program's style the keyboard still
    // lands on the checked one, which a reader hears as disabled, and stops on the next.
    LookStyle look;
    menu->setStyle(&look);
    mainButton()->click();
    phase->click();
    ASSERT_TRUE(test::waitUntil([menu] { return menu->isVisible(); }));
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->text(), "Focus");
    ASSERT_NE(item("Focus"), nullptr);
    EXPECT_TRUE(item("Focus")->state().disabled);
    EXPECT_TRUE(item("Focus")->state().checked);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeAction()->text(), "Short Break") << "a disabled item is not skipped";
    menu->hide();
    menu->setStyle(nullptr);

    // The task picker and the music menu draw their current item's mark as an icon; a reader
    // hears it checked, and the keyboard starts on it.
    model->settings().setMusicSource(MusicSource::spotify);
    auto* music = view->findChild<MusicRow*>();
    QAbstractButton* musicButton = nullptr;
    for (auto* button : music->findChildren<QAbstractButton*>()) {
        if (spoken(button)->state().hasPopup) {
            musicButton = button;
        }
    }
    ASSERT_NE(musicButton, nullptr);
    CurrentTaskPicker* taskPicker = view->timerSection().picker();
    const struct {
        const char* what;
        QAbstractButton* opener;
        QMenu* menu;
        QString current;
    } currentItems[]{
        {"the task picker", taskPicker, taskPicker->menu(), "Write"},
        {"the music menu", musicButton, music->menu(), "Spotify"},
    };
    for (const auto& c : currentItems) {
        SCOPED_TRACE(c.what);
        c.opener->setFocus(Qt::TabFocusReason);
        c.opener->click();
        QMenu* opened = c.menu;
        ASSERT_TRUE(test::waitUntil([opened] { return opened->isVisible(); }));
        EXPECT_TRUE(listed(opened));
        EXPECT_EQ(focusedItem(*opened), c.current);
        EXPECT_EQ(checkedItems(*opened), QStringList{c.current});
        opened->hide();
    }

    // The icon picker too: a group named by what it picks, with the focus on its selected tile.
    SymbolPickerButton picker;
    picker.setPickerName(QStringLiteral("Break icon"));
    picker.setSelection(QStringLiteral("leaf"));
    ASSERT_TRUE(test::showActive(picker));
    picker.click();
    SymbolPopover* popover = picker.popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(test::waitUntil([popover] { return popover->isVisible(); }));
    EXPECT_TRUE(listed(popover));
    ASSERT_NE(popover->focusWidget(), nullptr);
    QAccessibleInterface* tile = spoken(popover->focusWidget());
    EXPECT_EQ(tile->text(QAccessible::Name), "leaf");
    EXPECT_TRUE(tile->state().checked);
    EXPECT_TRUE(tile->state().selected);
    ASSERT_NE(tile->parent(), nullptr);
    EXPECT_EQ(tile->parent()->role(), QAccessible::Grouping);
    EXPECT_EQ(tile->parent()->text(QAccessible::Name), "Break icon");
    popover->close();

    // A push button's own menu (Restore, Add App) says it opens a menu.
    QPushButton restore(QStringLiteral("Restore"));
    auto* backups = new QMenu(&restore);
    backups->addAction(QStringLiteral("Today"));
    backups->addAction(QStringLiteral("Yesterday"));
    restore.setMenu(backups);
    MenuOpening::follow(restore);
    expectSpoken({"a push button's menu", [&restore] { return &restore; }, QAccessible::Button,
                  "Restore", "Opens a menu", std::nullopt, true});
    ASSERT_TRUE(test::showActive(restore));
    restore.setFocus(Qt::TabFocusReason);
    // Opened, it is in the tree (that it starts on its first item from the keyboard was heard in
    // the real program: Qt opens such a menu in a loop of its own).
    backups->popup(restore.mapToGlobal(QPoint(0, restore.height())));
    ASSERT_TRUE(test::waitUntil([backups] { return backups->isVisible(); }));
    EXPECT_TRUE(listed(backups));
    backups->hide();
}

// A push button's own menu (Restore, Suggestions, Add App) opened from the keyboard starts on its
// checked item, else its first, disabled or not (a reader says it is unavailable); opened by the
// pointer, on none. Qt runs such a menu in a loop of its own: where it starts is read from inside
// that loop, once the menu shows.
TEST(MenuOpeningAccessibility, APushButtonsMenuOpensOnItsFirstItemFromTheKeyboard)
{
    struct Item {
        QString text;
        bool checked = false;
        bool enabled = true;
        bool visible = true;
    };
    const Item divider{"-"};
    const struct {
        const char* what;
        std::vector<Item> items;
        bool byPointer;
        QString focused;
    } cases[]{
        {"the first item", {{"Today"}, {"Yesterday"}}, false, "Today"},
        {"past a divider and a hidden item",
         {divider, {"Old", false, true, false}, {"Today"}},
         false,
         "Today"},
        {"the checked item before the first", {{"Today"}, {"Yesterday", true}}, false, "Yesterday"},
        {"a disabled heading first",
         {{"Common distractions", false, false}, {"Mail"}},
         false,
         "Common distractions"},
        {"opened by the pointer: none", {{"Today"}, {"Yesterday"}}, true, ""},
    };
    LookStyle look;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton button(QStringLiteral("Restore"));
        auto* menu = new QMenu(&button);
        menu->setStyle(&look);
        for (const Item& item : c.items) {
            if (item.text == divider.text) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(item.text);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(item.enabled);
            action->setVisible(item.visible);
        }
        button.setMenu(menu);
        MenuOpening::follow(button);
        ASSERT_TRUE(test::showActive(button));
        button.setFocus(Qt::TabFocusReason);
        button.setAttribute(Qt::WA_UnderMouse, c.byPointer);

        // Read once the menu shows and has had its turn to pick an item, then closed.
        std::optional<QString> heard;
        int turnsShown = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, menu, [&] {
            turnsShown += menu->isVisible() ? 1 : 0;
            if (heard || turnsShown == 0 || (menu->activeAction() == nullptr && turnsShown < 3)) {
                return;
            }
            heard = focusedItem(*menu);
            EXPECT_EQ(spoken(menu)->state().invisible, false);
            menu->hide();
        });
        probe.start(1);
        if (c.byPointer) {
            button.click();
        } else {
            QTest::keyClick(&button, Qt::Key_Space);
        }
        probe.stop();
        ASSERT_TRUE(heard.has_value()) << "the menu did not show";
        EXPECT_EQ(*heard, c.focused);
    }
}

// What a reader hears once a menu closes: the control the focus went back to is told focused,
// once, however the menu closed. Qt tells it only when its focus moved (a menu takes the focus
// once a key moves in it); else the reader stayed on the closed menu's item. Told = a notice sent,
// or a focus change in Qt, which the bridge hears (offscreen Qt has no bridge to record).
TEST(MenuOpeningAccessibility, TheControlTheFocusReturnsToIsToldOnceWhenAMenuCloses)
{
    enum class Opener { Popup, OwnMenu };
    const struct {
        const char* what;
        std::vector<Qt::Key> keys;
        bool chosen;
    } closes[]{
        {"Escape on the item it opened on", {Qt::Key_Escape}, false},
        {"Escape after an arrow", {Qt::Key_Down, Qt::Key_Escape}, false},
        {"Return on the item it opened on", {Qt::Key_Return}, true},
    };
    for (const Opener kind : {Opener::Popup, Opener::OwnMenu}) {
        for (const auto& c : closes) {
            SCOPED_TRACE(testing::Message()
                         << (kind == Opener::Popup ? "popup: " : "own menu: ") << c.what);
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* before = new QPushButton(QStringLiteral("Before"), &window);
            auto* opener = new QPushButton(QStringLiteral("Phase"), &window);
            layout->addWidget(before);
            layout->addWidget(opener);
            auto* menu = new QMenu(opener);
            QAction* first = menu->addAction(QStringLiteral("Focus"));
            menu->addAction(QStringLiteral("Short Break"));
            // Choosing renames the opener, as the task picker does.
            QObject::connect(first, &QAction::triggered, opener,
                             [opener] { opener->setText(QStringLiteral("Write")); });
            if (kind == Opener::Popup) {
                QObject::connect(opener, &QPushButton::clicked, opener, [menu, opener] {
                    MenuOpening::popup(*menu, opener->mapToGlobal(QPoint()), *opener);
                });
            } else {
                opener->setMenu(menu);
                MenuOpening::follow(*opener);
            }
            ASSERT_TRUE(test::showActive(window));
            opener->setFocus(Qt::TabFocusReason);

            // The keys go to the menu once it shows on its item (a push button's own menu runs
            // in a loop of its own, so they are sent from inside it).
            EventRecorder recorder;
            int qtFocusedOpener = 0;
            const QMetaObject::Connection focusWatch = QObject::connect(
                qApp, &QApplication::focusChanged, opener,
                [&](QWidget* /*old*/, QWidget* now) { qtFocusedOpener += now == opener ? 1 : 0; });
            bool sent = false;
            QTimer driver;
            QObject::connect(&driver, &QTimer::timeout, menu, [&] {
                // Once the platform has given the shown menu its window's focus too.
                if (sent || !menu->isVisible() || menu->activeAction() == nullptr ||
                    QGuiApplication::focusWindow() != menu->windowHandle()) {
                    return;
                }
                sent = true;
                recorder.clear();
                qtFocusedOpener = 0;
                for (const Qt::Key key : c.keys) {
                    QTest::keyClick(menu, key);
                }
            });
            driver.start(1);
            QTest::keyClick(opener, Qt::Key_Space);
            ASSERT_TRUE(test::waitUntil([&] { return sent && !menu->isVisible(); }));
            driver.stop();
            // Whatever the close posted has run.
            bool settled = false;
            QTimer::singleShot(0, &window, [&settled] { settled = true; });
            ASSERT_TRUE(test::waitUntil([&settled] { return settled; }));
            QCoreApplication::processEvents();
            QObject::disconnect(focusWatch);

            EXPECT_EQ(recorder.count(opener, QAccessible::Focus) + qtFocusedOpener, 1);
            EXPECT_TRUE(opener->hasFocus());
            EXPECT_EQ(opener->text(), c.chosen ? "Write" : "Phase");
        }
    }
}

// The figures and the icon picker: what each is told as, its text part of one element.
TEST(FigureAccessibility, FiguresAndPickersSpeakTheirValueAndCaption)
{
    StatBlock streak(QStringLiteral("flame"), QStringLiteral("12"), QStringLiteral("day streak"));
    HeatmapView::Fields fields;
    fields.today = DayKey(2026, 12, 16);
    fields.weeks = 2;
    fields.minutesByDay = {{DayKey(2026, 12, 16), 50}, {DayKey(2026, 12, 14), 80}};
    HeatmapView heatmap(fields);
    DailyFocusChart chart;
    chart.setData({DayKey(2026, 12, 15), DayKey(2026, 12, 16)}, {0, 95}, 60);
    SymbolPickerButton picker;
    picker.setSelection(QStringLiteral("cup.and.saucer"));
    SymbolGrid grid;
    grid.setSelection(QStringLiteral("leaf"));
    grid.setSpokenName(QStringLiteral("Focus icon"));
    const auto tile = [&grid](const QString& name) -> QWidget* {
        for (SymbolTile* candidate : grid.tiles()) {
            if (candidate->name() == name) {
                return candidate;
            }
        }
        return nullptr;
    };
    const QLocale locale;
    const std::vector<Spoken> cases{
        {.what = "a figure, value and caption: a read-only paragraph",
         .control = [&] { return &streak; },
         .role = QAccessible::Paragraph,
         .name = "12 day streak",
         .readOnly = true},
        {.what = "the heat map, by its summary",
         .control = [&] { return &heatmap; },
         .role = QAccessible::Chart,
         .name = "2 weeks: 2h 10m of focus on 2 days, the most on " +
                 locale.toString(QDate(2026, 12, 14), QStringLiteral("MMM d")) + ": 1h 20m",
         .readOnly = true},
        {.what = "the 14-day chart, by its summary",
         .control = [&] { return &chart; },
         .role = QAccessible::Chart,
         .name = "Last 2 days: 1h 35m of focus, goal met on 1 day, the most on " +
                 locale.toString(QDate(2026, 12, 16), QStringLiteral("ddd MMM d")) + ": 1h 35m",
         .readOnly = true},
        {"the icon picker, its symbol in words", [&] { return &picker; }, QAccessible::Button,
         "cup and saucer", "Opens a menu", std::nullopt, true},
        {"the icon grid, named by what it picks", [&] { return &grid; }, QAccessible::Grouping,
         "Focus icon"},
        {"the selected tile",
         [&] { return tile(QStringLiteral("leaf")); },
         QAccessible::RadioButton,
         "leaf",
         {},
         true,
         false,
         {},
         true},
        {"another tile",
         [&] { return tile(QStringLiteral("figure.walk")); },
         QAccessible::RadioButton,
         "figure walk",
         {},
         false,
         false,
         {},
         false},
        {"the no-icon tile",
         [&] { return tile(QString()); },
         QAccessible::RadioButton,
         "No icon",
         {},
         false,
         false,
         {},
         false},
    };
    for (const Spoken& c : cases) {
        expectSpoken(c);
    }
    EXPECT_EQ(spoken(&streak)->childCount(), 0) << "one element, not its digits and caption";

    // A changed figure tells its new name; an unchanged one nothing.
    EventRecorder events;
    streak.setValue(QStringLiteral("12"));
    EXPECT_EQ(events.count(&streak, QAccessible::NameChanged), 0);
    streak.setValue(QStringLiteral("13"));
    EXPECT_EQ(events.count(&streak, QAccessible::NameChanged), 1);
    EXPECT_EQ(spoken(&streak)->text(QAccessible::Name), "13 day streak");
}

// Each opener of the icon grid names it by what it picks.
TEST(FigureAccessibility, IconGridsAreNamedByWhatTheyPick)
{
    test::WindowFixture f;
    AppSettings& settings = f.start().settings();
    TimerSettings pane(settings);
    PhaseGlyph focusGlyph(settings);
    PhaseGlyph breakGlyph(settings);
    breakGlyph.setState(Phase::shortBreak, false);
    const struct {
        const char* what;
        QAbstractButton* opener;
        std::function<SymbolPopover*()> popover;
        QString name;
    } cases[]{
        {"the Timer pane's Focus row", pane.focusSymbol(),
         [&pane] { return pane.focusSymbol()->popover(); }, "Focus icon"},
        {"the Timer pane's Breaks row", pane.breakSymbol(),
         [&pane] { return pane.breakSymbol()->popover(); }, "Break icon"},
        {"the timer's glyph in focus", &focusGlyph, [&] { return focusGlyph.popover(); },
         "Focus icon"},
        {"the timer's glyph in a break", &breakGlyph, [&] { return breakGlyph.popover(); },
         "Break icon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.opener->click();
        SymbolPopover* popover = c.popover();
        ASSERT_NE(popover, nullptr);
        QAccessibleInterface* grid = spoken(popover->grid());
        EXPECT_EQ(grid->role(), QAccessible::Grouping);
        EXPECT_EQ(grid->text(QAccessible::Name), c.name);
        popover->close();
    }
}

// What a reader hears at one stop of a Tab walk.
struct Stop {
    QAccessible::Role role;
    QString name;
    QString description = {};
    bool readOnly = false;

    bool operator==(const Stop&) const = default;
};

void PrintTo(const Stop& stop, std::ostream* out)
{
    *out << "{" << int(stop.role) << ", \"" << stop.name.toStdString() << "\", \""
         << stop.description.toStdString() << "\"" << (stop.readOnly ? ", read only" : "") << "}";
}

// A figure as a reader should meet it: a read-only paragraph, so that Orca says no role word
// after it ("label") and speaks its description.
Stop figure(const QString& name, const QString& description = {})
{
    return {QAccessible::Paragraph, name, description, true};
}

Stop chart(const QString& summary)
{
    return {QAccessible::Chart, summary, {}, true};
}

// Tab from `first` until the focus comes back to it (or stops moving): what each stop says.
std::vector<Stop> tabWalk(QWidget& first)
{
    first.setFocus(Qt::TabFocusReason);
    std::vector<Stop> heard;
    QWidget* at = QApplication::focusWidget();
    for (int step = 0; at != nullptr && step < 40; ++step) {
        QAccessibleInterface* stop = spoken(at);
        heard.push_back({stop->role(), stop->text(QAccessible::Name),
                         stop->text(QAccessible::Description), bool(stop->state().readOnly)});
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == &first || next == at) {
            break;
        }
        at = next;
    }
    return heard;
}

QString dayOfYear(int month, int day, const char* format)
{
    return QLocale().toString(QDate(2026, month, day), QString::fromLatin1(format));
}

// The statistics pane read by the keyboard: each figure with its caption, the heat map and the
// chart by their summaries, where focus went row by row; the section titles are headings.
TEST(FigureAccessibility, TabReadsTheStatisticsPaneTopDown)
{
    test::ModelHarness harness;
    FocusSession session = test::focusSession(test::modelT0.addSecs(-3600), 7500);
    session.apps = {{QStringLiteral("chat"), QStringLiteral("Chat"), 300},
                    {QStringLiteral("editor"), QStringLiteral("Editor"), 900}};
    harness.putSessions({session});
    AppModel& model = harness.start();
    model.settings().setDistractingApps({QStringLiteral("chat")});
    const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);
    StatsView pane(
        model, [&harness] { return harness.now; }, Calendar::system(), usEnglish);
    pane.resize(800, 300);
    ASSERT_TRUE(test::showActive(pane));
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane.focusPolicy() & Qt::TabFocus) << "a pane this short scrolls by keyboard";

    const QString hour = pane.state().figures[5].value;
    const std::vector<Stop> expected{
        {QAccessible::Client, "Statistics"},
        figure("1 day streak"),
        figure("1 longest streak"),
        figure("2h 5m total focus"),
        figure("1 sessions completed"),
        figure("125m average session"),
        figure(hour + " most focused hour"),
        chart("53 weeks: 2h 5m of focus on 1 day, the most on " + dayOfYear(3, 14, "MMM d") +
              ": 2h 5m"),
        chart("Last 14 days: 2h 5m of focus, goal met on 1 day, the most on Sat Mar 14: 2h 5m"),
        figure("75% outside distractions"),
        figure("Editor, 15m"),
        figure("Chat, 5m, distraction"),
    };
    EXPECT_EQ(tabWalk(pane), expected);

    QStringList headings;
    for (QLabel* label : pane.findChildren<QLabel*>()) {
        if (spoken(label)->role() == QAccessible::Heading) {
            headings << spoken(label)->text(QAccessible::Name);
        }
    }
    headings.sort();
    EXPECT_EQ(headings,
              (QStringList{"LAST 12 MONTHS", "LAST 14 DAYS", "WHERE FOCUS WENT · LAST 14 DAYS"}));
}

// The popover's progress tab read by the keyboard, after its tab: the streak with its caption and
// milestone, the small figures, the goal ring as one sentence and the heat map by its summary.
TEST_F(PopoverAccessibility, TabReadsTheProgressTabAfterItsTab)
{
    view->setTab(PopoverTab::progress, false);
    QCoreApplication::processEvents();
    ProgressTab* tab = view->progressTab();
    ASSERT_NE(tab, nullptr);
    QAbstractButton* segment = view->tabSwitcher().segments().at(1);
    segment->setFocus(Qt::TabFocusReason);
    QTest::keyClick(segment, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tab->streakLine()) << "Tab goes on into the tab";

    const std::vector<Stop> expected{
        figure("0 day streak", ProgressTab::milestoneText(0)),
        figure("0 best"),
        figure("0 freezes", ProgressTab::freezesTooltip),
        figure("Today: 0m of your 50m goal", "Today: 0m of your 50m goal"),
        chart("18 weeks: no focus yet"),
    };
    std::vector<Stop> heard = tabWalk(*tab->streakLine());
    heard.resize(std::min(heard.size(), expected.size()));
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(spoken(tab->streakLine())->childCount(), 0);
    EXPECT_EQ(spoken(tab->goalRing())->childCount(), 0);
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
    // Labelled, a picker's chosen item is read from the text it shows.
    EXPECT_EQ(spoken(show)->role(), QAccessible::ComboBox);
    ASSERT_NE(spoken(show)->textInterface(), nullptr);
    EXPECT_EQ(spoken(show)->textInterface()->text(0, -1), "Dial and time");
    show->setCurrentIndex(1);
    EXPECT_EQ(spoken(show)->textInterface()->text(0, -1), show->itemText(1));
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
         true,
         false,
         {},
         true},
        {"Light",
         [theme] { return theme->segments().at(1); },
         QAccessible::RadioButton,
         "Light",
         {},
         false,
         false,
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

TEST(SettingsAccessibility, APickersOpenListIsFoundUnderThePicker)
{
    // Qt names the picker as its list's parent; a reader that does not find the list among the
    // parent's children takes it for a dead object and stays silent as the picker opens.
    test::WindowFixture f;
    AppSettings& settings = f.start().settings();
    GeneralSettings general(f.environment());
    GoalSettings goals(f.environment());
    MusicSettings music(settings);
    FocusSettings focus(f.environment());
    struct Pane {
        const char* name;
        QWidget* view;
    };
    for (const Pane& pane : {Pane{"General", &general}, Pane{"Goals", &goals},
                             Pane{"Music", &music}, Pane{"Focus", &focus}}) {
        pane.view->show();
        const QList<QComboBox*> pickers = pane.view->findChildren<QComboBox*>();
        ASSERT_FALSE(pickers.isEmpty()) << pane.name;
        for (QComboBox* picker : pickers) {
            SCOPED_TRACE(std::string(pane.name) + ": " + picker->currentText().toStdString());
            QAccessibleInterface* control = spoken(picker);
            picker->showPopup();
            QAccessibleInterface* list = spoken(picker->view());
            ASSERT_NE(list, nullptr);
            ASSERT_NE(list->parent(), nullptr);
            EXPECT_EQ(list->parent()->object(), picker);
            const int index = control->indexOfChild(list);
            ASSERT_GE(index, 0);
            ASSERT_LT(index, control->childCount());
            int found = 0;
            for (int i = 0; i < control->childCount(); ++i) {
                found += control->child(i) == list ? 1 : 0;
            }
            EXPECT_EQ(found, 1);
            EXPECT_EQ(control->child(index), list);
            picker->hidePopup();
        }
        pane.view->hide();
    }
}

// A volume kept in thousandths is read in percent; its keys move it by what a reader says, or an
// arrow would change nothing heard.
TEST(SettingsAccessibility, TheVolumesKeysMoveItByWholePercents)
{
    test::ServicesModel f;
    AppSettings& settings = f.model->settings();
    MusicSettings pane(settings);
    MusicRow row(*f.model);
    pane.show();
    ASSERT_TRUE(test::showActive(row));
    struct Slider {
        const char* where;
        QSlider* slider;
    };
    const struct {
        Qt::Key key;
        double percent;
    } presses[]{{Qt::Key_Right, 51},
                {Qt::Key_Left, 50},
                {Qt::Key_PageUp, 60},
                {Qt::Key_PageDown, 50},
                {Qt::Key_Left, 49}};
    for (const Slider& s :
         {Slider{"Music pane", pane.findChild<QSlider*>()}, Slider{"popover", row.volume()}}) {
        SCOPED_TRACE(s.where);
        ASSERT_NE(s.slider, nullptr);
        settings.setMusicVolume(0.5);
        QAccessibleValueInterface* value = spoken(s.slider)->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->minimumStepSize().toDouble(), 1);
        s.slider->setFocus();
        for (const auto& press : presses) {
            QTest::keyClick(s.slider, press.key);
            EXPECT_EQ(value->currentValue().toDouble(), press.percent);
            EXPECT_DOUBLE_EQ(settings.musicVolume(), press.percent / 100);
        }
    }
}

// The fields in one small window, as a reader meets them: a button before them, the Timer pane's
// number fields, the task list's add field and the Focus pane's site field; the popover's minutes
// in a window of their own.
class FieldAccessibility : public testing::Test {
protected:
    void SetUp() override
    {
        // As at the program's start: the program's own accessible interfaces come before any view.
        AccessibleApplication::install();
        AppModel& model = f.start();
        settings = &model.settings();
        auto* layout = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Before"));
        pane = new TimerSettings(model.settings());
        tasks = new TaskListView(model, nullptr);
        sites = new DistractingSitesSection(f.environment());
        for (QWidget* part : std::initializer_list<QWidget*>{before, pane, tasks, sites}) {
            layout->addWidget(part);
        }
        auto* row = new QVBoxLayout(&popover);
        time = new EditableTime;
        row->addWidget(time);
        row->addWidget(new QPushButton(QStringLiteral("After")));
        time->setOnCommit([this](qint64 minutes) { committed = minutes; });
        time->setRemaining(1500);
    }

    QLineEdit* minutes(int index) const
    {
        return pane->findChildren<NumberField*>().at(index)->edit();
    }
    QLineEdit* addTask() const { return &tasks->addField().lineEdit(); }

    test::WindowFixture f;
    AppSettings* settings = nullptr;
    QWidget window;
    QPushButton* before = nullptr;
    TimerSettings* pane = nullptr;
    TaskListView* tasks = nullptr;
    DistractingSitesSection* sites = nullptr;
    // The popover's minutes, a control after them as in the popover.
    QWidget popover;
    EditableTime* time = nullptr;
    std::optional<qint64> committed;
};

TEST_F(FieldAccessibility, AFieldSaysWhatItIsAndItsFocusComesBeforeItsCaret)
{
    QLineEdit* addSite = sites->field();
    const std::vector<Spoken> cases{
        {"the add-task field", [this] { return addTask(); }, QAccessible::EditableText,
         "Add a task", "Add a task…"},
        {"the Focus pane's site field", [addSite] { return addSite; }, QAccessible::EditableText,
         "Add Website", addSite->placeholderText()},
    };
    for (const Spoken& c : cases) {
        expectSpoken(c);
    }
    EXPECT_TRUE(addSite->placeholderText().startsWith("e.g. "));

    ASSERT_TRUE(test::showActive(window));
    // Qt tells a reader of the caret exactly when the field reports a moved cursor; entered by
    // Tab, the field selects its text and tells the focus, nothing of the caret.
    for (QLineEdit* field : {addTask(), addSite}) {
        SCOPED_TRACE(field->accessibleName().toStdString());
        before->setFocus(Qt::OtherFocusReason);
        const QSignalSpy caret(field, &QLineEdit::cursorPositionChanged);
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(field->hasFocus());
        EXPECT_EQ(caret.size(), 0);
    }
}

// The program's own fields (the Timer pane's number fields, the site field, the popover's minutes)
// give a reader their whole text: one attribute run over all of it, where Qt's empty runs made a
// reader that splits the line by them drop its last character ("25" read as "2").
TEST_F(FieldAccessibility, AFieldIsReadWhole)
{
    sites->field()->setText(QStringLiteral("example.com"));
    time->startEditing();
    ASSERT_EQ(pane->findChildren<NumberField*>().size(), 4);
    const struct {
        const char* what;
        QLineEdit* field;
        QString name;
        QString text;
    } cases[]{
        {"Focus minutes", minutes(0), "Focus", "25"},
        {"Long break after", minutes(3), "Long break after", "4"},
        {"the site field", sites->field(), "Add Website", "example.com"},
        {"the popover's minutes", time->field(), "Minutes", "25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectReadWhole(c.field, c.name, c.text);
    }
}

// Entered by Tab (or Shift+Tab), a form field with text is told as focused before its text is
// selected, so a reader says the field, then its value, once; the text is selected right after.
TEST_F(FieldAccessibility, AFieldEnteredByTheKeyboardSelectsItsTextAfterItsFocus)
{
    sites->field()->setText(QStringLiteral("example.com"));
    ASSERT_TRUE(test::showActive(window));
    QLineEdit* focusMinutes = minutes(0);
    const struct {
        const char* what;
        QLineEdit* field;
        Qt::FocusReason reason;
        QString selected;
    } cases[]{
        {"Focus minutes by Tab", focusMinutes, Qt::TabFocusReason, "25"},
        {"Focus minutes by Shift+Tab", focusMinutes, Qt::BacktabFocusReason, "25"},
        {"the site field by Tab", sites->field(), Qt::TabFocusReason, "example.com"},
        {"clicked into: no selection", focusMinutes, Qt::MouseFocusReason, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        before->setFocus(Qt::OtherFocusReason);
        ASSERT_FALSE(c.field->hasSelectedText());
        bool entering = true;
        int selectedWhileEntering = 0;
        const QMetaObject::Connection watch =
            QObject::connect(c.field, &QLineEdit::selectionChanged,
                             [&] { selectedWhileEntering += entering ? 1 : 0; });
        c.field->setFocus(c.reason);
        entering = false;
        ASSERT_TRUE(c.field->hasFocus());
        // Qt tells a reader of the focus as the focus change returns.
        EXPECT_EQ(selectedWhileEntering, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(c.field->selectedText(), c.selected);
        QObject::disconnect(watch);
    }

    // The popover's minutes, opened from the keyboard on the idle time: selected only once the
    // field has the focus.
    ASSERT_TRUE(test::showActive(popover));
    time->setFocus(Qt::TabFocusReason);
    int selectedBeforeFocus = 0;
    QObject::connect(time->field(), &QLineEdit::selectionChanged,
                     [&] { selectedBeforeFocus += time->field()->hasFocus() ? 0 : 1; });
    QTest::keyClick(time, Qt::Key_Space);
    ASSERT_TRUE(time->field()->hasFocus());
    EXPECT_EQ(time->field()->selectedText(), "25");
    EXPECT_EQ(selectedBeforeFocus, 0);
}

// What the desktop's bridge hears of fields' selections. Qt hands an event to the installed update
// handler only while a bridge is active, which the offscreen platform never is; a field tells its
// selection change right after its selectionChanged signal, so here it is told then, by hand, to
// whatever handler is installed at that moment, as Qt would.
class SelectionsHeard {
public:
    SelectionsHeard()
        : m_previous(QAccessible::installUpdateHandler(hear))
    {
        heard().clear();
    }
    ~SelectionsHeard()
    {
        for (const QMetaObject::Connection& watch : m_watches) {
            QObject::disconnect(watch);
        }
        QAccessible::installUpdateHandler(m_previous);
    }
    SelectionsHeard(const SelectionsHeard&) = delete;
    SelectionsHeard& operator=(const SelectionsHeard&) = delete;

    void watch(QLineEdit& field)
    {
        m_watches.push_back(QObject::connect(&field, &QLineEdit::selectionChanged, [&field] {
            const int start = field.hasSelectedText() ? field.selectionStart() : 0;
            QAccessibleTextSelectionEvent event(&field, start,
                                                start + int(field.selectedText().size()));
            event.setCursorPosition(field.cursorPosition());
            const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
            QAccessible::installUpdateHandler(installed);
            installed(&event);
        }));
    }

    int of(const QObject* field) const
    {
        return int(std::count(heard().begin(), heard().end(), field));
    }

private:
    static std::vector<const QObject*>& heard()
    {
        static std::vector<const QObject*> objects;
        return objects;
    }
    static void hear(QAccessibleEvent* event)
    {
        if (event->type() == QAccessible::TextSelectionChanged) {
            heard().push_back(event->object());
        }
    }

    QAccessible::UpdateHandler m_previous;
    std::vector<QMetaObject::Connection> m_watches;
};

// Leaving a field by the keyboard deselects its text and commits what was typed, and a reader
// hears nothing of that deselection: the focus is already elsewhere (Orca said "Text unselected."
// before the next control). A selection made inside the focused field is still told. A number
// committed as it was typed is not written into the field again, which a reader would hear as its
// text deleted ("Selection deleted.") and inserted.
TEST_F(FieldAccessibility, LeavingAFieldDeselectsItWithoutAWord)
{
    sites->field()->setText(QStringLiteral("example.com"));
    ASSERT_TRUE(test::showActive(window));
    const struct {
        const char* what;
        QLineEdit* field;
        // Typed over the selection, then selected again with Shift+Home before leaving.
        QString typed;
        Qt::Key leave;
        // The typed text stays as it is, not written again (its typing can still be undone).
        bool typingKept = false;
    } cases[]{
        {"Focus minutes, 30 typed, Tab", minutes(0), "30", Qt::Key_Tab, true},
        {"Long break after, Shift+Tab", minutes(3), "", Qt::Key_Backtab},
        {"the site field, Tab", sites->field(), "", Qt::Key_Tab},
        {"the add-task field, Write typed, Tab", addTask(), "Write", Qt::Key_Tab},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        before->setFocus(Qt::OtherFocusReason);
        c.field->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        SelectionsHeard selections;
        selections.watch(*c.field);
        if (!c.typed.isEmpty()) {
            QTest::keyClicks(c.field, c.typed);
            QTest::keyClick(c.field, Qt::Key_Home, Qt::ShiftModifier);
            EXPECT_EQ(c.field->selectedText(), c.typed);
            EXPECT_GE(selections.of(c.field), 1) << "a selection where the reader is, told";
        }
        ASSERT_TRUE(c.field->hasSelectedText());
        const int toldBefore = selections.of(c.field);
        QTest::keyClick(c.field, c.leave);
        EXPECT_FALSE(c.field->hasFocus());
        EXPECT_FALSE(c.field->hasSelectedText());
        EXPECT_EQ(selections.of(c.field), toldBefore);
        if (c.typingKept) {
            EXPECT_EQ(c.field->text(), c.typed);
            EXPECT_TRUE(c.field->isUndoAvailable());
        }
    }
    EXPECT_EQ(settings->focusMinutes(), 30);

    // The popover's minutes, left by Tab or by Return with the minutes still selected: committed,
    // and the deselection untold.
    ASSERT_TRUE(test::showActive(popover));
    for (const Qt::Key leave : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(leave == Qt::Key_Tab ? "Tab" : "Return");
        committed.reset();
        time->setFocus(Qt::TabFocusReason);
        QTest::keyClick(time, Qt::Key_Space);
        ASSERT_TRUE(time->field()->hasFocus());
        ASSERT_TRUE(time->field()->hasSelectedText());
        SelectionsHeard selections;
        selections.watch(*time->field());
        QTest::keyClick(time->field(), leave);
        EXPECT_EQ(committed, 25);
        EXPECT_FALSE(time->field()->hasSelectedText());
        EXPECT_EQ(selections.of(time->field()), 0);
    }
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
