// The keyboard through the views: Tab in reading order, the ring on keyboard focus only, and the
// keys of switches, segmented controls, pop-ups, lists and the sidebar.

#include "ui/look/FocusRing.h"

#include "../window/WindowFixture.h"
#include "app/AppModelHarness.h"
#include "tasks/TaskViewsFixture.h"
#include "ui/look/IconButton.h"
#include "ui/look/MonoSwitch.h"
#include "ui/look/PillButton.h"
#include "ui/look/PillTabs.h"
#include "ui/popover/HeaderView.h"
#include "ui/popover/PhaseMenu.h"
#include "ui/popover/PopoverView.h"
#include "ui/settings/FocusSettings.h"
#include "ui/settings/FormButton.h"
#include "ui/settings/FormLineEdit.h"
#include "ui/settings/FormListBlock.h"
#include "ui/settings/FormListRow.h"
#include "ui/settings/FormPopup.h"
#include "ui/settings/GeneralSettings.h"
#include "ui/settings/MessageBoxPrompter.h"
#include "ui/settings/NumberField.h"
#include "ui/tasks/AddTaskField.h"
#include "ui/tasks/CheckCircle.h"
#include "ui/window/PendrilWindowView.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarRow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QVBoxLayout>

namespace pendril {
namespace {

void tab(QWidget& window, bool back = false)
{
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                    back ? Qt::Key_Backtab : Qt::Key_Tab);
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The widgets Tab visits from the one focused now, until it comes back around (at most
// `limit`).
QList<QWidget*> tabCycle(QWidget& window, int limit = 60)
{
    QList<QWidget*> visited;
    QWidget* first = nullptr;
    for (int presses = 0; presses < limit; ++presses) {
        tab(window);
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr || now == first) {
            break;
        }
        if (first == nullptr) {
            first = now;
        }
        visited << now;
    }
    return visited;
}

// Reading order: each stop lies on a lower line than the one before, or on the same line
// (overlapping vertically) further to the right.
void expectReadingOrder(const QList<QWidget*>& stops, const QWidget& window)
{
    for (qsizetype index = 1; index < stops.size(); ++index) {
        const QRect before(stops[index - 1]->mapTo(&window, QPoint()), stops[index - 1]->size());
        const QRect now(stops[index]->mapTo(&window, QPoint()), stops[index]->size());
        const bool sameLine = now.top() < before.bottom() && before.top() < now.bottom();
        EXPECT_TRUE(sameLine ? now.left() >= before.right() - 1 : now.top() >= before.bottom() - 1)
            << "stop " << index << " " << stops[index]->metaObject()->className() << " at "
            << now.x() << "," << now.y() << " after " << stops[index - 1]->metaObject()->className()
            << " at " << before.x() << "," << before.y();
    }
}

template <typename T> bool visits(const QList<QWidget*>& stops)
{
    return std::any_of(stops.begin(), stops.end(),
                       [](QWidget* stop) { return qobject_cast<T*>(stop) != nullptr; });
}

// Two controls side by side in a window, as a pane holds them.
struct TwoControls {
    QWidget window;
    MonoSwitch* toggle = new MonoSwitch(QStringLiteral("Sound"), &window);
    PillButton* button =
        new PillButton(PillButton::Variant::plain, QStringLiteral("Skip"), &window);

    TwoControls()
    {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(toggle);
        layout->addWidget(button);
        EXPECT_TRUE(test::showActive(window));
    }
};

TEST(FocusRing, ShowsOnKeyboardFocusAndNeverAfterAClick)
{
    TwoControls c;
    QTest::mouseClick(c.toggle, Qt::LeftButton, {}, c.toggle->trackRect().center());
    EXPECT_TRUE(c.toggle->hasFocus());
    EXPECT_FALSE(FocusRing::isShown(c.toggle)) << "a click takes the focus without a ring";

    tab(c.window);
    EXPECT_TRUE(c.button->hasFocus());
    EXPECT_TRUE(FocusRing::isShown(c.button));
    EXPECT_FALSE(FocusRing::isShown(c.toggle));
    // The ring is the look's: drawn around the button, outside its edge, in the primary colour.
    const QWidget* ring = nullptr;
    for (const QWidget* child : c.window.findChildren<FocusRing*>()) {
        ring = child->isVisible() ? child : ring;
    }
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->geometry().contains(c.button->geometry()));
    EXPECT_GT(ring->width(), c.button->width());

