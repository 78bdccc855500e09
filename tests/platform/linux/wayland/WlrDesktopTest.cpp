// Runs inside a headless sway of its own (support/run-in-sway), with foot windows as the apps.

#include "platform/linux/wayland/WlrFrontAppSource.h"
#include "platform/linux/wayland/WlrToplevels.h"
#include "support/EventLoop.h"
#include "support/FakeAppCatalog.h"
#include "support/SwayDesktop.h"

#include <gtest/gtest.h>

#include <csignal>

using pendril::FrontAppSource;
using pendril::RunningAppPtr;
using pendril::WlrToplevels;
namespace test = pendril::test;
using namespace std::chrono_literals;

namespace {

// Stops the compositor for as long as it lives, as a compositor that hangs would be.
class Stalled {
public:
    // Reads the compositor's pid from the fixture and sends it SIGSTOP, so sway stays alive but
    // stops answering until the destructor sends SIGCONT.
    Stalled()
        : m_pid(static_cast<pid_t>(test::SwayDesktop::compositorPid()))
    {
        EXPECT_GT(m_pid, 0);
        EXPECT_EQ(::kill(m_pid, SIGSTOP), 0);
    }
    ~Stalled() { ::kill(m_pid, SIGCONT); }
    Stalled(const Stalled&) = delete;
    Stalled& operator=(const Stalled&) = delete;

private:
    pid_t m_pid;
};

// Two installed apps: an editor whose app id is its desktop-file id, and a chat app found by the
// window class it names as its own.
class WlrFrontAppSource : public test::SwayDesktop {
protected:
    // Each catalog key is an app id, and its value is a display name and a window class; the
    // editor's class is empty, so only its id can find it, while "ChatWindow" maps to chat, as the
    // first test's "chat Chat" shows.
    WlrFrontAppSource()
    {
        catalog.apps.insert(QStringLiteral("org.example.Editor"),
                            {QStringLiteral("Editor"), QString()});
        catalog.apps.insert(QStringLiteral("chat"),
                            {QStringLiteral("Chat"), QStringLiteral("ChatWindow")});
    }

    std::unique_ptr<pendril::WlrFrontAppSource>
    makeSource(std::chrono::milliseconds answerWait = 20s)
    {
        // Kept in the fixture and shared with the source, so tests can look at the raw connection
        // state; the answer wait bounds how long a request waits for the compositor, which the
        // stall test cuts to 300ms.
        toplevels = std::make_shared<WlrToplevels>(QByteArray(), answerWait);
        // Windows with this app id count as our own: focusing them changes no front app, and
        // runningApps leaves them out.
        return std::make_unique<pendril::WlrFrontAppSource>(toplevels, catalog,
                                                            QStringList{QStringLiteral("pendril")});
    }

    // Follows the source and waits until the compositor told its toplevels.
    FrontAppSource::Interest follow(pendril::WlrFrontAppSource& source)
    {
        // The returned interest keeps the connection open; dropping it can close the connection,
        // as the follow-only test shows.
        FrontAppSource::Interest interest = source.follow();
        EXPECT_TRUE(test::waitUntil([this] { return toplevels->ready(); }, 20000))
            << "sway offers no foreign-toplevel manager";
        return interest;
    }

    // "id name", "-" for what is unknown.
    static QString describe(const RunningAppPtr& app)
    {
        // Each unknown part becomes a dash, so an app with no id but a name reads "- name".
        return app->appID().value_or(QStringLiteral("-")) + u' ' +
               app->displayName().value_or(QStringLiteral("-"));
    }

