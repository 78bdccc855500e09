#include "shell/tray/StatusItemController.h"

#include "../ModelFixture.h"
#include "support/EventLoop.h"
#include "support/MemoryDefaults.h"
#include "ui/popover/PopoverView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace pendril;
using Status = MenuBarLabel::Inputs::Status;

namespace {

// Records what the controller shows; the anchor is an icon at the top of the screen.
class FakeButton : public StatusButton {
public:
    QList<ButtonLook> looks;
    QStringList labels;
    QRect icon{390, 0, 20, 24};

    void setLook(const ButtonLook& look) override { looks.append(look); }
    void setAccessibleText(const QString& text) override { labels.append(text); }
    // The icon's geometry, or a host's click point in device pixels.
    std::optional<TrayAnchor> where = TrayAnchor{icon, false};

    std::optional<TrayAnchor> anchor() const override { return where; }
    void click() { emit clicked(); }

    // Whether a tray shows the item.
    bool shown = true;
    bool inTray() const override { return shown; }
    // Whether a tray still reads the item, and shows it not yet.
    bool reading = false;
    bool trayReading() const override { return reading; }
    // The tray has read the item: it shows it, or not.
    void answer(bool shows)
    {
        reading = false;
        shown = shows;
        emit inTrayChanged();
    }
};

std::unique_ptr<StatusButton> traylessButton()
{
    auto button = std::make_unique<FakeButton>();
    button->shown = false;
    return button;
}

class FixedContent : public QWidget {
public:
    QSize sizeHint() const override { return {340, 520}; }
};

// A column that can't get narrower than its width.
class ColumnContent : public FixedContent {
public:
    QSize minimumSizeHint() const override { return {340, 200}; }
};

// Content that may give up height: an area that shrinks down to 120 under a fixed 280.
class ShrinkingContent : public QWidget {
public:
    ShrinkingContent()
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        fixed->setFixedSize(340, 280);
        column->addWidget(fixed);
        area->setMinimumHeight(120);
        area->setMaximumHeight(240);
        column->addWidget(area);
    }
    QSize sizeHint() const override { return {340, 520}; }

    QWidget* fixed = new QWidget(this);
    QWidget* area = new QWidget(this);
};

class FakeMouseDownMonitor : public MouseDownMonitor {
public:
    bool watching = false;

    bool available() const override { return true; }
    // A press the server sent that is not yet told.
    bool pending = false;

    void setWatching(bool on) override { watching = on; }
    void readPending() override
    {
        if (std::exchange(pending, false)) {
            press();
        }
    }
    void press() { emit mouseDown(); }
};

// Tells the active window the test names, while watched.
class FakeActivationMonitor : public ActivationMonitor {
public:
    bool watching = false;

    bool available() const override { return true; }
    void setWatching(bool on) override { watching = on; }
    void activate(quint64 window) { emit activeWindowChanged(window); }
    // The windows the program asked the focus for, with the user's time.
    QList<std::pair<quint64, quint32>> asked;
    void activate(quint64 window, quint32 userTime) override { asked.append({window, userTime}); }
};

// 1440 x 900 with a 24-pixel panel along the top.
const ScreenArea screen{{0, 0, 1440, 900}, {0, 24, 1440, 876}, 1};

// Counts the events of one type that reach the objects it filters.
class EventCounter : public QObject {
public:
    EventCounter(QEvent::Type type, int& count)
        : m_type(type)
        , m_count(count)
    {
    }

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == m_type) {
            ++m_count;
        }
        return false;
    }

private:
    QEvent::Type m_type;
    int& m_count;
};

struct Fixture {
    // stacksAsAsked: false for a Wayland session, where the compositor places and stacks every
    // window.
    // coverDesktop: a clear window of ours covers the bare desktop while the panel is open.
    explicit Fixture(bool stacksAsAsked = true, bool coverDesktop = false)
        : stacksAsAsked(stacksAsAsked)
        , coverDesktop(coverDesktop)
    {
    }

    test::ModelFixture state;
    AppModel model{state.environment()};
    WindowCoordinator windows{model, *state.defaults};
    MenuBarLabel::Inputs inputs{
        Phase::focus, Status::running, 1499, 1500, MenuBarDisplay::iconAndTime, false};
    // The inputs against the clock, which may have moved on since the last tick.
    MenuBarLabel::Inputs inputsNow = inputs;
    int refreshes = 0;
    qint64 now = 1000;
    FakeButton* button = new FakeButton;
    std::optional<QPoint> pointer = QPoint(400, 12);
    QList<ScreenArea> screens{screen};
    FakeMouseDownMonitor* presses = new FakeMouseDownMonitor;
    FakeActivationMonitor* activations = new FakeActivationMonitor;
    std::function<QWidget*()> makeContent = [] { return new FixedContent; };
    bool stacksAsAsked;
    bool coverDesktop;
    // Interests held in the desktop's apps, and whether the panel showed when the last came.
    int following = 0;
    std::optional<bool> shownWhenFollowed;
    StatusItemController controller{
        {[this] { ++refreshes; }, [this] { return inputs; }, [this] { return inputsNow; },
         [this] {
             ++following;
             shownWhenFollowed = controller.panel().isVisible();
             return std::shared_ptr<void>(this, [this](void*) { --following; });
         }},
        windows,
        std::unique_ptr<StatusButton>(button),
        [this] { return makeContent(); },
        PopoverPanel::Kind::floating,
        {[this] { return now; }, [this] { return pointer; }, [this] { return screens; },
         std::unique_ptr<MouseDownMonitor>(presses),
         std::unique_ptr<ActivationMonitor>(activations), !stacksAsAsked, coverDesktop}};
};