    // A click on the focused control takes its ring away; Tab back brings one to the switch.
    QTest::mouseClick(c.button, Qt::LeftButton);
    EXPECT_FALSE(FocusRing::isShown(c.button));
    tab(c.window, true);
    EXPECT_TRUE(FocusRing::isShown(c.toggle));
}

TEST(FocusRing, AControlHeldFlushGetsItsWholeRingAndTheRingFollowsIt)
{
    // A row of chips with no room around them, in a window that has some.
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(12, 12, 12, 12);
    auto* chips = new QWidget(&window);
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    auto* first = new PillButton(PillButton::Variant::plain, QStringLiteral("25 / 5"), chips);
    auto* second = new PillButton(PillButton::Variant::plain, QStringLiteral("50 / 10"), chips);
    row->addWidget(first);
    row->addWidget(second);
    outer->addWidget(chips);
    ASSERT_TRUE(test::showActive(window));
    second->setFocus(Qt::OtherFocusReason);
    tab(window, true);
    ASSERT_TRUE(first->hasFocus());

    const auto ringAround = [&window](const QWidget* control) -> const QWidget* {
        for (const FocusRing* ring : window.findChildren<FocusRing*>()) {
            const QRect where(ring->mapTo(&window, QPoint()), ring->size());
            if (ring->isVisible() &&
                where.contains(QRect(control->mapTo(&window, QPoint()), control->size()))) {
                return ring;
            }
        }
        return nullptr;
    };
    const QWidget* ring = ringAround(first);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE((QRegion(ring->rect().adjusted(1, 1, -1, -1)) - ring->visibleRegion()).isEmpty());

    // The row moves within the window: the ring moves with it.
    outer->setContentsMargins(12, 40, 12, 12);
    window.resize(window.width(), window.height() + 30);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(ringAround(first), ring);
    tab(window);
    EXPECT_NE(ringAround(second), nullptr);
    EXPECT_EQ(ringAround(first), nullptr);
}

TEST(FocusRing, TabWithNoOtherStopShowsTheRingWhereTheFocusStays)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* only = new PillButton(PillButton::Variant::plain, QStringLiteral("Only"), &window);
    layout->addWidget(only);
    ASSERT_TRUE(test::showActive(window));
    only->setFocus(Qt::OtherFocusReason);
    ASSERT_FALSE(FocusRing::isShown(only));
    tab(window);
    EXPECT_TRUE(only->hasFocus());
    EXPECT_TRUE(FocusRing::isShown(only));
}

TEST(FocusRing, SpaceFlipsASwitchAndReturnOpensAPopup)
{
    TwoControls c;
    c.toggle->setFocus(Qt::TabFocusReason);
    int flips = 0;
    QObject::connect(c.toggle, &QAbstractButton::clicked, [&flips] { ++flips; });
    press(Qt::Key_Space);
    EXPECT_TRUE(c.toggle->isChecked());
    press(Qt::Key_Space);
    EXPECT_FALSE(c.toggle->isChecked());
    EXPECT_EQ(flips, 2);

    auto* popup = new FormPopup(&c.window);
    popup->addItems({QStringLiteral("Dial and time"), QStringLiteral("Dial only")});
    c.window.layout()->addWidget(popup);
    popup->show();
    popup->setFocus(Qt::TabFocusReason);
    // Return, and Enter on the keypad, which comes with the keypad's flag.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        press(key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_TRUE(popup->view()->isVisible()) << key;
        popup->hidePopup();
    }
}

TEST(FocusRing, ReturnPressesAFocusedButtonAsSpaceDoes)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    const QList<QAbstractButton*> buttons{
        new PillButton(PillButton::Variant::prominent, QStringLiteral("Start"), &window),
        new PillButton(PillButton::Variant::plain, QStringLiteral("Skip"), &window),
        new IconButton(QStringLiteral("speaker.slash"), &window),
        new CheckCircle(&window),
    };
    for (QAbstractButton* button : buttons) {
        layout->addWidget(button);
    }
    ASSERT_TRUE(test::showActive(window));
    for (QAbstractButton* button : buttons) {
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        button->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        press(Qt::Key_Enter);
        press(Qt::Key_Enter, Qt::KeypadModifier);
        press(Qt::Key_Space);
        EXPECT_EQ(clicks, 4) << button->metaObject()->className();
        // With a modifier Return is a shortcut's, not the button's.
        press(Qt::Key_Return, Qt::ControlModifier);
        press(Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
        EXPECT_EQ(clicks, 4) << button->metaObject()->className();
        button->disconnect();
    }
}

