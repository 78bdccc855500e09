#include "shell/popover/PopoverPanel.h"

#include "support/EventLoop.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace pendril;

namespace {

// Content with a fixed preferred size.
class SizedContent : public QWidget {
public:
    explicit SizedContent(QSize size)
        : m_size(size)
    {
    }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return {}; }
    void setPreferred(QSize size)
    {
        m_size = size;
        updateGeometry();
    }

private:
    QSize m_size;
};

void pressEscape(QWidget& widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
}

} // namespace

TEST(PopoverPanel, SizesItselfFromItsContent)
{
    PopoverPanel panel;
    panel.layoutContent();
    auto* content = new SizedContent({340, 520});
    panel.setContent(content);
    panel.layoutContent();
    EXPECT_EQ(panel.size(), QSize(340, 520));
    EXPECT_TRUE(panel.isAncestorOf(content));

    content->setPreferred({360, 480});
    panel.layoutContent();
    EXPECT_EQ(panel.size(), QSize(360, 480));

    // An empty preferred size leaves the panel as it is.
    content->setPreferred({0, 480});
    panel.layoutContent();
    EXPECT_EQ(panel.size(), QSize(360, 480));

    // Shown, it follows its content's height by itself.
    content->setPreferred({360, 480});
    panel.show();
    content->setPreferred({360, 560});
    EXPECT_TRUE(test::waitUntil([&panel] { return panel.size() == QSize(360, 560); }));
}

TEST(PopoverPanel, FloatsFramelessAndKeepsItsContentAcrossHiding)
{
    PopoverPanel panel;
    // Not a tool window, which Qt makes transient for a window no window manager manages.
    EXPECT_EQ(panel.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));

    auto* content = new QLabel(QStringLiteral("kept"));
    panel.setContent(content);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    panel.hide();
    panel.show();
    EXPECT_EQ(panel.content(), content);
    EXPECT_TRUE(panel.isVisible());
}

TEST(PopoverPanel, GivesItsWindowBackOnlyOnceControlIsBackInTheOuterLoop)
{
    PopoverPanel panel;
    auto* content = new QLabel(QStringLiteral("kept"));
    panel.setContent(content);
    const auto showAndTakeWindow = [&panel] {
        panel.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
        return QPointer<QWindow>(panel.windowHandle());
    };

    // Closed from inside one of its window's events, the window outlives that event.
    QPointer<QWindow> window = showAndTakeWindow();
    panel.hide();
    panel.releaseWindow();
    EXPECT_FALSE(window.isNull());
    EXPECT_TRUE(test::waitUntil([&window] { return window.isNull(); }));
    EXPECT_FALSE(panel.testAttribute(Qt::WA_WState_Created));
    EXPECT_EQ(panel.content(), content);

    // Shown again before the release runs, it keeps its window.
    window = showAndTakeWindow();
    panel.hide();
    panel.releaseWindow();
    panel.show();
    test::runEventLoop(50);
    EXPECT_FALSE(window.isNull());

    // A nested loop (a modal dialog) runs inside one of its events: the window stays until that
    // loop has returned.
    bool keptThroughNestedLoop = false;
    QTimer::singleShot(0, &panel, [&] {
        panel.hide();
        panel.releaseWindow();
        test::runEventLoop(100);
        keptThroughNestedLoop = !window.isNull();
    });
    EXPECT_TRUE(test::waitUntil([&window] { return window.isNull(); }));
    EXPECT_TRUE(keptThroughNestedLoop);
}

TEST(PopoverPanel, EscapeAndWindowCloseRunOnCancelOnly)
{
    PopoverPanel panel;
    panel.resize(200, 100);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    // Without a handler Escape does nothing at all.
    pressEscape(panel);
    EXPECT_TRUE(panel.isVisible());

    int cancels = 0;
    panel.onCancel = [&] { ++cancels; };
    pressEscape(panel);
    EXPECT_EQ(cancels, 1);
    // The owner hides the panel; the window manager's close request goes the same way.
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(panel.close());
    EXPECT_EQ(cancels, 2);
    EXPECT_TRUE(panel.isVisible());
}

TEST(PopoverPanel, LevelChangesStayOnTopWithoutHidingTheWindow)
{
    PopoverPanel panel;
    panel.resize(200, 100);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    panel.setLevel(PanelLevel::normal);
    EXPECT_EQ(panel.level(), PanelLevel::normal);
    EXPECT_FALSE(panel.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.isVisible());

    panel.setLevel(PanelLevel::floating);
    EXPECT_TRUE(panel.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.isVisible());
}

TEST(PopoverPanel, WithoutATrayItIsAnOrdinaryWindow)
{
    PopoverPanel panel(PopoverPanel::Kind::ordinaryWindow);
    EXPECT_EQ(panel.windowFlags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(panel.level(), PanelLevel::normal);
}

TEST(PopoverPanel, AsAWindowItWearsThePopoversColoursToItsCorners)
{
    const QPalette original = QApplication::palette();
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        QApplication::setPalette(Theme::palette(scheme));
        PopoverPanel floating;
        PopoverPanel window(PopoverPanel::Kind::ordinaryWindow);
        for (PopoverPanel* panel : {&floating, &window}) {
            panel->setContent(new SizedContent({200, 120}));
            panel->layoutContent();
        }
        const QImage floatingImage = floating.grab().toImage();
        const QImage windowImage = window.grab().toImage();
        const QPoint centre(100, 60);
        EXPECT_EQ(windowImage.pixelColor(centre), floatingImage.pixelColor(centre));
        // No rounding: the corner shows the backdrop too, where the floating panel is cut away
        // (clear, or outside its mask where no compositing manager runs).
        EXPECT_EQ(windowImage.pixelColor(0, 0), floatingImage.pixelColor(centre));
        if (floating.mask().isEmpty()) {
            EXPECT_EQ(floatingImage.pixelColor(0, 0).alpha(), 0);
        } else {
            EXPECT_FALSE(floating.mask().contains(QPoint(0, 0)));
        }
    }
    QApplication::setPalette(original);
}

TEST(PopoverPanel, CutByAMaskItShowsNoHalfClearEdge)
{
    // Without a compositing manager a clear pixel shows black: inside the mask every pixel of
    // the panel is opaque, the rounded edge included.
    PopoverPanel floating;
    floating.setContent(new SizedContent({348, 200}));
    floating.layoutContent();
    floating.show();
    ASSERT_FALSE(floating.mask().isEmpty()) << "no compositing manager here: cut to its shape";
    const QImage image = floating.grab().toImage();
    int clear = 0;
    for (const QRect& rect : floating.mask()) {
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                clear += image.pixelColor(x, y).alpha() < 255 ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(clear, 0);
}