// The popover as an ordinary window (a session where it can't be placed under the item, or no
// tray at all) on screens the test sets, the pointer unknown.
struct WindowFixture {
    // inTray: a tray shows the item, beside which the window stands for the popover.
    // stackedByCompositor: a Wayland session.
    WindowFixture(bool inTray, bool stackedByCompositor,
                  std::function<QWidget*(AppModel&)> makeContent, QList<ScreenArea> screens)
        : screens(std::move(screens))
        , controller({{}, {}, {}}, windows,
                     inTray ? std::make_unique<FakeButton>() : traylessButton(),
                     [this, make = std::move(makeContent)] { return make(model); },
                     PopoverPanel::Kind::ordinaryWindow,
                     {{},
                      [] { return std::optional<QPoint>(); },
                      [this] { return this->screens; },
                      {},
                      {},
                      stackedByCompositor,
                      false})
    {
    }

    test::ModelFixture state;
    AppModel model{state.environment()};
    WindowCoordinator windows{model, *state.defaults};
    QList<ScreenArea> screens;
    StatusItemController controller;
    PopoverPanel& panel = controller.panel();
};

void loseFocusToAnotherApp()
{
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
}

} // namespace

TEST(StatusItemController, ButtonLookPutsTheTitleAfterTheImage)
{
    const QImage dial(4, 4, QImage::Format_ARGB32_Premultiplied);
    const struct {
        const char* what;
        MenuBarLabel::Content content;
        QString text;
        ImagePosition position;
    } cases[] = {
        {"dial alone", {dial, std::nullopt}, QString(), ImagePosition::imageOnly},
        {"clock alone",
         {std::nullopt, QStringLiteral("24:59")},
         QStringLiteral("24:59"),
         ImagePosition::noImage},
        {"dial and clock",
         {dial, QStringLiteral("24:59")},
         QStringLiteral(" 24:59"),
         ImagePosition::imageLeading},
    };
    for (const auto& c : cases) {
        const ButtonLook look = buttonLook(c.content);
        EXPECT_EQ(look.text, c.text) << c.what;
        EXPECT_EQ(look.position, c.position) << c.what;
        EXPECT_EQ(look.image.has_value(), c.content.image.has_value()) << c.what;
    }
}

TEST(StatusItemController, RedrawsOnlyAChangedLabelAndCoalescesABurst)
{
    Fixture f;
    // Drawn once while being made.
    ASSERT_EQ(f.button->looks.size(), 1);
    EXPECT_EQ(f.button->looks[0].text, QStringLiteral(" 24:59"));
    EXPECT_EQ(f.button->labels, QStringList{QStringLiteral("Pendril, Focus, 24:59 remaining")});

    // A burst of changes is one pass; nothing the label shows changed, so only the text is set.
    f.controller.scheduleUpdate();
    f.controller.scheduleUpdate();
    f.controller.scheduleUpdate();
    test::runEventLoop(20);
    EXPECT_EQ(f.button->labels.size(), 2);
    EXPECT_EQ(f.button->looks.size(), 1);

    f.inputs.remaining = 1400;
    f.controller.scheduleUpdate();
    test::runEventLoop(20);
    ASSERT_EQ(f.button->looks.size(), 2);
    EXPECT_EQ(f.button->looks[1].text, QStringLiteral(" 23:20"));

    f.inputs.status = Status::paused;
    f.controller.scheduleUpdate();
    test::runEventLoop(20);
    EXPECT_EQ(f.button->looks.size(), 3);
    EXPECT_EQ(f.button->labels.last(), QStringLiteral("Pendril, Focus, 23:20 paused"));
}

TEST(StatusItemController, ATooltipBetweenTwoTicksGivesTheTimeAsItIsAndChangesNothing)
{
    Fixture f;
    // The clock moved on since the last tick, which only the next dial step would show.
    f.inputsNow.remaining = 1490;
    ASSERT_TRUE(f.button->currentAccessibleText);
    EXPECT_EQ(f.button->currentAccessibleText(), QStringLiteral("Pendril, Focus, 24:50 remaining"));
    EXPECT_EQ(f.button->looks.size(), 1) << "nothing redrawn";
    EXPECT_EQ(f.button->labels.size(), 1);
    EXPECT_EQ(f.refreshes, 0) << "no daily backup or calendar refresh for a tooltip";
}

TEST(StatusItemController, ADialChangeAloneRedrawsForTraysThatShowTheDialInsteadOfTheClock)
{
    Fixture f;
    f.inputs.display = MenuBarDisplay::timeOnly;
    f.controller.scheduleUpdate();
    test::runEventLoop(20);
    ASSERT_EQ(f.button->looks.size(), 2);
    EXPECT_FALSE(f.button->looks[1].image.has_value());
    EXPECT_EQ(f.button->looks[1].title, QStringLiteral("24:59"));

    // Paused on the same second: the clock alone reads the same, the dial does not.
    f.inputs.status = Status::paused;
    f.controller.scheduleUpdate();
    test::runEventLoop(20);
    ASSERT_EQ(f.button->looks.size(), 3);
    EXPECT_EQ(f.button->looks[2].dial.style, DialGlyph::State::Style::paused);
    f.controller.scheduleUpdate();
    test::runEventLoop(20);
    EXPECT_EQ(f.button->looks.size(), 3);
}