TEST(FocusRing, ASegmentedControlIsOneStopWhoseArrowsMoveTheSelection)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new PillButton(PillButton::Variant::plain, QStringLiteral("Before"), &window);
    auto* tabs = new PillTabs(&window);
    tabs->setItems(
        {{0, QStringLiteral("System")}, {1, QStringLiteral("Light")}, {2, QStringLiteral("Dark")}});
    tabs->setSelection(1);
    auto* after = new PillButton(PillButton::Variant::plain, QStringLiteral("After"), &window);
    layout->addWidget(before);
    layout->addWidget(tabs);
    layout->addWidget(after);
    QList<QVariant> picked;
    QObject::connect(tabs, &PillTabs::activated, [&picked](const QVariant& v) { picked << v; });
    ASSERT_TRUE(test::showActive(window));
    before->setFocus(Qt::TabFocusReason);

    tab(window);
    EXPECT_EQ(QApplication::focusWidget(), tabs->segments()[1]) << "Tab lands on the selection";
    EXPECT_TRUE(FocusRing::isShown(tabs->segments()[1]));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    EXPECT_EQ(picked, QList<QVariant>({2}));
    EXPECT_EQ(tabs->selection(), QVariant(2));
    EXPECT_EQ(QApplication::focusWidget(), tabs->segments()[2]);
    EXPECT_TRUE(FocusRing::isShown(tabs->segments()[2]));
    EXPECT_FALSE(FocusRing::isShown(tabs->segments()[1]));
    press(Qt::Key_Left);
    EXPECT_EQ(tabs->selection(), QVariant(1));
    tab(window);
    EXPECT_EQ(QApplication::focusWidget(), after) << "one stop for the whole control";
}

TEST(FocusRing, AGeneralPaneInReadingOrderWithEveryKindOfControl)
{
    test::WindowFixture f;
    f.start().setWindowPane(Pane::general);
    PendrilWindowView view(f.environment());
    view.resize(900, 900);
    ASSERT_TRUE(test::showActive(view));
    view.sidebar()->row(Pane::general)->setFocus(Qt::TabFocusReason);

    const QList<QWidget*> stops = tabCycle(view);
    ASSERT_GE(stops.size(), 6);
    // The pane's stops, then back to the sidebar: the pane never traps the focus.
    EXPECT_EQ(stops.back(), view.sidebar()->row(Pane::general));
    expectReadingOrder(stops.mid(0, stops.size() - 1), view);
    EXPECT_TRUE(visits<MonoSwitch>(stops));
    EXPECT_TRUE(visits<FormPopup>(stops));
    const QList<QAbstractButton*> themes = view.detail()->findChild<PillTabs*>()->segments();
    EXPECT_EQ(std::count_if(stops.begin(), stops.end(),
                            [&themes](QWidget* stop) { return themes.contains(stop); }),
              1);
    for (QWidget* stop : stops) {
        EXPECT_TRUE(stop->isEnabled());
    }
}

TEST(FocusRing, ThePopoverInReadingOrder)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    model.addTask(QStringLiteral("Write report"));
    PopoverView popover(model, nullptr, nullptr);
    ASSERT_TRUE(test::showActive(popover));

    // The popover opens with the focus on its main button, so the cycle is read from the
    // phase menu, where the chain begins.
    QList<QWidget*> stops = tabCycle(popover);
    ASSERT_GE(stops.size(), 8);
    const auto begin = std::find_if(stops.begin(), stops.end(), [](QWidget* stop) {
        return qobject_cast<PhaseMenu*>(stop) != nullptr;
    });
    ASSERT_NE(begin, stops.end());
    std::rotate(stops.begin(), begin, stops.end());
    expectReadingOrder(stops, popover);
    EXPECT_TRUE(qobject_cast<PhaseMenu*>(stops.front()) != nullptr)
        << stops.front()->metaObject()->className();
    EXPECT_TRUE(visits<MoreButton>(stops));
    EXPECT_TRUE(visits<PillButton>(stops));
    EXPECT_TRUE(visits<PillTabs>(stops) ||
                std::any_of(stops.begin(), stops.end(), [](QWidget* stop) {
                    return qobject_cast<PillTabs*>(stop->parentWidget()) != nullptr;
                }));
    EXPECT_TRUE(qobject_cast<QLineEdit*>(stops.back()) != nullptr)
        << "the add field comes last: " << stops.back()->metaObject()->className();
}

