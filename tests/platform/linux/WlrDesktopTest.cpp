// Runs inside a headless sway of its own (support/run-in-sway), with foot windows as the apps.

#include "platform/linux/WlrFrontAppSource.h"
#include "platform/linux/WlrToplevels.h"
#include "support/EventLoop.h"
#include "support/FakeAppCatalog.h"
#include "support/SwayDesktop.h"

#include <gtest/gtest.h>

using pendril::RunningAppPtr;
using pendril::WlrToplevels;
namespace test = pendril::test;

namespace {

// Two installed apps: an editor whose app id is its desktop-file id, and a chat app found by the
// window class it names as its own.
class WlrFrontAppSource : public test::SwayDesktop {
protected:
    // The second field is the window class; the editor has none and is matched by its id.
    WlrFrontAppSource()
    {
        catalog.apps.insert(QStringLiteral("org.example.Editor"),
                            {QStringLiteral("Editor"), QString()});
        catalog.apps.insert(QStringLiteral("chat"),
                            {QStringLiteral("Chat"), QStringLiteral("ChatWindow")});
    }

    std::unique_ptr<pendril::WlrFrontAppSource> makeSource()
    {
        // The connection is made after the test's windows are open, so its first list of toplevels
        // already holds them.
        toplevels = WlrToplevels::connect();
        if (!toplevels) {
            ADD_FAILURE() << "sway offers no foreign-toplevel manager";
            return nullptr;
        }
        // Windows with the id "pendril" count as the program's own, which the tests show is never
        // reported as an app.
        return std::make_unique<pendril::WlrFrontAppSource>(toplevels, catalog,
                                                            QStringList{QStringLiteral("pendril")});
    }

    // "id name", "-" for what is unknown.
    static QString describe(const RunningAppPtr& app)
    {
        // A missing id or name prints as "-", so "- no such app" means there is no id, only a
        // name.
        return app->appID().value_or(QStringLiteral("-")) + u' ' +
               app->displayName().value_or(QStringLiteral("-"));
    }

    // Whether the connection saw the window of this app id come to front.
    bool cameToFront(const QString& appID)
    {
        // The compositor reports activation asynchronously, so this polls for up to 20 seconds.
        return test::waitUntil(
            [&] {
                for (const WlrToplevels::Toplevel& toplevel : toplevels->toplevels()) {
                    if (toplevel.activated && toplevel.appID == appID) {
                        return true;
                    }
                }
                return false;
            },
            20000);
    }