TEST(StatusItemController, OpensRefreshedUnderTheIconAndReportsItsFrame)
{
    Fixture f;
    EXPECT_EQ(f.windows.popoverFrame(), std::nullopt);

    f.button->click();
    EXPECT_EQ(f.refreshes, 1);
    ASSERT_TRUE(f.controller.panel().isVisible());
    EXPECT_EQ(f.controller.panel().size(), QSize(340, 520));
    // Centred under the icon, on the edge of the desktop's panel.
    EXPECT_EQ(f.controller.panel().pos(), QPoint(400 - 170, 24));
    EXPECT_EQ(f.windows.popoverFrame(), f.controller.panel().frameGeometry());
    EXPECT_EQ(f.controller.panel().level(), PanelLevel::floating);

    f.button->click();
    EXPECT_FALSE(f.controller.panel().isVisible());
    EXPECT_EQ(f.windows.popoverFrame(), std::nullopt);
    f.button->click();
    EXPECT_EQ(f.refreshes, 2);
    EXPECT_TRUE(f.controller.panel().isVisible());
}

TEST(StatusItemController, TheDesktopsAppsAreFollowedWhileThePanelIsOpen)
{
    Fixture f;
    EXPECT_EQ(f.following, 0);
    f.button->click();
    EXPECT_EQ(f.following, 1);
    EXPECT_EQ(f.shownWhenFollowed, false) << "followed before the panel takes the front";
    f.controller.open();
    EXPECT_EQ(f.following, 1) << "placed again, not followed twice";
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.controller.panel(), &escape);
    EXPECT_EQ(f.following, 0);
    f.button->click();
    EXPECT_EQ(f.following, 1);
    f.button->click();
    EXPECT_EQ(f.following, 0);
}

TEST(StatusItemController, EscapeClosesThePanel)
{
    Fixture f;
    f.controller.open();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.controller.panel(), &escape);
    EXPECT_FALSE(f.controller.panel().isVisible());
}

TEST(StatusItemController, OpenedFromTheItemsMenuThePanelAsksTheFocusWithTheUsersTimeOnScreen)
{
    Fixture f;
    PopoverPanel& panel = f.controller.panel();
    emit f.button->menuChosenAt(4242);
    f.controller.open();
    ASSERT_TRUE(test::waitUntil([&] { return !f.activations->asked.isEmpty(); }));
    ASSERT_NE(panel.windowHandle(), nullptr);
    EXPECT_TRUE(panel.windowHandle()->isExposed()) << "asked before the panel was on screen";
    EXPECT_EQ(f.activations->asked, (QList<std::pair<quint64, quint32>>{{panel.winId(), 4242}}));

    // The time goes with the one opening: a later one (a shortcut, a click on the item) has
    // its own. Opened again while on screen, it asks at once.
    f.controller.close();
    f.controller.open();
    test::runEventLoop(50);
    EXPECT_EQ(f.activations->asked.size(), 1);
    emit f.button->menuChosenAt(4300);
    f.controller.open();
    EXPECT_EQ(f.activations->asked.size(), 2);
    EXPECT_EQ(f.activations->asked.value(1), (std::pair<quint64, quint32>{panel.winId(), 4300}));
}

TEST(StatusItemController, ClosesWhenAnotherAppComesForwardAndIgnoresTheClickThatDidIt)
{
    Fixture f;
    f.controller.open();
    loseFocusToAnotherApp();
    EXPECT_FALSE(f.controller.panel().isVisible());

    // The click on the icon that took the focus arrives just after: the panel stays closed.
    f.now += PopoverDismissal::retoggleGuardMs - 1;
    f.button->click();
    EXPECT_FALSE(f.controller.panel().isVisible());
    // The next click opens it.
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());

    // A click well after a focus loss opens it at once.
    loseFocusToAnotherApp();
    f.now += PopoverDismissal::retoggleGuardMs;
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());

    // While closed the focus can come and go without effect.
    f.controller.close();
    loseFocusToAnotherApp();
    f.now += 1;
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());
}

TEST(StatusItemController, AClickElsewhereLeavesTheWindowForQtToFinishItsEventWith)
{
    Fixture f;
    f.controller.open();
    const QPointer<QWindow> window = f.controller.panel().windowHandle();
    ASSERT_FALSE(window.isNull());

    // The activation change that closes the panel is still being delivered when the handlers
    // return: the window it is about must still be there.
    loseFocusToAnotherApp();
    EXPECT_FALSE(f.controller.panel().isVisible());
    EXPECT_FALSE(window.isNull());
    // Back in the loop, the closed panel gives its window back.
    EXPECT_TRUE(test::waitUntil([&window] { return window.isNull(); }));

    f.now += PopoverDismissal::retoggleGuardMs;
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());
    EXPECT_NE(f.controller.panel().windowHandle(), nullptr);
}

