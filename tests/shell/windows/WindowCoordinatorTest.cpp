/*
 * Tests the coordinator that makes and places the program's single MainWindow. Each test builds an
 * AppModel from a ModelFixture, hands it to a WindowCoordinator with a defaults store, then calls
 * bringForward, show or showSettings and checks the window it gets. The placement tests replace
 * the coordinator's screens, popoverFrame and pointer functions, so monitor layouts, popover
 * frames and pointer positions are chosen by the test rather than read from the display. Saving
 * the frame is checked by destroying one coordinator and building another over the same
 * MemoryDefaults.
 */
#include "shell/windows/WindowCoordinator.h"

#include "../ModelFixture.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QScreen>
#include <QTest>

using namespace pendril;

namespace {

// Members start in declaration order, and each one uses the one before it: the model needs state's
// environment, the coordinator needs the model and state's defaults.
struct Fixture {
    test::ModelFixture state;
    AppModel model{state.environment()};
    WindowCoordinator windows{model, *state.defaults};
};

} // namespace

TEST(WindowCoordinator, MakesTheWindowOnceAndKeepsItWhenClosed)
{
    Fixture f;
    // The window is made lazily: there is none until the first call that shows it.
    EXPECT_EQ(f.windows.window(), nullptr);

    f.windows.bringForward();
    MainWindow* window = f.windows.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->minimumSize(), QSize(820, 560));

    int closings = 0;
    QObject::connect(&f.windows, &WindowCoordinator::windowClosing, [&](QWidget* closing) {
        EXPECT_EQ(closing, window);
        EXPECT_TRUE(closing->isVisible());
        ++closings;
    });
    // Closing emits windowClosing exactly once, while the window is still visible, and then hides
    // it. The object survives, so the show below must return the same pointer.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(closings, 1);
    EXPECT_FALSE(window->isVisible());

    // show reuses the hidden window and titles it after the pane it opens on.
    f.windows.show(Pane::goals);
    EXPECT_EQ(f.windows.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Goals"));
    // A window to a screen reader, named by its pane, not a nameless filler.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::Window);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Goals"));
}

TEST(WindowCoordinator, TheWindowCarriesTheProgramsIconWhereNoIconThemeHasIt)
{
    // Run from the build tree: no icon theme holds the program's icon.
    ASSERT_FALSE(QIcon::hasThemeIcon(QStringLiteral("pendril")));
    Fixture f;
    f.windows.bringForward();
    ASSERT_NE(f.windows.window(), nullptr);
    const QIcon icon = f.windows.window()->windowIcon();
    // A null icon here would mean that only a theme lookup was tried, and the check above has
    // shown that it fails.
    ASSERT_FALSE(icon.isNull());
    // The sizes the title bar and the task bar take; the window icon property is made of them.
    for (const int size : {16, 32, 48}) {
        const QImage image = icon.pixmap(size).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
        // The dial's face colour at its middle, not a blank.
        EXPECT_GT(qAlpha(image.pixel(size / 2, size / 4)), 200) << size;
    }
}

TEST(WindowCoordinator, SettingsOpenOnTheSelectedSettingsPaneElseGeneral)
{
    // Panes that are not settings panes (statistics, what's new) fall back to general; the
    // settings panes stay selected.
    const struct {
        Pane selected;
        Pane shown;
    } cases[] = {
        {Pane::statistics, Pane::general},
        {Pane::whatsNew, Pane::general},
        {Pane::timer, Pane::timer},
        {Pane::goals, Pane::goals},
    };
    for (const auto& c : cases) {
        // A fresh fixture per case, so a pane chosen in one case cannot carry into the next.
        Fixture f;
        f.model.setWindowPane(c.selected);
        f.windows.showSettings();
        EXPECT_EQ(f.model.windowPane(), c.shown) << title(c.selected).toStdString();
        EXPECT_EQ(f.windows.window()->windowTitle(), title(c.shown));
        EXPECT_TRUE(f.windows.window()->isVisible());
    }
}