    test::FakeAppCatalog catalog;
    std::shared_ptr<WlrToplevels> toplevels;
};

TEST_F(WlrFrontAppSource, EachSwitchIsReportedOnceWithTheAppsID)
{
    // Six windows are opened: two of one app, one named by the chat app's window class, one of the
    // program's own, one unknown to the catalog, and one whose id has spaces. The last one opened
    // has the focus.
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor")));
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor 2")));
    ASSERT_TRUE(open(QStringLiteral("ChatWindow"), QStringLiteral("chat")));
    ASSERT_TRUE(open(QStringLiteral("pendril"), QStringLiteral("popover")));
    ASSERT_TRUE(open(QStringLiteral("stray-tool"), QStringLiteral("stray")));
    ASSERT_TRUE(open(QStringLiteral("no such app"), QStringLiteral("odd")));

    const auto made = makeSource();
    ASSERT_TRUE(made);
    pendril::WlrFrontAppSource& source = *made;
    ASSERT_TRUE(source.frontmost()) << "the newest window has the focus from the start";
    EXPECT_EQ(describe(source.frontmost()), QStringLiteral("- no such app"))
        << "an id that is no plain text names no app";
    QStringList activations;
    QObject::connect(&source, &pendril::WlrFrontAppSource::appActivated,
                     [&](const RunningAppPtr& app) { activations << describe(app); });
    // It waits until at least as many activations have arrived as expected, then requires the
    // exact list, so an extra report also fails.
    const auto activationsBecome = [&](const QStringList& expected) {
        return test::waitUntil([&] { return activations.size() >= expected.size(); }, 20000) &&
               activations == expected;
    };
    const QString editor = QStringLiteral("org.example.Editor Editor");
    const QString chat = QStringLiteral("chat Chat");

    ASSERT_TRUE(focus(QStringLiteral("editor")));
    ASSERT_TRUE(activationsBecome({editor})) << activations.join(u'\n').toStdString();
    ASSERT_TRUE(focus(QStringLiteral("chat")));
    ASSERT_TRUE(activationsBecome({editor, chat})) << activations.join(u'\n').toStdString();
    // Our own window keeps the app before it in front.
    ASSERT_TRUE(focus(QStringLiteral("popover")));
    // No activation is expected for the program's own window, so the wait uses the connection's
    // state to make sure the focus change has happened before the next step.
    ASSERT_TRUE(cameToFront(QStringLiteral("pendril")));
    ASSERT_TRUE(focus(QStringLiteral("editor")));
    // The editor is reported again because the app in front before the program's own window was
    // the chat app.
    ASSERT_TRUE(cameToFront(QStringLiteral("org.example.Editor")));
    // Another window of the same app is no switch.
    ASSERT_TRUE(focus(QStringLiteral("editor 2")));
    // The short event-loop run lets a wrong report for the second editor window arrive before the
    // next expectation, so it would show in the list.
    test::runEventLoop(200);
    // An app the catalog doesn't know goes by the compositor's id.
    ASSERT_TRUE(focus(QStringLiteral("stray")));
    // The unknown app's name falls back to its id.
    ASSERT_TRUE(activationsBecome({editor, chat, editor, QStringLiteral("stray-tool stray-tool")}))
        << activations.join(u'\n').toStdString();
    test::runEventLoop(200);
    // After more event-loop time the count is still four, so no late duplicate arrived.
    EXPECT_EQ(activations.size(), 4) << activations.join(u'\n').toStdString();
    EXPECT_EQ(describe(source.frontmost()), QStringLiteral("stray-tool stray-tool"));
}

TEST_F(WlrFrontAppSource, RunningAppsNameEachInstalledAppOnceAndNeverOurOwn)
{
    ASSERT_TRUE(open(QStringLiteral("ChatWindow"), QStringLiteral("chat")));
    ASSERT_TRUE(open(QStringLiteral("pendril"), QStringLiteral("popover")));
    // The editor's id has a ".desktop" suffix and the second chat window's id is the class in
    // lower case. Both still map to their catalog entries once each, and the stray and own windows
    // are left out.
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor.desktop"), QStringLiteral("editor")));
    ASSERT_TRUE(open(QStringLiteral("stray-tool"), QStringLiteral("stray")));
    ASSERT_TRUE(open(QStringLiteral("chatwindow"), QStringLiteral("chat 2")));

    const auto made = makeSource();
    ASSERT_TRUE(made);
    pendril::WlrFrontAppSource& source = *made;
    QStringList running;
    for (const RunningAppPtr& app : source.runningApps()) {
        running << describe(app);
    }
    EXPECT_EQ(running, (QStringList{QStringLiteral("chat Chat"),
                                    QStringLiteral("org.example.Editor Editor")}));
}

TEST_F(WlrFrontAppSource, ActivatingAnAppFocusesItsNewestWindowAndHidingSaysWhatTheCompositorDid)
{
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor")));
    ASSERT_TRUE(open(QStringLiteral("ChatWindow"), QStringLiteral("chat")));
    const auto made = makeSource();
    ASSERT_TRUE(made);
    pendril::WlrFrontAppSource& source = *made;
    ASSERT_TRUE(focus(QStringLiteral("editor")));
    // The source learns of the focus change asynchronously, so the test waits on its frontmost
    // app.
    ASSERT_TRUE(test::waitUntil(
        [&] { return source.frontmost() && source.frontmost()->appID() == u"org.example.Editor"; },
        20000));
    // The handle is kept so the test can check later that activating it brings this same app back
    // to front.
    const RunningAppPtr editor = source.frontmost();
    ASSERT_TRUE(focus(QStringLiteral("chat")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return source.frontmost()->appID() == QStringLiteral("chat"); }, 20000));

    EXPECT_TRUE(editor->unhideAndActivate());
    EXPECT_TRUE(test::waitUntil([&] { return source.frontmost() == editor; }, 20000));
    // sway has no minimised windows: the request is ignored, and hiding says so.
    EXPECT_FALSE(editor->hide());
    // The compositor's tree still lists the editor window, which matches hide returning false.
    EXPECT_TRUE(test::SwayDesktop::swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})
                    .contains("\"name\": \"editor\""));
}

TEST_F(WlrFrontAppSource, TheDesktopsSourceIsTheCompositorsWhereItOffersTheToplevels)
{
    // Given only the catalog, the system source is the compositor-backed one here because the
    // compositor offers the toplevel manager.
    const auto source = pendril::makeSystemFrontAppSource(catalog);
    EXPECT_NE(dynamic_cast<pendril::WlrFrontAppSource*>(source.get()), nullptr);
    EXPECT_TRUE(source->available());
    // A display that does not exist gives null rather than a connection.
    EXPECT_EQ(WlrToplevels::connect("no-such-wayland-display"), nullptr);
}

} // namespace