TEST(StatusItemController, ClosesWhenTheDesktopMakesAWindowOfAnotherProgramActive)
{
    Fixture f;
    EXPECT_FALSE(f.activations->watching) << "watched only while the panel is open";
    f.controller.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.controller.panel()));
    EXPECT_TRUE(f.activations->watching);

    // The program's own windows are not elsewhere: the panel, the main window.
    f.activations->activate(f.controller.panel().winId());
    EXPECT_TRUE(f.controller.panel().isVisible());
    f.windows.bringForward();
    f.activations->activate(f.windows.window()->winId());
    EXPECT_TRUE(f.controller.panel().isVisible());
    f.windows.window()->close();

    // Another program's window, or none named (through XWayland: a Wayland window), whether or
    // not the program itself ever had the focus.
    for (const quint64 other : {quint64(0x1e00007), quint64(0)}) {
        f.controller.open();
        f.now += PopoverDismissal::settleMs;
        f.activations->activate(other);
        EXPECT_FALSE(f.controller.panel().isVisible()) << other;
        EXPECT_FALSE(f.activations->watching) << other;
        // A click on the tray item took the activation: it does not reopen the panel.
        f.now += PopoverDismissal::retoggleGuardMs - 1;
        f.button->click();
        EXPECT_FALSE(f.controller.panel().isVisible()) << other;
        f.now += PopoverDismissal::retoggleGuardMs;
    }
}

TEST(StatusItemController, TheFocusTheDesktopHandsBackAsItsMenuClosesLeavesThePanelOpen)
{
    Fixture f;
    // "Open Pendril" in the item's menu: the panel opens as the menu closes, and the desktop
    // gives the focus back to the window that had it before the menu.
    f.controller.open();
    f.now += PopoverDismissal::settleMs - 1;
    f.activations->activate(0x1e00007);
    EXPECT_TRUE(f.controller.panel().isVisible()) << "the desktop settling, not the user";
    // Later, the user's own move to that window closes it.
    f.now += 1;
    f.activations->activate(0x1e00007);
    EXPECT_FALSE(f.controller.panel().isVisible());

    // Once the panel had the focus, another window coming to the front is the user leaving, however
    // soon.
    f.now += PopoverDismissal::retoggleGuardMs;
    f.controller.open();
    f.activations->activate(f.controller.panel().winId());
    f.activations->activate(0x1e00007);
    EXPECT_FALSE(f.controller.panel().isVisible());
}

TEST(StatusItemController, WhereTheDesktopStacksWindowsItselfThePanelMakesWayForTheMainWindow)
{
    const struct {
        bool stacksAsAsked;
        bool panelStays;
    } cases[] = {
        // An X11 session: the window is moved clear of the panel, which stays.
        {true, true},
        // A Wayland session, through XWayland too: the compositor may open the window under it.
        {false, false},
    };
    for (const auto& c : cases) {
        Fixture f(c.stacksAsAsked);
        f.controller.open();
        f.windows.show(Pane::statistics);
        EXPECT_EQ(f.controller.panel().isVisible(), c.panelStays) << c.stacksAsAsked;
        EXPECT_TRUE(f.windows.window()->isVisible());
        f.windows.window()->close();
    }

    // A popover shown as a window, without a tray, stays: nothing else would bring it back.
    test::ModelFixture state;
    AppModel model(state.environment());
    WindowCoordinator windows(model, *state.defaults);
    StatusItemController::Desktop wayland{};
    wayland.stackedByCompositor = true;
    StatusItemController controller(
        {{}, {}, {}}, windows, traylessButton(), [] { return new FixedContent; },
        PopoverPanel::Kind::ordinaryWindow, std::move(wayland));
    controller.open();
    windows.show(Pane::statistics);
    EXPECT_TRUE(controller.panel().isVisible());
    windows.window()->close();
}

TEST(StatusItemController, AClickOnTheBareDesktopThatReachesNoProgramLandsOnACoverAndCloses)
{
    Fixture plain;
    plain.controller.open();
    EXPECT_EQ(plain.controller.desktopCover(), nullptr) << "only where a desktop click is unseen";

    Fixture f(false, true);
    f.controller.open();
    DesktopCover* cover = f.controller.desktopCover();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->isVisible());
    EXPECT_TRUE(cover->geometry().contains(QGuiApplication::primaryScreen()->geometry()));
    // It takes no focus from the panel.
    EXPECT_TRUE(cover->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    QTest::mouseClick(cover, Qt::LeftButton, {}, QPoint(900, 700));
    EXPECT_FALSE(f.controller.panel().isVisible());
    EXPECT_FALSE(cover->isVisible());
    // Back in the loop, the hidden cover gives its window and buffer back.
    EXPECT_TRUE(test::waitUntil([cover] { return cover->windowHandle() == nullptr; }));

    // Closed another way, the cover goes too; it comes back with the panel.
    f.controller.open();
    EXPECT_TRUE(cover->isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&f.controller.panel(), &escape);
    EXPECT_FALSE(cover->isVisible());
}

