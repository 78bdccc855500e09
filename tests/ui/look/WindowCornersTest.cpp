/*
 * Checks WindowCorners, which rounds a top-level window either by masking it or, when its
 * compositing check returns true, by turning it translucent with no mask. The check is a lambda,
 * so tests switch it at will. The shape is reapplied on window activation, which activate() sends
 * synchronously. The object can sit on a child widget and then acts on that widget's window,
 * following it when reparented.
 */
#include "ui/look/WindowCorners.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace pendril {
namespace {

// The mask must cut the corner pixels (1,1) and (w−2,h−2) yet cover the centre and the middles of
// the left and top edges.
bool rounded(const QWidget& window)
{
    const QRegion mask = window.mask();
    const int w = window.width();
    const int h = window.height();
    return !mask.isEmpty() && !mask.contains(QPoint(1, 1)) &&
           !mask.contains(QPoint(w - 2, h - 2)) && mask.contains(QPoint(w / 2, h / 2)) &&
           mask.contains(QPoint(0, h / 2)) && mask.contains(QPoint(w / 2, 0));
}

void activate(QWidget& window)
{
    QEvent event(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &event);
}

TEST(WindowCorners, WithoutACompositorTheWindowIsCutToItsRoundedShape)
{
    QWidget window;
    window.resize(348, 400);
    auto* content = new QWidget(&window);
    // Radius 26, and a check that always reports no compositor.
    auto* corners = new WindowCorners(content, 26, [] { return false; });
    window.show();
    EXPECT_EQ(corners->window(), &window);
    EXPECT_TRUE(rounded(window));
    EXPECT_FALSE(window.testAttribute(Qt::WA_TranslucentBackground));

    // Something else drops the mask: the next activation puts the corners back.
    window.clearMask();
    activate(window);
    EXPECT_TRUE(rounded(window));

    // The shape follows the window's size and the radius.
    window.resize(348, 520);
    // 174 is half of 348, and y 500 lies past the old height of 400, so the mask grew with the
    // window.
    EXPECT_TRUE(window.mask().contains(QPoint(174, 500)));
    EXPECT_TRUE(rounded(window));
    // With radius 26 the arc's centre is (26,26), and (5,5) lies about 29.7 from it, outside. With
    // radius 10 it lies about 7.1 from (10,10), inside.
    EXPECT_FALSE(window.mask().contains(QPoint(5, 5)));
    corners->setRadius(10);
    EXPECT_TRUE(window.mask().contains(QPoint(5, 5)));
}

TEST(WindowCorners, WithACompositorTheWindowTurnsTranslucentUnmasked)
{
    bool compositing = false;
    QWidget window;
    window.resize(348, 400);
    // Here the window itself carries the corners and is never shown, so the assertion shows the
    // mask is set at construction.
    WindowCorners corners(&window, 26, [&compositing] { return compositing; });
    ASSERT_TRUE(rounded(window));

    compositing = true;
    activate(window);
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(window.mask().isEmpty());
}

TEST(WindowCorners, MovingToAnotherWindowLeavesTheOldOneAsItWas)
{
    QWidget first;
    QWidget second;
    first.resize(300, 300);
    second.resize(200, 200);
    auto* content = new QWidget(&first);
    auto* corners = new WindowCorners(content, 26, [] { return false; });
    ASSERT_TRUE(rounded(first));

    // Reparenting moves the corners to the second window; the first keeps the mask it already had.
    content->setParent(&second);
    EXPECT_EQ(corners->window(), &second);
    EXPECT_TRUE(rounded(second));
    EXPECT_TRUE(rounded(first));

    // Only the new window's activations are watched.
    first.clearMask();
    activate(first);
    // The first window's activation no longer reaches the corners, so its cleared mask stays
    // empty.
    EXPECT_TRUE(first.mask().isEmpty());
    second.clearMask();
    activate(second);
    EXPECT_TRUE(rounded(second));
}

} // namespace
} // namespace pendril
