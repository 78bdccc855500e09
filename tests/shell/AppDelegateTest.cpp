#include "shell/AppDelegate.h"

#include "ModelFixture.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

class QuietButton : public StatusButton {
public:
    void setLook(const ButtonLook&) override {}
    void setAccessibleText(const QString&) override {}
    QRect anchor() const override { return {700, 0, 20, 24}; }
};

} // namespace

TEST(AppDelegate, ANormalLaunchOpensNothingAndPostsNothing)
{
    test::ModelFixture state;
    AppDelegate delegate(state.environment());
    delegate.applicationDidFinishLaunching(true, std::make_unique<QuietButton>());
    ASSERT_NE(delegate.statusItem(), nullptr);
    EXPECT_FALSE(delegate.statusItem()->panel().isVisible());
    EXPECT_EQ(delegate.windows().window(), nullptr);
    ASSERT_NE(state.center, nullptr);
    EXPECT_TRUE(state.center->added.isEmpty());

    // Another launch opens the popover, and makes no window.
    delegate.applicationShouldHandleReopen();
    EXPECT_TRUE(delegate.statusItem()->panel().isVisible());
    EXPECT_EQ(delegate.windows().window(), nullptr);
}

TEST(AppDelegate, DamagedDataWithoutABackupIsReportedOnce)
{
    test::ModelFixture state;
    state.plant(QStringLiteral("tasks.json"), "{ not json");
    AppDelegate delegate(state.environment());
    delegate.applicationDidFinishLaunching(true, std::make_unique<QuietButton>());
    ASSERT_NE(state.center, nullptr);
    ASSERT_EQ(state.center->added.size(), 1);
    EXPECT_EQ(state.center->added[0].identifier, QStringLiteral("pendril.data"));
    EXPECT_EQ(state.center->added[0].content.title,
              QStringLiteral("Pendril couldn't read your data"));
    EXPECT_EQ(state.center->added[0].content.body, *delegate.model().recoveryNotice());
}

TEST(AppDelegate, WithoutATrayThePopoverIsAWindowShownAtLaunch)
{
    test::ModelFixture state;
    AppDelegate delegate(state.environment());
    delegate.applicationDidFinishLaunching(false, std::make_unique<QuietButton>());
    EXPECT_TRUE(delegate.statusItem()->panel().isVisible());
    EXPECT_EQ(delegate.statusItem()->panel().kind(), PopoverPanel::Kind::ordinaryWindow);
}