TEST(StatusItemController, WithoutATrayThePanelIsAWindowThatStaysUntilClosed)
{
    test::ModelFixture state;
    AppModel model(state.environment());
    WindowCoordinator windows(model, *state.defaults);
    int following = 0;
    StatusItemController controller(
        {{},
         {},
         {},
         [&following] {
             ++following;
             return std::shared_ptr<void>(&following, [](int* held) { --*held; });
         }},
        windows, traylessButton(), [] { return new FixedContent; },
        PopoverPanel::Kind::ordinaryWindow);
    controller.open();
    EXPECT_EQ(following, 0) << "a window may stay open for hours: the desktop is not followed";
    loseFocusToAnotherApp();
    EXPECT_TRUE(controller.panel().isVisible());
    EXPECT_FALSE(controller.panel().close());
    EXPECT_FALSE(controller.panel().isVisible());
    // A second launch reopens it.
    controller.open();
    EXPECT_TRUE(controller.panel().isVisible());
}

TEST(StatusItemController, WithoutATrayTheWindowFitsTheFreeAreaItsListScrolling)
{
    auto* content = new ShrinkingContent;
    WindowFixture f(false, false, [content](AppModel&) { return content; },
                    {{{0, 0, 1280, 720}, {0, 28, 1280, 692}, 1}});
    // Room for all it asks: its full height, the frame centred on the free area.
    f.controller.open();
    EXPECT_EQ(f.panel.size(), QSize(340, 520));
    EXPECT_EQ(f.panel.frameGeometry().center(), f.screens.first().available.center());

    // A screen shorter than the window asks: shorter, inside the free area, the list giving up
    // height (as the popover's does under a tray).
    f.controller.close();
    f.screens = {{{0, 0, 1280, 450}, {0, 28, 1280, 422}, 1}};
    f.panel.move(470, 200);
    f.controller.open();
    const QRect frame = f.panel.frameGeometry();
    EXPECT_TRUE(f.screens.first().available.contains(frame));
    EXPECT_EQ(frame.height(), 422);
    EXPECT_EQ(content->fixed->height(), 280);
}

// Native Wayland: the popover can't be placed under the item, so a window stands for it.
// Issue: it stayed when another window was clicked and beside the main window, filled a tile,
// and was cut off on a narrow screen.
TEST(StatusItemController, BesideATrayTheWindowForThePopoverGoesAsThePopoverDoesAndFits)
{
    WindowFixture f(true, true, [](AppModel&) { return new ColumnContent; },
                    {{{0, 0, 1280, 720}, {0, 0, 1280, 720}, 1}});
    f.controller.open();
    ASSERT_TRUE(f.panel.isVisible());
    // Held at its own size, which a tiling compositor floats rather than stretch to a tile.
    EXPECT_EQ(f.panel.minimumSize(), QSize(340, 520));
    EXPECT_EQ(f.panel.maximumSize(), QSize(340, 520));
    loseFocusToAnotherApp();
    EXPECT_FALSE(f.panel.isVisible()) << "another window took the focus";

    f.controller.open();
    f.windows.bringForward();
    EXPECT_FALSE(f.panel.isVisible()) << "the main window came forward";

    // 320 pixels wide: the window fits, its content scrolling sideways.
    f.screens = {{{0, 0, 320, 720}, {0, 0, 320, 720}, 1}};
    f.controller.open();
    EXPECT_LE(f.panel.frameGeometry().width(), 320);
    EXPECT_EQ(f.panel.content()->width(), 340);
}

// A second launch or the item's menu in the first seconds after the start, while the tray still
// reads the item: the window opens as the popover's, since a tiling compositor decides once, as
// it maps, whether it floats. The tray's answer, when it comes, decides what it is from then on.
TEST(StatusItemController, WhileTheTrayReadsTheItemTheWindowOpensAsThePopoversUntilTheTrayAnswers)
{
    for (const bool shows : {true, false}) {
        SCOPED_TRACE(shows);
        WindowFixture f(true, true, [](AppModel&) { return new FixedContent; },
                        {{{0, 0, 1280, 720}, {0, 0, 1280, 720}, 1}});
        auto& button = static_cast<FakeButton&>(f.controller.button());
        button.shown = false;
        button.reading = true;

        f.controller.open();
        ASSERT_TRUE(f.panel.isVisible());
        EXPECT_EQ(f.panel.minimumSize(), QSize(340, 520));
        EXPECT_EQ(f.panel.maximumSize(), QSize(340, 520));
        f.windows.bringForward();
        EXPECT_FALSE(f.panel.isVisible()) << "the main window came forward";

        f.controller.open();
        button.answer(shows);
        ASSERT_TRUE(f.panel.isVisible()) << "the answer closes nothing";
        EXPECT_EQ(f.panel.maximumSize() == QSize(340, 520), shows) << "held at its size";
        loseFocusToAnotherApp();
        EXPECT_EQ(f.panel.isVisible(), !shows)
            << "without a tray nothing would bring the window back: it stays";
    }
}