    // Whether the connection saw the window of this app id come to front.
    bool cameToFront(const QString& appID)
    {
        // Looks at the raw toplevels, not at activations, because bringing our own window to front
        // reports nothing that could be waited on.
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

    // What hiding the app told, once it told it.
    static std::optional<bool> hideAnswer(pendril::RunningApp& app)
    {
        std::optional<bool> hidden;
        // The callback is expected to run later, from the event loop, so a synchronous answer
        // fails the check on the next line.
        app.hide([&hidden](bool answer, const QString&) { hidden = answer; });
        EXPECT_FALSE(hidden) << "told before hide() returned";
        // The wait's result is ignored; if no answer comes within 20000, the function returns an
        // empty optional, and the caller's comparison fails.
        test::waitUntil([&hidden] { return hidden.has_value(); }, 20000);
        return hidden;
    }

    test::FakeAppCatalog catalog;
    std::shared_ptr<WlrToplevels> toplevels;
};

// Six windows are opened, and the last, with app id "no such app", holds the focus when following
// begins.
TEST_F(WlrFrontAppSource, EachSwitchIsReportedOnceWithTheAppsID)
{
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor")));
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor 2")));
    ASSERT_TRUE(open(QStringLiteral("ChatWindow"), QStringLiteral("chat")));
    ASSERT_TRUE(open(QStringLiteral("pendril"), QStringLiteral("popover")));
    ASSERT_TRUE(open(QStringLiteral("stray-tool"), QStringLiteral("stray")));
    ASSERT_TRUE(open(QStringLiteral("no such app"), QStringLiteral("odd")));

    const auto made = makeSource();
    pendril::WlrFrontAppSource& source = *made;
    QStringList activations;
    QObject::connect(&source, &pendril::WlrFrontAppSource::appActivated,
                     [&](const RunningAppPtr& app) { activations << describe(app); });
    const auto interest = follow(source);
    ASSERT_TRUE(source.frontmost()) << "the newest window has the focus from the start";
    EXPECT_EQ(describe(source.frontmost()), QStringLiteral("- no such app"))
        << "an id that is no plain text names no app";
    EXPECT_EQ(activations, QStringList{QStringLiteral("- no such app")})
        << "the app in front is told once the compositor tells it";
    activations.clear();
    // Waits until at least as many reports as expected have come, then compares exactly, so an
    // extra or wrong report fails the check as well as a missing one.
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
    // Waits for the compositor to show the popover in front before the next focus, so the editor's
    // report that follows comes from a real switch away from chat.
    ASSERT_TRUE(cameToFront(QStringLiteral("pendril")));
    ASSERT_TRUE(focus(QStringLiteral("editor")));
    ASSERT_TRUE(cameToFront(QStringLiteral("org.example.Editor")));
    // Another window of the same app is no switch.
    ASSERT_TRUE(focus(QStringLiteral("editor 2")));
    // Gives time for a wrong report from the second editor window to arrive, which would spoil the
    // list checked next.
    test::runEventLoop(200);
    // An app the catalog doesn't know goes by the compositor's id.
    ASSERT_TRUE(focus(QStringLiteral("stray")));
    ASSERT_TRUE(activationsBecome({editor, chat, editor, QStringLiteral("stray-tool stray-tool")}))
        << activations.join(u'\n').toStdString();
    test::runEventLoop(200);
    // No late fifth report after the loop runs 200 more.
    EXPECT_EQ(activations.size(), 4) << activations.join(u'\n').toStdString();
    EXPECT_EQ(describe(source.frontmost()), QStringLiteral("stray-tool stray-tool"));
}

TEST_F(WlrFrontAppSource, TheCompositorIsHeardOnlyWhileTheSourceIsFollowed)
{
    ASSERT_TRUE(open(QStringLiteral("ChatWindow"), QStringLiteral("chat")));
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor")));
    const auto made = makeSource();
    pendril::WlrFrontAppSource& source = *made;
    QStringList activations;
    QObject::connect(&source, &pendril::WlrFrontAppSource::appActivated,
                     [&](const RunningAppPtr& app) { activations << describe(app); });
    test::runEventLoop(200);
    // Making the source opens nothing; the connection waits for the first follow.
    EXPECT_FALSE(toplevels->isOpen()) << "no connection before anyone follows";
    EXPECT_EQ(source.frontmost(), nullptr);
    EXPECT_TRUE(source.runningApps().isEmpty());

    // Two interests: the connection stays while either lives.
    auto first = follow(source);
    // The connection is already ready, so this second follow needs no wait.
    auto second = source.follow();
    // Only the focused editor is told, once, on the first follow; the second follow adds no
    // report.
    EXPECT_EQ(activations, QStringList{QStringLiteral("org.example.Editor Editor")});
    EXPECT_EQ(source.runningApps().size(), 2);
    first.reset();
    EXPECT_TRUE(toplevels->ready());
    second.reset();
    // The connection closes only when the last interest goes, and the front app and the running
    // apps are cleared with it.
    EXPECT_FALSE(toplevels->isOpen());
    EXPECT_EQ(source.frontmost(), nullptr) << "what comes to front meanwhile is not told";
    EXPECT_TRUE(source.runningApps().isEmpty());

    // Switches while nobody follows are not heard; following again tells what is in front.
    ASSERT_TRUE(focus(QStringLiteral("chat")));
    test::runEventLoop(200);
    EXPECT_EQ(activations.size(), 1);
    const auto again = follow(source);
    ASSERT_TRUE(source.frontmost());
    EXPECT_EQ(describe(source.frontmost()), QStringLiteral("chat Chat"));
    // Following again reports the app in front at that moment as a new activation, so the count
    // goes from 1 to 2.
    EXPECT_EQ(activations.size(), 2);
}

TEST_F(WlrFrontAppSource, ATitleAloneChangesNothing)
{
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor")));
    ASSERT_TRUE(openTicking(QStringLiteral("ticker")));
    const auto made = makeSource();
    const auto interest = follow(*made);
    int changes = 0;
    QObject::connect(toplevels.get(), &WlrToplevels::changed, [&changes] { ++changes; });

    // Ten new titles go by, as sway shows them.
    const auto shownTick = [] {
        // Reads the ticking window's title from sway's tree: 14 is the length of the text searched
        // for, so from a title such as "tick 37" the next 8 bytes are split at the quote and give
        // 37, or 0 if what follows is no number, and -1 when no such title is found.
        const QByteArray tree = swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
        const qsizetype at = tree.indexOf("\"name\": \"tick ");
        return at < 0 ? -1 : tree.mid(at + 14, 8).split('"').value(0).toInt();
    };
    const int from = shownTick();
    // A number above zero proves the ticking window is shown and its title can be read.
    ASSERT_GT(from, 0);
    ASSERT_TRUE(test::waitUntil([&] { return shownTick() >= from + 10; }, 20000));
    test::runEventLoop(200);
    // Ten title changes went by, and WlrToplevels emitted changed not once.
    EXPECT_EQ(changes, 0);

    // A real change is still told.
    ASSERT_TRUE(focus(QStringLiteral("editor")));
    EXPECT_TRUE(test::waitUntil([&changes] { return changes > 0; }, 20000));
}

TEST_F(WlrFrontAppSource, RunningAppsNameEachInstalledAppOnceAndNeverOurOwn)
{
    ASSERT_TRUE(open(QStringLiteral("ChatWindow"), QStringLiteral("chat")));
    ASSERT_TRUE(open(QStringLiteral("pendril"), QStringLiteral("popover")));
    // The ".desktop" suffix still leads to the editor's catalog entry, as the expected
    // "org.example.Editor Editor" shows.
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor.desktop"), QStringLiteral("editor")));
    ASSERT_TRUE(open(QStringLiteral("stray-tool"), QStringLiteral("stray")));
    ASSERT_TRUE(open(QStringLiteral("chatwindow"), QStringLiteral("chat 2")));

    const auto made = makeSource();
    pendril::WlrFrontAppSource& source = *made;
    const auto interest = follow(source);
    QStringList running;
    for (const RunningAppPtr& app : source.runningApps()) {
        running << describe(app);
    }
    // Neither the popover, the stray tool nor the second, lower-case chat window adds an entry.
    EXPECT_EQ(running, (QStringList{QStringLiteral("chat Chat"),
                                    QStringLiteral("org.example.Editor Editor")}));
}

TEST_F(WlrFrontAppSource, ActivatingAnAppFocusesItsNewestWindowAndHidingSaysWhatTheCompositorDid)
{
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor")));
    ASSERT_TRUE(open(QStringLiteral("ChatWindow"), QStringLiteral("chat")));
    const auto made = makeSource();
    pendril::WlrFrontAppSource& source = *made;
    const auto interest = follow(source);
    ASSERT_TRUE(focus(QStringLiteral("editor")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return source.frontmost() && source.frontmost()->appID() == u"org.example.Editor"; },
        20000));
    const RunningAppPtr editor = source.frontmost();
    ASSERT_TRUE(focus(QStringLiteral("chat")));
    ASSERT_TRUE(test::waitUntil(
        [&] { return source.frontmost()->appID() == QStringLiteral("chat"); }, 20000));