TEST(WindowCoordinator, TheFrameOutlivesTheProcessUnderItsPrivateKey)
{
    test::ModelFixture state;
    AppModel model(state.environment());
    test::MemoryDefaults defaults;
    QRect frame;
    {
        WindowCoordinator windows(model, defaults);
        windows.bringForward();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.window()));
        windows.window()->setGeometry(40, 30, 830, 570);
        frame = windows.window()->geometry();
        windows.window()->close();
    }
    ASSERT_TRUE(defaults.contains(WindowCoordinator::frameKey));
    // The frame key is the only value written: nothing else leaks into the shared store.
    EXPECT_EQ(defaults.values().size(), 1);

    WindowCoordinator windows(model, defaults);
    windows.bringForward();
    EXPECT_EQ(windows.window()->geometry(), frame);

    // A value that is not a frame is ignored: the window opens at its own size.
    defaults.setValue(WindowCoordinator::frameKey, QStringLiteral("not a frame"));
    WindowCoordinator fresh(model, defaults);
    fresh.bringForward();
    // The fallback is the content's own size, not the frame from the earlier run.
    EXPECT_EQ(fresh.window()->size(), MainWindow::contentSize);
}

TEST(WindowCoordinator, MovesOutFromUnderTheOpenPopover)
{
    Fixture f;
    f.windows.bringForward();
    MainWindow* window = f.windows.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->close();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();

    // A popover along the right edge: room on its left.
    window->move(screen.right() - 800, screen.top());
    // The window starts 800 wide at the right edge, so it overlaps this popover, which ends 10
    // pixels in from the edge.
    const QRect popover(screen.right() - 100, screen.top() + 30, 90, 200);
    f.windows.popoverFrame = [&] { return std::optional(popover); };
    f.windows.bringForward();
    const QRect moved = window->frameGeometry();
    // The window ends 12 pixels short of the popover. With a screen whose right() is 1919, the
    // popover starts at 1819 and the frame's right() is 1806.
    EXPECT_EQ(moved.right() + 1, popover.left() - 12);
    // The window's top lines up with the popover's, unless that would put it above the free area.
    EXPECT_EQ(moved.top(), std::max(popover.top(), screen.top()));

    // Without overlap the window stays put.
    window->close();
    window->move(screen.topLeft());
    // This popover is a small square far below a window at the top-left corner, so nothing
    // overlaps and nothing should move.
    f.windows.popoverFrame = [&] { return std::optional(QRect(screen.right() - 50, 500, 40, 40)); };
    f.windows.bringForward();
    EXPECT_EQ(window->frameGeometry().topLeft(), screen.topLeft());
}

TEST(WindowCoordinator, TheWindowFirstOpensOnOneMonitorThatOfThePopoverElseOfThePointer)
{
    // Two monitors the X server joins into one screen, a panel on the right one.
    const QList<ScreenArea> monitors = splitByMonitors(
        {ScreenArea{{0, 0, 2560, 720}, {0, 0, 2560, 720}, 1}},
        {QRect(0, 0, 1280, 720), QRect(1280, 0, 1280, 720)},
        {std::nullopt, {}, {{DesktopReservations::Band::Edge::top, {1280, 0, 1280, 29}}}});
    ASSERT_EQ(monitors.size(), 2);
    const ScreenArea& first = monitors[0];
    const ScreenArea& second = monitors[1];
    const struct {
        const char* what;
        std::optional<QRect> popover;
        std::optional<QPoint> pointer;
        const ScreenArea& screen;
    } cases[] = {
        {"the popover on the second", QRect(2204, 29, 348, 686), QPoint(100, 100), second},
        {"the popover on the first", QRect(924, 0, 348, 686), QPoint(2000, 100), first},
        {"no popover, the pointer on the second", std::nullopt, QPoint(2000, 400), second},
        {"neither known", std::nullopt, std::nullopt, first},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The lambdas capture the loop's case and the monitor list by reference; both outlive the
        // fixture made in the same iteration.
        f.windows.screens = [&monitors] { return monitors; };
        f.windows.popoverFrame = [&c] { return c.popover; };
        f.windows.pointer = [&c] { return c.pointer; };
        f.windows.bringForward();
        const QRect frame = f.windows.window()->frameGeometry();
        EXPECT_TRUE(c.screen.available.contains(frame))
            << c.what << " " << frame.x() << "," << frame.y() << " " << frame.width();
        if (c.popover) {
            // Besides lying on the right monitor, the window must not cover the popover.
            EXPECT_FALSE(frame.intersects(*c.popover)) << c.what;
        }
    }
}