TEST(StatusItemController, OnANarrowScreenTheWindowForThePopoverNarrowsItsColumnAndCutsNoControl)
{
    WindowFixture f(true, true,
                    [](AppModel& model) { return new PopoverView(model, nullptr, nullptr); }, {});
    PopoverPanel& panel = f.panel;
    // Free areas as a Wayland client sees them on a phone-sized and a small screen.
    for (const int width : {312, 632}) {
        SCOPED_TRACE(width);
        f.screens = {{{0, 0, width + 8, 720}, {4, 40, width, 640}, 1}};
        f.controller.open();
        ASSERT_TRUE(panel.isVisible());
        EXPECT_LE(panel.width(), width);
        auto* scroll = panel.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_TRUE(test::waitUntil([&] { return !scroll->horizontalScrollBar()->isVisible(); }))
            << "scrolls sideways";
        // Every control of the column lies wholly inside the window: the "…" button, the
        // only way to the settings, the statistics and Quit, above all.
        const QList<QAbstractButton*> buttons = panel.content()->findChildren<QAbstractButton*>();
        ASSERT_FALSE(buttons.isEmpty());
        for (const QAbstractButton* button : buttons) {
            if (!button->isVisibleTo(&panel)) {
                continue;
            }
            const QRect inPanel(button->mapTo(&panel, QPoint(0, 0)), button->size());
            EXPECT_GE(inPanel.left(), 0) << button->accessibleName().toStdString();
            EXPECT_LE(inPanel.right(), panel.width() - 1) << button->accessibleName().toStdString();
        }
        f.controller.close();
    }
}

TEST(StatusItemController, PanelDropsWhileTheMainWindowHasTheFocus)
{
    Fixture f;
    f.controller.open();
    f.windows.bringForward();
    ASSERT_TRUE(test::waitUntil(
        [&] { return QGuiApplication::focusWindow() == f.windows.window()->windowHandle(); }));
    EXPECT_EQ(f.controller.panel().level(), PanelLevel::normal);

    // Closing the focused main window lifts the panel before the window is gone, and the panel
    // has the focus again (Alt+F4 would otherwise leave no window active).
    f.windows.window()->close();
    EXPECT_EQ(f.controller.panel().level(), PanelLevel::floating);
    EXPECT_TRUE(test::waitUntil(
        [&] { return QGuiApplication::focusWindow() == f.controller.panel().windowHandle(); }));
}

// GNOME's window manager kept the panel over the focused main window once it stopped floating:
// the main window is raised each time it takes the focus from the floating panel.
TEST(StatusItemController, RaisesTheMainWindowAsThePanelDrops)
{
    Fixture f;
    f.controller.open();
    f.windows.bringForward();
    QWidget* main = f.windows.window();
    ASSERT_TRUE(
        test::waitUntil([&] { return QGuiApplication::focusWindow() == main->windowHandle(); }));
    int raises = 0;
    EventCounter counter(QEvent::ZOrderChange, raises);
    main->installEventFilter(&counter);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A click into the panel lifts it; a click into the main window drops it again.
        f.controller.panel().activateWindow();
        ASSERT_TRUE(test::waitUntil(
            [&] { return QGuiApplication::focusWindow() == f.controller.panel().windowHandle(); }));
        ASSERT_EQ(f.controller.panel().level(), PanelLevel::floating);
        const int before = raises;
        main->activateWindow();
        ASSERT_TRUE(test::waitUntil(
            [&] { return QGuiApplication::focusWindow() == main->windowHandle(); }));
        EXPECT_EQ(f.controller.panel().level(), PanelLevel::normal);
        EXPECT_EQ(raises, before + 1);
    }
}

