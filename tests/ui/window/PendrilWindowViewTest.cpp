/*
 * Drives the main window view through `WindowFixture`, which supplies the model, the navigator and
 * the environment. The pane table sets each pane's title, symbol, sidebar order and whether it is
 * a settings pane. The view shows one detail widget for the selected pane. Picking another pane,
 * by a sidebar click, the navigator or a button inside a pane, deletes that widget, builds the
 * next one, emits `titleChanged`, moves the checked row and the focus, and stores the pane in the
 * model. Other tests fix the layout sizes and check the sidebar row's fill, hover state and
 * accessibility.
 */
#include "ui/window/PendrilWindowView.h"

#include "WindowFixture.h"
#include "tasks/TaskViewsFixture.h"
#include "ui/look/Symbols.h"
#include "ui/settings/AboutSection.h"
#include "ui/settings/GeneralSettings.h"
#include "ui/window/Sidebar.h"
#include "ui/window/SidebarRow.h"
#include "ui/window/WhatsNewView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace pendril;

namespace {

void click(SidebarRow* row, QPoint at = {})
{
    // With no point given, the click lands in the row's centre.
    QTest::mouseClick(row, Qt::LeftButton, {}, at.isNull() ? row->rect().center() : at);
    // The replaced view is deleted once control is back in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(Pane, TitlesSymbolsAndTheSettingsRun)
{
    const struct {
        Pane pane;
        const char* title;
        const char* symbol;
        bool settings;
    } cases[] = {
        {Pane::statistics, "Statistics", "chart.bar", false},
        {Pane::general, "General", "gearshape", true},
        {Pane::timer, "Timer", "timer", true},
        {Pane::focus, "Focus", "scope", true},
        {Pane::music, "Music", "music.note", true},
        {Pane::goals, "Goals", "flame", true},
        {Pane::whatsNew, "What's New", "sparkles", false},
    };
    // There is one case per pane, in `allPanes` order, so any added pane must be added here too.
    ASSERT_EQ(std::size(cases), allPanes.size());
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& expected = cases[index];
        SCOPED_TRACE(expected.title);
        EXPECT_EQ(allPanes[index], expected.pane) << "sidebar order";
        EXPECT_EQ(title(expected.pane), QString::fromUtf8(expected.title));
        EXPECT_EQ(symbol(expected.pane), QString::fromUtf8(expected.symbol));
        // The pane's symbol must be known to `Symbols`.
        EXPECT_TRUE(Symbols::isKnown(symbol(expected.pane)));
        EXPECT_EQ(isSettingsPane(expected.pane), expected.settings);
    }
}

TEST(PendrilWindowView, AClickOnTheCurrentRowKeepsTheDetailView)
{
    test::WindowFixture f;
    f.start().setWindowPane(Pane::general);
    PendrilWindowView view(f.environment());
    view.show();
    // A QPointer, so the later check can tell whether the widget was deleted.
    const QPointer<QWidget> before = view.detail();
    ASSERT_NE(qobject_cast<GeneralSettings*>(before), nullptr);
    QSignalSpy titles(&view, &PendrilWindowView::titleChanged);

    // Clicking the row already selected must not rebuild the detail or retitle the view.
    click(view.sidebar()->row(Pane::general));

    EXPECT_EQ(view.detail(), before.data());
    EXPECT_FALSE(before.isNull());
    EXPECT_EQ(titles.count(), 0);
    EXPECT_TRUE(view.sidebar()->row(Pane::general)->isChecked());
}

TEST(PendrilWindowView, AClickOnAnotherRowReplacesTheDetailAndRetitles)
{
    test::WindowFixture f;
    f.start().setWindowPane(Pane::general);
    PendrilWindowView view(f.environment());
    view.show();
    const QPointer<QWidget> general = view.detail();
    QSignalSpy titles(&view, &PendrilWindowView::titleChanged);

    // Far right, past the title: the whole rounded row takes the click.
    SidebarRow* timer = view.sidebar()->row(Pane::timer);
    // Just inside the right edge, well away from the title text.
    click(timer, QPoint(timer->width() - 4, timer->height() / 2));

    // The pick is stored in the model's window pane.
    EXPECT_EQ(f.model->windowPane(), Pane::timer);
    EXPECT_TRUE(general.isNull()) << "the old pane's view is destroyed";
    ASSERT_NE(view.detail(), nullptr);
    EXPECT_EQ(view.title(), QStringLiteral("Timer"));
    ASSERT_EQ(titles.count(), 1);
    EXPECT_EQ(titles.first().first().toString(), QStringLiteral("Timer"));
    EXPECT_TRUE(timer->isChecked());
    EXPECT_FALSE(view.sidebar()->row(Pane::general)->isChecked());
}

TEST(PendrilWindowView, APaneChosenElsewhereSelectsItsRow)
{
    test::WindowFixture f;
    // Started without a chosen pane, the view opens on Statistics.
    f.start();
    PendrilWindowView view(f.environment());
    EXPECT_EQ(view.title(), QStringLiteral("Statistics"));
    EXPECT_TRUE(view.sidebar()->row(Pane::statistics)->isChecked());

    // The pane changes through the navigator, not the sidebar, and the view must follow.
    f.navigator.show(Pane::whatsNew);

    EXPECT_EQ(view.title(), QStringLiteral("What's New"));
    for (const Pane pane : allPanes) {
        EXPECT_EQ(view.sidebar()->row(pane)->isChecked(), pane == Pane::whatsNew);
    }
    // No release notes: the row is there and the pane says so.
    auto* notes = qobject_cast<WhatsNewView*>(view.detail());
    ASSERT_NE(notes, nullptr);
    bool saysEmpty = false;
    for (const QLabel* label : notes->findChildren<QLabel*>()) {
        saysEmpty = saysEmpty || label->text() == WhatsNewView::emptyText;
    }
    EXPECT_TRUE(saysEmpty);
}

TEST(PendrilWindowView, AButtonInsideAPaneCanSwitchAwayFromIt)
{
    test::WindowFixture f;
    f.start().setWindowPane(Pane::general);
    PendrilWindowView view(f.environment());
    view.show();
    auto* general = qobject_cast<GeneralSettings*>(view.detail());
    ASSERT_NE(general, nullptr);
    const QPointer<QWidget> old = general;

    QTest::mouseClick(general->about()->whatsNewButton(), Qt::LeftButton);
    // The old pane's widget is only deleted when deferred deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(old.isNull());
    EXPECT_NE(qobject_cast<WhatsNewView*>(view.detail()), nullptr);
    EXPECT_EQ(view.title(), QStringLiteral("What's New"));
    EXPECT_TRUE(view.sidebar()->row(Pane::whatsNew)->isChecked());
}

TEST(PendrilWindowView, TheSidebarKeepsItsWidthAtAnySize)
{
    test::WindowFixture f;
    f.start();
    PendrilWindowView view(f.environment());
    EXPECT_EQ(view.minimumSizeHint(), QSize(820, 560));
    for (const QSize size : {QSize(820, 560), QSize(1400, 900)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        view.show();
        QApplication::processEvents();
        const Sidebar* sidebar = view.sidebar();
        EXPECT_EQ(sidebar->width(), 190);
        // The detail's container takes the rest of the width: the total, less the 190-point
        // sidebar, less one more pixel.
        EXPECT_EQ(view.detail()->parentWidget()->width(), size.width() - 190 - 1);
        const QRect goals = sidebar->row(Pane::goals)->geometry();
        const QRect whatsNew = sidebar->row(Pane::whatsNew)->geometry();
        // QRect's bottom is the last row of pixels inside the rectangle, hence the −1. This leaves
        // at least 16 between Goals and What's New.
        EXPECT_GE(whatsNew.top() - goals.bottom() - 1, 16);
        EXPECT_EQ(sidebar->height() - whatsNew.bottom() - 1, 12);
    }
}

TEST(Sidebar, RowFillAndHover)
{
    const struct {
        bool selected;
        bool hovering;
        qreal opacity;
    } cases[] = {
        {true, false, 0.09},
        {true, true, 0.09},
        {false, true, 0.045},
        {false, false, 0.0},
    };
    for (const auto& c : cases) {
        // A selected row keeps 0.09 whether or not it is hovered. Hover alone gives half that, and
        // neither gives 0.
        EXPECT_DOUBLE_EQ(SidebarRow::fillOpacity(c.selected, c.hovering), c.opacity)
            << c.selected << c.hovering;
    }

    Sidebar sidebar;
    sidebar.show();
    SidebarRow* row = sidebar.row(Pane::music);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Enter and Leave are sent directly, so hover is tested without moving a real pointer.
    QApplication::sendEvent(row, &enter);
    EXPECT_TRUE(row->isHovering());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    EXPECT_FALSE(row->isHovering());
}

TEST(Sidebar, ReportsPicksAndShowsOnlyTheSelectionItIsGiven)
{
    Sidebar sidebar;
    sidebar.show();
    QSignalSpy picks(&sidebar, &Sidebar::picked);
    // Setting the selection in code emits no pick.
    sidebar.setSelection(Pane::focus);
    EXPECT_EQ(picks.count(), 0);

    // Clicking the row that is already selected still reports it.
    QTest::mouseClick(sidebar.row(Pane::focus), Qt::LeftButton);
    QTest::mouseClick(sidebar.row(Pane::goals), Qt::LeftButton);
    ASSERT_EQ(picks.count(), 2);
    EXPECT_EQ(picks[0].first().value<Pane>(), Pane::focus);
    EXPECT_EQ(picks[1].first().value<Pane>(), Pane::goals);

    // Assistive technologies see tabs, one selected: the selected row.
    sidebar.setSelection(Pane::statistics);
    for (const Pane pane : allPanes) {
        SidebarRow* row = sidebar.row(pane);
        EXPECT_TRUE(row->isCheckable());
        EXPECT_EQ(row->isChecked(), pane == Pane::statistics) << title(pane).toStdString();
        EXPECT_EQ(row->accessibleName(), title(pane));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::PageTab);
        // Rows are checkable but expose `selected`, not `checked`, which matches the PageTab role.
        EXPECT_FALSE(accessible->state().checked);
        EXPECT_EQ(bool(accessible->state().selected), pane == Pane::statistics);
    }
}

// The focus goes with the shown page, also while the window stands behind another: a shortcut
// pressed in the popover changes the pane, and raising the window brings its focus back.
TEST(Sidebar, TheFocusGoesWithTheShownPageInFrontOrBehind)
{
    for (const bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "behind another window" : "in front");
        test::WindowFixture f;
        f.start().setWindowPane(Pane::whatsNew);
        PendrilWindowView view(f.environment());
        ASSERT_TRUE(test::showActive(view));
        view.sidebar()->row(Pane::whatsNew)->setFocus(Qt::TabFocusReason);
        QWidget other;
        if (behind) {
            // Another window is made active, so the view's window stands behind it.
            ASSERT_TRUE(test::showActive(other));
        }

        f.navigator.show(Pane::statistics);
        // `focusWidget` gives the widget that has, or will get back, the focus in the view's
        // window, so it can be checked while the window is behind.
        EXPECT_EQ(view.focusWidget(), view.sidebar()->row(Pane::statistics));
    }
}
