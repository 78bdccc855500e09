/*
 * Checks HeaderView. HeaderState::of turns a streak and two update flags into the badge text and
 * tooltip and the update item's title, enabled state and dot. The More menu is checked for order,
 * shortcuts shown in text only, routing to FakeWindows, the quit callback and the updater, and for
 * staying harmless with no windows or updates. A final test renders the streak badge to an image
 * to see it redraw when sessions change.
 */
#include "ui/popover/HeaderView.h"

#include "ApplicationScheme.h"
#include "PopoverHarness.h"
#include "WidgetImages.h"
#include "ui/popover/PhaseMenu.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(HeaderView, StreakAndUpdateTexts)
{
    // A default StreakResult gives the 0-day texts.
    StreakResult none;
    StreakResult one;
    one.current = 1;
    one.todayMet = true;
    const struct {
        StreakResult streak;
        bool available;
        bool canCheck;
        const char* tooltip;
        const char* update;
    } cases[] = {
        {none, false, false, "0-day streak. Hit today's goal to keep it going.",
         "Check for Updates…"},
        {one, true, false, "1-day streak. Today's goal is done.", "Update Available…"},
        {one, true, true, "1-day streak. Today's goal is done.", "Update Available…"},
    };
    for (const auto& c : cases) {
        const HeaderState state = HeaderState::of(c.streak, c.available, c.canCheck);
        EXPECT_EQ(state.streakText, QString::number(c.streak.current));
        EXPECT_EQ(state.todayMet, c.streak.todayMet);
        EXPECT_EQ(state.streakTooltip, QString::fromUtf8(c.tooltip));
        EXPECT_EQ(state.updateTitle, QString::fromUtf8(c.update));
        // Whether the item is enabled depends only on canCheck; the dot depends only on
        // availability.
        EXPECT_EQ(state.updateEnabled, c.canCheck);
        EXPECT_EQ(state.updateDot, c.available);
    }
}

TEST(HeaderView, MoreMenuItemsInOrderWithTheirActions)
{
    test::PopoverHarness harness;
    AppModel& model = harness.startWithUpdates();
    test::FakeWindows windows;
    int quits = 0;
    // The quit callback only counts calls.
    HeaderView header(model, &windows, [&] { ++quits; });
    QMenu& menu = *header.moreButton()->menu();

    EXPECT_EQ(test::items(menu),
              (QStringList{QStringLiteral("Statistics…\tCtrl+S"),
                           QStringLiteral("Settings…\tCtrl+,"), QStringLiteral("-"),
                           QStringLiteral("What's New"), QStringLiteral("[Check for Updates…]"),
                           QStringLiteral("-"), QStringLiteral("Quit Pendril\tCtrl+Q")}));
    // Shown, never bound: a second binding in the window would leave both keys dead.
    for (const QAction* action : menu.actions()) {
        EXPECT_TRUE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
    EXPECT_EQ(header.moreButton()->accessibleName(), QStringLiteral("More"));

    test::item(menu, QStringLiteral("Statistics"))->trigger();
    test::item(menu, QStringLiteral("Settings"))->trigger();
    test::item(menu, QStringLiteral("What's New"))->trigger();
    // Settings is recorded as "showSettings", while the others name their pane.
    EXPECT_EQ(windows.calls,
              (QStringList{QStringLiteral("show Statistics"), QStringLiteral("showSettings"),
                           QStringLiteral("show What's New")}));
    test::item(menu, QStringLiteral("Quit"))->trigger();
    EXPECT_EQ(quits, 1);

    // A found update shows the dot and renames the item; choosing it still needs a free check.
    EXPECT_FALSE(header.moreButton()->hasDot());
    // Once the updater reports it will show an update, the dot appears and the item is renamed.
    model.updater().willHandleShowingUpdate(false, false);
    EXPECT_TRUE(header.moreButton()->hasDot());
    EXPECT_TRUE(test::items(menu).contains(QStringLiteral("[Update Available…]")));
    harness.updates->canCheck = true;
    // canCheck only takes effect after the observer is notified, which is what enables the item.
    harness.updates->observer();
    QAction* update = test::item(menu, QStringLiteral("Update Available"));
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isEnabled());
    update->trigger();
    EXPECT_EQ(harness.updates->checks, 1);
}

TEST(HeaderView, WithoutWindowsOrUpdatesTheWindowItemsAreInert)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    int quits = 0;
    // No windows object is given, so the three window items must not crash.
    HeaderView header(model, nullptr, [&] { ++quits; });
    QMenu& menu = *header.moreButton()->menu();
    for (const QString& text :
         {QStringLiteral("Statistics"), QStringLiteral("Settings"), QStringLiteral("What's New")}) {
        test::item(menu, text)->trigger();
    }
    // After Statistics, Settings and What's New are all triggered, the model's pane is statistics.
    EXPECT_EQ(model.windowPane(), Pane::statistics);
    EXPECT_FALSE(test::item(menu, QStringLiteral("Check for Updates"))->isEnabled());
    EXPECT_FALSE(header.moreButton()->hasDot());
    test::item(menu, QStringLiteral("Quit"))->trigger();
    EXPECT_EQ(quits, 1);
}

namespace {

// The strongest ink the badge draws: the primary level is opaque, the secondary one half.
int strongestAlpha(StreakBadge& badge)
{
    // The badge is sized to its hint so the render holds all of its ink.
    badge.resize(badge.sizeHint());
    const QImage image = test::render(badge);
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Takes the largest alpha over every pixel.
            strongest = std::max(strongest, test::pixel(image, {x, y}).alpha());
        }
    }
    return strongest;
}

} // namespace

TEST(HeaderView, BadgeFollowsTheStreakWhenTheModelAnnouncesIt)
{
    const test::ApplicationScheme scheme(ColorScheme::light);
    test::ModelHarness harness;
    AppModel& model = harness.start();
    model.settings().setDailyGoalMinutes(25);
    HeaderView header(model, nullptr, [] {});
    EXPECT_EQ(header.badge()->text(), QStringLiteral("0"));
    EXPECT_FALSE(header.badge()->todayMet());
    EXPECT_EQ(header.badge()->toolTip(),
              QStringLiteral("0-day streak. Hit today's goal to keep it going."));
    // With no goal met, the ink is close to the secondary role's alpha of 148.
    EXPECT_NEAR(strongestAlpha(*header.badge()),
                Theme::color(Theme::Role::secondary, ColorScheme::light).alpha(), 10);

    // Today's goal reached while the popover is open.
    model.setSessions({test::focusSession(harness.now.addSecs(-60), 1500)});
    // 1500 seconds is 25 minutes, started a minute ago, which meets the 25-minute goal and makes a
    // 1-day streak.
    EXPECT_EQ(header.badge()->text(), QStringLiteral("1"));
    EXPECT_TRUE(header.badge()->todayMet());
    EXPECT_EQ(header.badge()->toolTip(), QStringLiteral("1-day streak. Today's goal is done."));
    // Above 245 is close to opaque, meaning the badge now draws at the primary level.
    EXPECT_GT(strongestAlpha(*header.badge()), 245);
}