TEST(StatusItemController, HangsFromTheHostsPointOrThePointerOnAnyScale)
{
    const struct {
        const char* what;
        std::optional<TrayAnchor> where;
        std::optional<QPoint> pointer;
        ScreenArea screen;
        QPoint topLeft;
    } cases[] = {
        // Centred under the point, on the panel's edge.
        {"the host's point", TrayAnchor{{1000, 10, 1, 1}, true}, QPoint(5, 500), screen, {831, 24}},
        {"the pointer for a point at x = 0",
         TrayAnchor{{0, 24, 1, 1}, true},
         QPoint(700, 12),
         screen,
         {531, 24}},
        {"a bottom panel: above the point",
         TrayAnchor{{1000, 890, 1, 1}, true},
         std::nullopt,
         {{0, 0, 1440, 900}, {0, 0, 1440, 876}, 1},
         {831, 876 - 520}},
        // 2x: the host's (1300, 20) is the logical (650, 10) on a 720 x 450 screen; read as
        // logical it would lie on no screen, and the panel's corner would be used.
        {"device pixels at 2x",
         TrayAnchor{{1300, 20, 1, 1}, true},
         std::nullopt,
         {{0, 0, 720, 450}, {0, 14, 720, 436}, 2},
         {720 - 340 - 8, 14}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.button->where = c.where;
        f.pointer = c.pointer;
        f.screens = {c.screen};
        f.button->click();
        const QRect frame = f.controller.panel().geometry();
        EXPECT_EQ(frame.topLeft(), c.topLeft) << c.what;
        EXPECT_TRUE(c.screen.available.contains(frame)) << c.what;
    }
}

TEST(StatusItemController, FromTheItemsMenuThePanelMeetsTheDesktopPanelWhateverThePointersHeight)
{
    // "Open Pendril" in a menu the host opened on a click: no point from the host, the pointer
    // on the entry, some way off the desktop's panel (which the keyboard leaves on the item).
    const ScreenArea top1x{{0, 0, 1280, 720}, {0, 27, 1280, 693}, 1};
    const ScreenArea top2x{{0, 0, 1280, 800}, {0, 27, 1280, 773}, 2};
    const ScreenArea bottom{{0, 0, 1280, 720}, {0, 0, 1280, 690}, 1};
    const struct {
        const char* what;
        ScreenArea screen;
        QPoint pointer;
    } cases[] = {
        {"1x, keyboard: the pointer on the item", top1x, {1200, 13}},
        {"1x, mouse on the first entry", top1x, {1180, 67}},
        {"1x, mouse on a lower entry", top1x, {1180, 140}},
        {"2x, keyboard", top2x, {1200, 13}},
        {"2x, mouse at 90 device pixels", top2x, {1180, 45}},
        {"2x, mouse lower", top2x, {1150, 200}},
        {"bottom panel, keyboard", bottom, {1200, 705}},
        {"bottom panel, mouse on an entry above it", bottom, {1180, 600}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.button->where = std::nullopt;
        f.pointer = c.pointer;
        f.screens = {c.screen};
        f.controller.open();
        const QRect frame = f.controller.panel().geometry();
        const QRect& free = c.screen.available;
        if (free.top() > c.screen.geometry.top()) {
            EXPECT_EQ(frame.top(), free.top()) << c.what;
        } else {
            EXPECT_EQ(frame.bottom(), free.bottom()) << c.what;
        }
        EXPECT_TRUE(free.contains(frame)) << c.what;
    }
}

TEST(StatusItemController, OpenedFromElsewhereItHangsFromTheItemNotThePointerAtFullHeight)
{
    // "Open Pendril" by keyboard, or a second launch, with the pointer far from the tray.
    const ScreenArea bottom{{0, 0, 1280, 720}, {0, 0, 1280, 690}, 1};
    const struct {
        const char* what;
        ScreenArea screen;
        QPoint pointer;
        QRect frame;
    } cases[] = {
        {"no place known yet, top panel: at the tray's corner",
         screen,
         {22, 32},
         {1440 - 340 - 8, 24, 340, 520}},
        {"no place known yet, bottom panel", bottom, {22, 307}, {1280 - 340 - 8, 170, 340, 520}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.button->where = std::nullopt;
        f.pointer = c.pointer;
        f.screens = {c.screen};
        f.controller.open();
        EXPECT_EQ(f.controller.panel().geometry(), c.frame) << c.what;
    }

    // Once a click told where the item is, the panel keeps to it: from the menu, and from a
    // keyboard activation of the item, whose host sends the origin.
    Fixture f;
    f.button->where = TrayAnchor{{1000, 10, 1, 1}, true};
    f.button->click();
    const QRect underItem(831, 24, 340, 520);
    EXPECT_EQ(f.controller.panel().geometry(), underItem);
    f.controller.close();
    f.pointer = QPoint(22, 600);
    f.controller.open();
    EXPECT_EQ(f.controller.panel().geometry(), underItem) << "from the menu";
    f.controller.close();
    f.button->where = TrayAnchor{{0, 0, 1, 1}, true};
    f.now += 5000;
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());
    EXPECT_EQ(f.controller.panel().geometry(), underItem) << "a keyboard activation";
}

TEST(StatusItemController, OnAShortScreenThePanelGetsShorterNeverPastTheFreeArea)
{
    Fixture f;
    auto* content = new ShrinkingContent;
    f.makeContent = [content] { return content; };
    // A 450-high screen less a 28-pixel panel leaves 422: the panel is 416 high, which the
    // content's shrinking area gives up.
    f.screens = {{{0, 0, 1280, 450}, {0, 28, 1280, 422}, 1}};
    f.controller.open();
    EXPECT_EQ(f.controller.panel().geometry(), QRect(230, 28, 340, 416));
    EXPECT_EQ(content->fixed->height(), 280) << "only the shrinking area gives up height";
    EXPECT_EQ(content->area->height(), 416 - 280);

    // Shorter than the content's least height (400): the whole column scrolls.
    f.controller.close();
    f.screens = {{{0, 0, 1280, 300}, {0, 28, 1280, 272}, 1}};
    f.controller.open();
    const QRect frame = f.controller.panel().geometry();
    EXPECT_EQ(frame.height(), 266);
    EXPECT_GT(frame.width(), 340) << "room for the scroll bar";
    EXPECT_EQ(content->height(), 400);

    // A tall screen: the content's full height again.
    f.controller.close();
    f.screens = {screen};
    f.controller.open();
    EXPECT_EQ(f.controller.panel().size(), QSize(340, 520));
}

TEST(StatusItemController, APressOutsideClosesThePanelAndTheItemsClickAfterItDoesNotReopenIt)
{
    Fixture f;
    EXPECT_FALSE(f.presses->watching) << "presses are heard only while the panel is open";
    f.controller.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.controller.panel()));
    EXPECT_TRUE(f.presses->watching);

    // A press inside the panel is no click elsewhere.
    f.pointer = f.controller.panel().geometry().center();
    f.presses->press();
    EXPECT_TRUE(f.controller.panel().isVisible());

    // A press on the tray item, then its click, however late the tray sends it.
    f.pointer = QPoint(400, 12);
    f.presses->press();
    EXPECT_FALSE(f.controller.panel().isVisible());
    f.now += PopoverDismissal::retoggleGuardMs * 3;
    f.button->click();
    EXPECT_FALSE(f.controller.panel().isVisible());
    EXPECT_FALSE(f.presses->watching);
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());

    // A press on the bare desktop: the next press is a new click, which opens it at once.
    f.pointer = QPoint(900, 700);
    f.presses->press();
    EXPECT_FALSE(f.controller.panel().isVisible());
    f.pointer = QPoint(400, 12);
    f.presses->press();
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());

    // Closed by a press elsewhere, then the item's click arrives before its own press is told:
    // the press is read first, so the click is a new one and opens the panel.
    f.pointer = QPoint(900, 700);
    f.presses->press();
    EXPECT_FALSE(f.controller.panel().isVisible());
    f.presses->pending = true;
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());

    // With the pointer's place unknown a press closes nothing.
    f.pointer = std::nullopt;
    f.presses->press();
    EXPECT_TRUE(f.controller.panel().isVisible());
    f.controller.close();
    EXPECT_FALSE(f.presses->watching);
}