// Whether a keyboard user sees where the focus is: the look's ring, on fields too (a caret alone
// is easily missed).
bool showsFocus(const QWidget* stop)
{
    return FocusRing::isShown(stop);
}

QString describe(const QWidget* stop)
{
    return QString::fromUtf8(stop->metaObject()->className()) + QStringLiteral(" \"") +
           stop->accessibleName() + QStringLiteral("\" in ") +
           QString::fromUtf8(stop->parentWidget() != nullptr
                                 ? stop->parentWidget()->metaObject()->className()
                                 : "none");
}

// The ring drawn now around `control`, if any.
const QWidget* shownRing(const QWidget* control)
{
    if (!FocusRing::isShown(control) || control->parentWidget() == nullptr) {
        return nullptr;
    }
    for (const FocusRing* ring : control->parentWidget()->findChildren<FocusRing*>()) {
        if (ring->isVisible() && ring->geometry().contains(control->geometry())) {
            return ring;
        }
    }
    return nullptr;
}

// Tabs once around the window; each stop must show where the focus is, with its whole ring.
void expectEveryStopShown(QWidget& window, const std::string& where)
{
    QWidget* first = nullptr;
    for (int presses = 0; presses < 60; ++presses) {
        tab(window);
        QWidget* now = QApplication::focusWidget();
        if (now == nullptr || now == first) {
            break;
        }
        first = first == nullptr ? now : first;
        EXPECT_TRUE(showsFocus(now)) << where << ": " << describe(now).toStdString();
        if (const QWidget* ring = shownRing(now)) {
            // Only the last pixel of antialiasing may be cut by what holds the control.
            const QRegion cut =
                QRegion(ring->rect().adjusted(1, 1, -1, -1)) - ring->visibleRegion();
            EXPECT_TRUE(cut.isEmpty())
                << where << ": the ring of " << describe(now).toStdString() << " is cut";
        }
    }
}

TEST(FocusRing, EveryStopOfEveryPaneAndOfThePopoverShowsWhereTheFocusIs)
{
    for (const Pane pane : allPanes) {
        test::WindowFixture f;
        f.start().setWindowPane(pane);
        PendrilWindowView view(f.environment());
        view.resize(900, 1400);
        ASSERT_TRUE(test::showActive(view));
        view.sidebar()->row(pane)->setFocus(Qt::TabFocusReason);
        expectEveryStopShown(view, title(pane).toStdString());
    }
    test::ModelHarness harness;
    AppModel& model = harness.start();
    model.addTask(QStringLiteral("Write report"));
    PopoverView popover(model, nullptr, nullptr);
    ASSERT_TRUE(test::showActive(popover));
    expectEveryStopShown(popover, "popover");
}

// A pane's button that asks first, as "Reset…" does, with a control before it that Tab can
// leave from.
struct AskingButton {
    QWidget window;
    PillButton* before =
        new PillButton(PillButton::Variant::plain, QStringLiteral("Before"), &window);
    FormButton* button = new FormButton(QStringLiteral("Reset\u2026"), &window);
    MessageBoxPrompter prompter;

    AskingButton()
    {
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(before);
        layout->addWidget(button);
        QObject::connect(button, &QAbstractButton::clicked, &window, [this] {
            prompter.ask(button,
                         {QStringLiteral("Reset all statistics?"),
                          QString(),
                          {{QStringLiteral("Reset Statistics"), Prompt::Role::destructive},
                           {QStringLiteral("Cancel"), Prompt::Role::cancel}}},
                         {});
        });
        EXPECT_TRUE(test::showActive(window));
    }

    QMessageBox* alert() const { return window.findChild<QMessageBox*>(); }
};