    EXPECT_TRUE(editor->unhideAndActivate());
    EXPECT_TRUE(test::waitUntil([&] { return source.frontmost() == editor; }, 20000));
    // sway has no minimised windows: the request is ignored, and hiding says so.
    EXPECT_EQ(hideAnswer(*editor), false);
    EXPECT_TRUE(test::SwayDesktop::swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})
                    .contains("\"name\": \"editor\""));
}

TEST_F(WlrFrontAppSource, AStalledCompositorHoldsNothingUp)
{
    ASSERT_TRUE(open(QStringLiteral("org.example.Editor"), QStringLiteral("editor")));
    // The answer wait is cut to 300ms so the stalled requests end quickly.
    const auto made = makeSource(300ms);
    pendril::WlrFrontAppSource& source = *made;
    const auto interest = follow(source);
    ASSERT_TRUE(source.frontmost());
    {
        const Stalled stalled;
        // Asked whether it offers the toplevels, it gets the wait given and no more.
        EXPECT_EQ(WlrToplevels::probe({}, 200ms), WlrToplevels::Offer::noAnswer);
        // A request is told it failed once the answer wait is over.
        EXPECT_EQ(hideAnswer(*source.frontmost()), false);
        // A connection opened meanwhile is open at once, its toplevels come later.
        WlrToplevels late;
        // setOpen returns at once even with sway stopped; ready stays false for at least 200 of
        // event loop.
        late.setOpen(true);
        EXPECT_TRUE(late.isOpen());
        EXPECT_FALSE(late.ready());
        test::runEventLoop(200);
        EXPECT_FALSE(late.ready());
    }
    // Once the destructor above has sent SIGCONT, a new connection becomes ready and sees only the
    // editor's window.
    WlrToplevels after;
    after.setOpen(true);
    EXPECT_TRUE(test::waitUntil([&after] { return after.ready(); }, 20000));
    EXPECT_EQ(after.toplevels().size(), 1);
}

TEST_F(WlrFrontAppSource, TheDesktopsSourceIsTheCompositorsWhereItOffersTheToplevels)
{
    const auto source = pendril::makeSystemFrontAppSource(catalog);
    EXPECT_NE(dynamic_cast<pendril::WlrFrontAppSource*>(source.get()), nullptr);
    EXPECT_TRUE(source->available());
    EXPECT_EQ(WlrToplevels::probe({}, 20s), WlrToplevels::Offer::offered);
    // A display that does not exist gives notOffered, which is not the noAnswer that a stalled
    // compositor gives.
    EXPECT_EQ(WlrToplevels::probe("no-such-wayland-display", 20s), WlrToplevels::Offer::notOffered);
}

} // namespace