// Issue: with the main window in front of the open panel (a click into the settings), the panel
// looked closed, and the first click on the item closed it: nothing showed. A click on the item
// brings it forward, whether the press before it was heard or not, and after a focus loss too.
TEST(StatusItemController, AClickOnTheItemBringsThePanelFromUnderTheMainWindow)
{
    Fixture f;
    const auto focused = [&](const QWidget* window) {
        return test::waitUntil(
            [&] { return QGuiApplication::focusWindow() == window->windowHandle(); });
    };
    // The panel open in front, then a click into the main window.
    const auto underTheMainWindow = [&] {
        if (!f.controller.panel().isVisible()) {
            f.controller.open();
        }
        if (!focused(&f.controller.panel())) {
            return false;
        }
        f.windows.bringForward();
        return focused(f.windows.window()) && f.controller.panel().level() == PanelLevel::normal;
    };

    // The item's press, outside the program's windows, then its click.
    ASSERT_TRUE(underTheMainWindow());
    f.pointer = QPoint(400, 12);
    f.presses->press();
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());
    EXPECT_EQ(f.controller.panel().level(), PanelLevel::floating);

    // The click alone (no press heard).
    ASSERT_TRUE(underTheMainWindow());
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());
    EXPECT_EQ(f.controller.panel().level(), PanelLevel::floating);

    // The click took the focus from the program first.
    ASSERT_TRUE(underTheMainWindow());
    loseFocusToAnotherApp();
    EXPECT_FALSE(f.controller.panel().isVisible());
    f.button->click();
    EXPECT_TRUE(f.controller.panel().isVisible());

    // In front, a click on the item still closes it.
    ASSERT_TRUE(focused(&f.controller.panel()));
    f.button->click();
    EXPECT_FALSE(f.controller.panel().isVisible());
}

// An XEmbed tray's icon tells its click at the press, on the program's own X connection, while
// the press monitor reads its own: the monitor's press may come after the click, or sit unread
// in its socket. And as the focus goes from the main window to the panel, the desktop may name
// the main window late, then no window for a moment, the program without the focus. From under the
// main window, the one click brings the panel forward in every order; in front, the click closes it
// and neither its press nor a second click reopens it.
TEST(StatusItemController, TheItemsClickAndItsPressInAnyOrderBringThePanelForwardOnce)
{
    enum class Press { none, after, unread };
    const struct {
        const char* name;
        Press press;
        bool focusThroughNone;
    } cases[] = {
        {"the press told after the click", Press::after, false},
        {"the press unread when the click comes", Press::unread, false},
        {"no press heard, the focus through none", Press::none, true},
        {"the press after the click, the focus through none", Press::after, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const auto focused = [&](const QWidget* window) {
            return test::waitUntil(
                [&] { return QGuiApplication::focusWindow() == window->windowHandle(); });
        };
        f.controller.open();
        ASSERT_TRUE(focused(&f.controller.panel()));
        f.windows.bringForward();
        ASSERT_TRUE(focused(f.windows.window()));
        ASSERT_EQ(f.controller.panel().level(), PanelLevel::normal);

        f.pointer = QPoint(400, 12);
        f.presses->pending = c.press == Press::unread;
        f.button->click();
        f.now += 5;
        if (c.focusThroughNone) {
            f.activations->activate(f.windows.window()->winId());
            f.activations->activate(0);
            loseFocusToAnotherApp();
        }
        if (c.press == Press::after) {
            f.presses->press();
        }
        f.presses->readPending();
        EXPECT_TRUE(f.controller.panel().isVisible());
        EXPECT_EQ(f.controller.panel().level(), PanelLevel::floating);

        // In front now: the next click closes it, and its press, told late, changes nothing.
        ASSERT_TRUE(focused(&f.controller.panel()));
        f.now += PopoverDismissal::pressGuardMs * 2;
        f.presses->pending = c.press == Press::unread;
        f.button->click();
        EXPECT_FALSE(f.controller.panel().isVisible());
        if (c.press == Press::after) {
            f.presses->press();
        }
        f.presses->readPending();
        EXPECT_FALSE(f.controller.panel().isVisible());
        f.now += PopoverDismissal::pressGuardMs * 2;
        f.button->click();
        EXPECT_TRUE(f.controller.panel().isVisible());
    }
}