TEST(WindowCoordinator, TheWindowFitsTheFreeAreaOfItsScreenAndKeepsItsSizeWhereItCan)
{
    // On the 1366x600 screen only the 572-pixel free height is too small, so the frame is held to
    // that height. At 2x, 1280x800 gives 640x373 free, too small both ways.
    const struct {
        const char* what;
        ScreenArea screen;
        // Whether the window's frame is held to the free area's width and height.
        bool narrower;
        bool shorter;
    } cases[] = {
        {"a desktop screen", {{0, 0, 1440, 900}, {0, 24, 1440, 876}, 1}, false, false},
        {"1280 x 720 with a 28 panel", {{0, 0, 1280, 720}, {0, 28, 1280, 692}, 1}, false, false},
        {"1366 x 600", {{0, 0, 1366, 600}, {0, 28, 1366, 572}, 1}, false, true},
        {"1280 x 800 at 2x: 640 x 400", {{0, 0, 640, 400}, {0, 27, 640, 373}, 2}, true, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.windows.screens = [&c] { return QList<ScreenArea>{c.screen}; };
        f.windows.bringForward();
        MainWindow* window = f.windows.window();
        const QRect frame = window->frameGeometry();
        const QRect& free = c.screen.available;
        EXPECT_TRUE(free.contains(frame)) << c.what;
        // A side that fits keeps the content size for the window itself; a held side is checked on
        // the frame, which includes the decorations.
        EXPECT_EQ(c.narrower ? frame.width() : window->width(),
                  c.narrower ? free.width() : MainWindow::contentSize.width())
            << c.what;
        EXPECT_EQ(c.shorter ? frame.height() : window->height(),
                  c.shorter ? free.height() : MainWindow::contentSize.height())
            << c.what;
        // The minimum size shrinks with a held window, so it never exceeds the size the window
        // actually has.
        EXPECT_EQ(window->minimumSize(), MainWindow::minimumContentSize.boundedTo(window->size()))
            << c.what;
        // Held smaller than its content's least size, the content keeps that size and scrolls.
        const QSize view = window->view()->size();
        EXPECT_GE(view.width(), MainWindow::minimumContentSize.width()) << c.what;
        EXPECT_GE(view.height(), MainWindow::minimumContentSize.height()) << c.what;
    }

    // A frame saved on a larger screen comes back within the smaller one, at its size.
    test::ModelFixture state;
    AppModel model(state.environment());
    test::MemoryDefaults defaults;
    {
        WindowCoordinator windows(model, defaults);
        windows.bringForward();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(windows.window()));
        // Saved at 300,200 with a height of 660 it would end at y 860, past the 720-pixel screen
        // used below. The size fits in the 692-pixel free height, so only the position has to
        // change.
        windows.window()->setGeometry(300, 200, 1000, 660);
        windows.window()->close();
    }
    const ScreenArea small{{0, 0, 1280, 720}, {0, 28, 1280, 692}, 1};
    WindowCoordinator windows(model, defaults);
    windows.screens = [&small] { return QList<ScreenArea>{small}; };
    windows.bringForward();
    // The saved size is kept, and the frame is moved to lie within the free area.
    EXPECT_EQ(windows.window()->size(), QSize(1000, 660));
    EXPECT_TRUE(small.available.contains(windows.window()->frameGeometry()));
}
