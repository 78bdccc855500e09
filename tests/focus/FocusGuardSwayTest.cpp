// The focus guard on the wlroots source, inside a headless sway of its own
// (support/run-in-sway), with foot windows as the apps.

#include "focus/FocusGuard.h"
#include "platform/linux/wayland/WlrFrontAppSource.h"
#include "platform/linux/wayland/WlrToplevels.h"
#include "settings/AppSettings.h"
#include "support/FakeAppCatalog.h"
#include "support/FakeScheduler.h"
#include "support/FakeSystemEvents.h"
#include "support/MemoryDefaults.h"
#include "support/SwayDesktop.h"

#include <gtest/gtest.h>

using namespace pendril;
using namespace pendril::test;

namespace {

// Adds nothing to SwayDesktop; it only gives the sway tests their fixture name.
class FocusGuardOnSway : public SwayDesktop {};

} // namespace

// The editor is in front for 0–60 and 90–100 on the fake clock and chat for 60–90, so the expected
// credits are 60 + 10 = 70 for the editor and 30 for chat.
TEST_F(FocusGuardOnSway, AFocusPhaseCreditsEachAppWithTheTimeItWasInFront)
{
    FakeAppCatalog catalog;
    catalog.apps.insert(QStringLiteral("org.example.Editor"),
                        {QStringLiteral("Editor"), QString()});
    catalog.apps.insert(QStringLiteral("chat"), {QStringLiteral("Chat"), QString()});
    ASSERT_TRUE(open(QStringLiteral("chat"), QStringLiteral("chat")));
    // The editor is opened last, and it is the window the test expects in front once the phase
    // starts.
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor")));
    // The pointer is shared so the test can still ask whether the toplevel listener is open while
    // the front app source holds it.
    auto toplevels = std::make_shared<WlrToplevels>();
    WlrFrontAppSource front(toplevels, catalog, {QStringLiteral("pendril")});
    FakeScheduler scheduler;
    FakeSystemEvents events;
    MemoryDefaults defaults;
    AppSettings settings(defaults);
    BrowserWatcher::Setup browsers;
    FocusGuard guard(settings, front, events, scheduler, scheduler.clock(),
                     std::make_unique<BrowserWatcher>(browsers));
    // Waits on sway in real time. The guard's clock is the fake scheduler's, which moves only on
    // advance, so the wait adds no credited seconds.
    const auto inFront = [&front](const QString& id) {
        return waitUntil([&] { return front.frontmost() && front.frontmost()->appID() == id; },
                         20000);
    };
    EXPECT_FALSE(toplevels->isOpen()) << "sway is not listened to outside a focus phase";

    // The phase follows the desktop: the editor in front is told as sway answers.
    guard.focusStarted();
    ASSERT_TRUE(inFront(QStringLiteral("org.example.Editor")));
    // These 60 seconds go to the editor, because the source has already reported it before the
    // clock moves.
    scheduler.advance(60);
    ASSERT_TRUE(focus(QStringLiteral("chat")));
    ASSERT_TRUE(inFront(QStringLiteral("chat")));
    scheduler.advance(30);
    ASSERT_TRUE(focus(QStringLiteral("editor")));
    ASSERT_TRUE(inFront(QStringLiteral("org.example.Editor")));
    scheduler.advance(10);

    const std::optional<QList<AppUsage>> usage = guard.finish();
    EXPECT_FALSE(toplevels->isOpen()) << "nor after it";
    ASSERT_TRUE(usage);
    ASSERT_EQ(usage->size(), 2);
    EXPECT_EQ(usage->at(0).bundleID, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(usage->at(0).name, QStringLiteral("Editor"));
    EXPECT_EQ(usage->at(0).seconds, 70);
    EXPECT_EQ(usage->at(1).bundleID, QStringLiteral("chat"));
    EXPECT_EQ(usage->at(1).seconds, 30);
}

// The editor is in front for 0–60, the empty workspace 9 for 60–90, and the editor again for
// 90–100. The 30 seconds on the empty workspace go to nobody, leaving one entry of 70.
TEST_F(FocusGuardOnSway, AnEmptyWorkspaceInFrontIsNobodysTime)
{
    FakeAppCatalog catalog;
    catalog.apps.insert(QStringLiteral("org.example.Editor"),
                        {QStringLiteral("Editor"), QString()});
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor")));
    auto toplevels = std::make_shared<WlrToplevels>();
    WlrFrontAppSource front(toplevels, catalog, {QStringLiteral("pendril")});
    FakeScheduler scheduler;
    FakeSystemEvents events;
    MemoryDefaults defaults;
    AppSettings settings(defaults);
    BrowserWatcher::Setup browsers;
    FocusGuard guard(settings, front, events, scheduler, scheduler.clock(),
                     std::make_unique<BrowserWatcher>(browsers));

    guard.focusStarted();
    ASSERT_TRUE(waitUntil([&front] { return front.frontmost() != nullptr; }, 20000));
    scheduler.advance(60);
    // Switches sway to workspace 9, where nothing was opened, so no toplevel is in front. The
    // reply must not be empty.
    ASSERT_FALSE(swaymsg({QStringLiteral("workspace"), QStringLiteral("9")}).isEmpty());
    ASSERT_TRUE(waitUntil([&front] { return front.frontmost() == nullptr; }, 20000))
        << "an empty workspace leaves the editor in front";
    scheduler.advance(30);
    ASSERT_TRUE(focus(QStringLiteral("editor")));
    ASSERT_TRUE(waitUntil([&front] { return front.frontmost() != nullptr; }, 20000));
    scheduler.advance(10);

    // The phase ends here, and the list holds only what was credited while an app was in front.
    const std::optional<QList<AppUsage>> usage = guard.finish();
    ASSERT_TRUE(usage);
    ASSERT_EQ(usage->size(), 1);
    EXPECT_EQ(usage->constFirst().bundleID, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(usage->constFirst().seconds, 70);
}