TEST(FocusRing, FocusBackFromADialogKeepsTheWayItLeft)
{
    // Opened by a click and cancelled by a click: the button has the focus back, and no ring,
    // also in a window where Tab was pressed before (once, anywhere).
    {
        AskingButton c;
        c.before->setFocus(Qt::OtherFocusReason);
        tab(c.window);
        tab(c.window);
        ASSERT_TRUE(c.before->hasFocus());
        const QImage unfocused = c.button->grab().toImage();
        QTest::mouseClick(c.button, Qt::LeftButton);
        QMessageBox* alert = c.alert();
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(test::showActive(*alert));
        for (QAbstractButton* choice : alert->buttons()) {
            EXPECT_FALSE(FocusRing::isShown(choice)) << "opened by a click, the alert has no ring";
        }
        QTest::mouseClick(alert->buttons().constLast(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The desktop hands the window its activation back.
        ASSERT_TRUE(test::showActive(c.window));
        EXPECT_EQ(c.alert(), nullptr);
        EXPECT_TRUE(c.button->hasFocus());
        EXPECT_FALSE(FocusRing::isShown(c.button));
        // Nor a ring of the button's own drawing: it looks as it did before it had the focus.
        EXPECT_EQ(c.button->grab().toImage(), unfocused);
    }
    // Reached by Tab and pressed with Space: Escape in the alert brings the ring back.
    {
        AskingButton c;
        c.before->setFocus(Qt::TabFocusReason);
        tab(c.window);
        ASSERT_TRUE(FocusRing::isShown(c.button));
        press(Qt::Key_Space);
        QMessageBox* alert = c.alert();
        ASSERT_NE(alert, nullptr);
        ASSERT_TRUE(test::showActive(*alert));
        EXPECT_TRUE(FocusRing::isShown(alert->defaultButton())) << "opened by the keyboard";
        EXPECT_FALSE(FocusRing::isShown(c.button)) << "no ring where the focus is not";
        press(Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The desktop hands the window its activation back.
        ASSERT_TRUE(test::showActive(c.window));
        EXPECT_TRUE(c.button->hasFocus());
        EXPECT_TRUE(FocusRing::isShown(c.button));
    }
}

TEST(FocusRing, ThePopoversTabsKeepTheirRingWhileTheArrowsSwitchTabs)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    model.addTask(QStringLiteral("Write report"));
    PopoverView popover(model, nullptr, nullptr);
    ASSERT_TRUE(test::showActive(popover));
    const QList<QAbstractButton*> segments = popover.findChild<PillTabs*>()->segments();
    segments[0]->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(FocusRing::isShown(segments[0]));

    // Each arrow swaps the tab's content below the strip; the focus and its ring stay on the
    // strip, on the segment now selected.
    for (const auto& [key, selected] :
         {std::pair{Qt::Key_Right, 1}, std::pair{Qt::Key_Left, 0}, std::pair{Qt::Key_Right, 1}}) {
        press(key);
        EXPECT_EQ(QApplication::focusWidget(), segments[selected]);
        EXPECT_TRUE(FocusRing::isShown(segments[selected])) << "after an arrow to " << selected;
        EXPECT_FALSE(FocusRing::isShown(segments[1 - selected]));
    }
}

TEST(FocusRing, EveryKindOfFieldShowsTheRingOnKeyboardFocusOnly)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    auto* start = new PillButton(PillButton::Variant::plain, QStringLiteral("Start"), &window);
    auto* site = new FormLineEdit(&window);
    qint64 minutes = 25;
    auto* number = new NumberField(
        QStringLiteral("Focus"),
        Binding<qint64>([&minutes] { return minutes; }, [&minutes](qint64 v) { minutes = v; }), 1,
        180, QStringLiteral("min"), &window);
    auto* add = new AddTaskField(model, &window);
    for (QWidget* widget : std::initializer_list<QWidget*>{start, site, number, add}) {
        layout->addWidget(widget);
    }
    ASSERT_TRUE(test::showActive(window));

    // The field that takes the focus, and the box the ring must go round: the capsule of the
    // add field, not the bare text inside it.
    const struct {
        const char* kind;
        QWidget* field;
        QWidget* box;
    } fields[] = {
        {"text field", site, site},
        {"number field", number->edit(), number->edit()},
        {"add-task field", &add->lineEdit(), add},
    };
    start->setFocus(Qt::TabFocusReason);
    for (const auto& f : fields) {
        SCOPED_TRACE(f.kind);
        tab(window);
        ASSERT_EQ(QApplication::focusWidget(), f.field);
        ASSERT_TRUE(FocusRing::isShown(f.field));
        const FocusRing* ring = nullptr;
        for (const FocusRing* candidate : window.findChildren<FocusRing*>()) {
            ring = candidate->isVisible() ? candidate : ring;
        }
        ASSERT_NE(ring, nullptr);
        const QRect where(ring->mapTo(&window, QPoint()), ring->size());
        const QRect box(f.box->mapTo(&window, QPoint()), f.box->size());
        EXPECT_TRUE(where.contains(box.adjusted(-2, -2, 2, 2)))
            << "the ring goes round the field's box, outside its edge";
        // Typing and moving the caret keep the ring.
        press(Qt::Key_1);
        press(Qt::Key_Left);
        EXPECT_TRUE(FocusRing::isShown(f.field));
    }
    for (const auto& f : fields) {
        SCOPED_TRACE(f.kind);
        start->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(f.field, Qt::LeftButton, {}, QPoint(4, f.field->height() / 2));
        ASSERT_EQ(QApplication::focusWidget(), f.field);
        EXPECT_FALSE(FocusRing::isShown(f.field)) << "clicked into, a field shows its caret";
        // In a field the arrows move the caret: they do not make a click the keyboard's.
        press(Qt::Key_Right);
        press(Qt::Key_End);
        EXPECT_FALSE(FocusRing::isShown(f.field));
    }
}

TEST(FocusRing, ARemovedRowHandsTheFocusOnWithinTheList)
{
    test::WindowFixture f;
    AppSettings& settings = f.start().settings();
    settings.setDistractingApps(
        {QStringLiteral("a.one"), QStringLiteral("b.two"), QStringLiteral("c.three")});
    FocusSettings pane(f.environment());
    pane.resize(700, 1400);
    ASSERT_TRUE(test::showActive(pane));
    const auto removeButton = [&pane](qsizetype row) {
        return pane.appRows()->rows().at(row)->removeButton();
    };
    removeButton(1)->setFocus(Qt::TabFocusReason);

    // The middle row: the next row takes the focus, with the ring.
    press(Qt::Key_Space);
    ASSERT_EQ(settings.distractingApps(),
              (QStringList{QStringLiteral("a.one"), QStringLiteral("c.three")}));
    EXPECT_EQ(QApplication::focusWidget(), removeButton(1));
    EXPECT_TRUE(FocusRing::isShown(removeButton(1)));
    // The last row: the previous one.
    press(Qt::Key_Space);
    EXPECT_EQ(QApplication::focusWidget(), removeButton(0));
    // The only row: the list's add control.
    press(Qt::Key_Space);
    EXPECT_TRUE(settings.distractingApps().isEmpty());
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(QString::fromUtf8(focused->metaObject()->className()),
              QStringLiteral("pendril::AddAppMenu"));
    EXPECT_TRUE(FocusRing::isShown(focused));
}

TEST(FocusRing, TheSidebarMovesByArrowsAndNeverKeepsAStaleRing)
{
    test::WindowFixture f;
    AppModel& model = f.start();
    model.setWindowPane(Pane::general);
    PendrilWindowView view(f.environment());
    ASSERT_TRUE(test::showActive(view));
    Sidebar& sidebar = *view.sidebar();
    const auto ringed = [&sidebar] {
        QList<Pane> panes;
        for (const Pane pane : allPanes) {
            if (FocusRing::isShown(sidebar.row(pane))) {
                panes << pane;
            }
        }
        return panes;
    };
    // Activating the window may have given the row the focus already: Tab in afresh.
    if (QApplication::focusWidget() != nullptr) {
        QApplication::focusWidget()->clearFocus();
    }
    sidebar.row(Pane::general)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ringed(), QList<Pane>({Pane::general}));

    press(Qt::Key_Down);
    EXPECT_EQ(model.windowPane(), Pane::timer);
    EXPECT_EQ(ringed(), QList<Pane>({Pane::timer}));
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    EXPECT_EQ(model.windowPane(), Pane::statistics);
    EXPECT_EQ(ringed(), QList<Pane>({Pane::statistics}));
    press(Qt::Key_End);
    EXPECT_EQ(model.windowPane(), Pane::whatsNew);

    // A click elsewhere in the list selects there, and no row keeps a ring.
    QTest::mouseClick(sidebar.row(Pane::music), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(model.windowPane(), Pane::music);
    EXPECT_TRUE(ringed().isEmpty());
    // An arrow after the click is the keyboard again: the ring comes with it.
    press(Qt::Key_Down);
    EXPECT_EQ(model.windowPane(), Pane::goals);
    EXPECT_EQ(ringed(), QList<Pane>({Pane::goals}));
}

} // namespace
} // namespace pendril
