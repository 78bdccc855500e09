// The focus guard on a real X11 desktop source, on a virtual X server of its own
// (support/run-on-x-server), as the window manager of the desktop in support/X11Desktop.h.

#include "focus/FocusGuard.h"
#include "platform/linux/x11/X11FrontAppSource.h"
#include "settings/AppSettings.h"
#include "support/FakeAppCatalog.h"
#include "support/FakeScheduler.h"
#include "support/FakeSystemEvents.h"
#include "support/MemoryDefaults.h"
#include "support/X11Desktop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace pendril;
using namespace pendril::test;

namespace {

class FocusGuardOnX11 : public Desktop {};

} // namespace

TEST_F(FocusGuardOnX11, ADockInFrontCreditsTheAppBeforeItNeverTheDock)
{
    FakeAppCatalog catalog;
    catalog.apps.insert(QStringLiteral("org.example.Editor"),
                        {QStringLiteral("Editor"), QString()});
    catalog.apps.insert(QStringLiteral("org.example.Panel"), {QStringLiteral("Panel"), QString()});
    const Client& editor = launch(
        {QStringLiteral("1"), QStringLiteral("--gtk-id"), QStringLiteral("org.example.Editor")});
    const Client& dock =
        launch({QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("dock"),
                QStringLiteral("--gtk-id"), QStringLiteral("org.example.Panel")});
    setRoot("_NET_CLIENT_LIST_STACKING", {editor.windows[0], m_ownWindow, dock.windows[0]});
    setRoot("_NET_ACTIVE_WINDOW", {editor.windows[0]});

    X11FrontAppSource front(XcbConnection::open(), catalog, QCoreApplication::applicationPid());
    ASSERT_TRUE(front.frontmost()) << "the editor is in front from the start";
    FakeScheduler scheduler;
    FakeSystemEvents events;
    MemoryDefaults defaults;
    AppSettings settings(defaults);
    BrowserWatcher::Setup browsers;
    FocusGuard guard(settings, front, events, scheduler, scheduler.clock(),
                     std::make_unique<BrowserWatcher>(browsers));

    guard.focusStarted();
    scheduler.advance(60);
    // A click on the panel: the dock has the focus for a while, then our own popover over it.
    // Each time, the source must have read the change before the clock moves on.
    setRoot("_NET_ACTIVE_WINDOW", {dock.windows[0]});
    ASSERT_TRUE(waitUntil([&] { return propertiesFollowed(dock.windows[0]); }, 20000));
    scheduler.advance(30);
    setRoot("_NET_ACTIVE_WINDOW", {m_ownWindow});
    ASSERT_TRUE(waitUntil([&] { return propertiesFollowed(m_ownWindow); }, 20000));
    scheduler.advance(30);

    const std::optional<QList<AppUsage>> usage = guard.finish();
    ASSERT_TRUE(usage);
    ASSERT_EQ(usage->size(), 1) << usage->constFirst().bundleID.toStdString();
    EXPECT_EQ(usage->constFirst().bundleID, QStringLiteral("org.example.Editor"));
    EXPECT_EQ(usage->constFirst().seconds, 120);
}

// Hide mode with no grace: the window manager minimises the app and, with no other window,
// leaves no window active. Each return of the app is a new stay that ends in a new hide, and the
// bare desktop in between is nobody's time.
TEST_F(FocusGuardOnX11, EachReturnOfAHiddenAppEndsInANewHide)
{
    FakeAppCatalog catalog;
    catalog.apps.insert(QStringLiteral("org.example.Chat"), {QStringLiteral("Chat"), QString()});
    const Client& chat = launch(
        {QStringLiteral("1"), QStringLiteral("--gtk-id"), QStringLiteral("org.example.Chat")});
    setRoot("_NET_CLIENT_LIST_STACKING", {chat.windows[0]});
    setRoot("_NET_ACTIVE_WINDOW", {chat.windows[0]});

    X11FrontAppSource front(XcbConnection::open(), catalog, QCoreApplication::applicationPid());
    FakeScheduler scheduler;
    FakeSystemEvents events;
    MemoryDefaults defaults;
    AppSettings settings(defaults);
    settings.setFocusGuardMode(FocusGuardMode::hide);
    settings.setDriftGraceSeconds(0);
    settings.setDistractingApps({QStringLiteral("org.example.Chat")});
    BrowserWatcher::Setup browsers;
    FocusGuard guard(settings, front, events, scheduler, scheduler.clock(),
                     std::make_unique<BrowserWatcher>(browsers));
    int hides = 0;
    guard.onDrift = [&hides](const FocusGuard::Drift& drift) {
        ASSERT_TRUE(drift.isApp());
        drift.runningApp()->hide({});
        ++hides;
    };

    guard.focusStarted();
    for (int stay = 1; stay <= 3; ++stay) {
        SCOPED_TRACE(stay);
        scheduler.advance(5);
        ASSERT_EQ(hides, stay) << "the app in front was not hidden";
        ASSERT_EQ(messages(stay).size(), stay) << "the window manager was not asked";
        // Minimised; the window manager leaves no window active.
        setRoot("_NET_ACTIVE_WINDOW", {0});
        ASSERT_TRUE(waitUntil([&guard] { return !guard.drifting(); }, 20000))
            << "the drift did not end with the bare desktop";
        scheduler.advance(10);
        // The user brings the app back.
        setRoot("_NET_ACTIVE_WINDOW", {chat.windows[0]});
        ASSERT_TRUE(waitUntil([&front] { return front.frontmost() != nullptr; }, 20000));
    }
    scheduler.advance(5);
    EXPECT_EQ(hides, 4);

    const std::optional<QList<AppUsage>> usage = guard.finish();
    ASSERT_TRUE(usage);
    ASSERT_EQ(usage->size(), 1);
    EXPECT_EQ(usage->constFirst().bundleID, QStringLiteral("org.example.Chat"));
    EXPECT_EQ(usage->constFirst().seconds, 20) << "the bare desktop was credited";
}
