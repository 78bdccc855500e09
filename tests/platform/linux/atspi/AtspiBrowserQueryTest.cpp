// Runs on a private session bus (dbus-run-session) that also stands in for the accessibility bus:
// a fake of the bus's service and registry, and fake browsers on connections of their own, each
// laid out as its engine lays out its tree, so every call crosses the bus as a real message.

#include "platform/linux/atspi/AtspiBrowserQuery.h"

#include "platform/linux/processes/ProcessFacts.h"
#include "support/EventLoop.h"
#include "support/FakeAccessibilityBus.h"
#include "support/FakeCpuClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <future>

using namespace pendril;
using namespace pendril::test;

namespace {

using Engine = BrowserQuery::Engine;
using Answer = BrowserQuery::Answer;
using Error = BrowserQuery::Error;
using Page = std::optional<QString>;

// Long enough for a loaded machine; the deadline tests set their own.
constexpr double patience = 30;

// Runs the query on a thread of its own, as the watcher's worker does, while this thread serves
// the fakes.
Answer askAside(BrowserQuery& query, const BrowserQuery::Browser& browser,
                double deadline = patience, bool cancelled = false)
{
    const std::atomic<bool> cancel{cancelled};
    auto answer =
        std::async(std::launch::async, [&] { return query.ask(browser, deadline, cancel); });
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        runEventLoop(5);
    }
    return answer.get();
}

// A browser's tree as its engine lays it out. Gecko: every tab's document is in the tree, only
// the front one showing, each under a scroll pane and an internal frame; the active window
// carries the active state. Chromium: only the front tab's document is in the tree; pop-up
// bubbles are windows of another class; windows show their trees once asked for attributes.
class Browser {
public:
    Browser(Engine engine, const QString& connection)
        : engine(engine)
        , app(connection)
    {
        app.lazyWindows = engine == Engine::chromium;
    }

    QString window(const QString& title, bool active)
    {
        FakeAccessible frame{Atspi::roleFrame, title, {Atspi::stateShowing}, {}, {}, {}};
        if (active) {
            frame.states.insert(Atspi::stateActive);
        }
        if (engine == Engine::chromium) {
            frame.attributes[QStringLiteral("class")] = QStringLiteral("BrowserRootView");
        }
        const QString path = add(Atspi::rootPath, frame);
        add(path, FakeAccessible{Atspi::rolePanel, QStringLiteral("Navigation"), {}, {}, {}, {}});
        m_tabs[path] = add(path, FakeAccessible{Atspi::rolePanel, {}, {}, {}, {}, {}});
        return path;
    }

    // A window of the browser's own that holds no page.
    void bubble()
    {
        add(Atspi::rootPath, FakeAccessible{Atspi::roleFrame,
                                            {},
                                            {Atspi::stateShowing},
                                            {{QStringLiteral("class"), QStringLiteral("RootView")}},
                                            {},
                                            {}});
    }

    // Adds a tab and returns its document.
    QString tab(const QString& window, const QString& address, bool front)
    {
        const QString key =
            engine == Engine::gecko ? QStringLiteral("DocURL") : QStringLiteral("URI");
        const FakeAccessible document{Atspi::roleDocumentWeb, {}, {}, {}, {{key, address}}, {}};
        if (engine == Engine::chromium) {
            if (front) {
                showDocument(window, add(m_tabs[window], document));
            }
            return {};
        }
        const QString pane = add(m_tabs[window], FakeAccessible{});
        const QString frame =
            add(pane, FakeAccessible{Atspi::roleInternalFrame, {}, {}, {}, {}, {}});
        const QString path = add(frame, document);
        if (front) {
            showDocument(window, path);
        }
        return path;
    }

    // Brings a tab to front: Gecko moves the showing state, Chromium swaps the document.
    void switchTo(const QString& window, const QString& geckoDocument, const QString& address)
    {
        if (engine == Engine::gecko) {
            showDocument(window, geckoDocument);
            return;
        }
        app.objects[m_tabs[window]].children.clear();
        tab(window, address, true);
    }

    // A frame within the front page, showing too.
    void innerFrame(const QString& window, const QString& address)
    {
        const QString key =
            engine == Engine::gecko ? QStringLiteral("DocURL") : QStringLiteral("URI");
        const QString document = m_shown[window];
        const QString frame =
            add(document, FakeAccessible{Atspi::roleInternalFrame, {}, {}, {}, {}, {}});
        add(frame,
            FakeAccessible{
                Atspi::roleDocumentWeb, {}, {Atspi::stateShowing}, {}, {{key, address}}, {}});
    }

    void activate(const QString& window)
    {
        for (const QString& path : app.objects[Atspi::rootPath].children) {
            app.objects[path].states.remove(Atspi::stateActive);
        }
        if (!window.isEmpty()) {
            app.objects[window].states.insert(Atspi::stateActive);
        }
    }

    BrowserQuery::Browser handle() const
    {
        return {QStringLiteral("org.example.Web"), QCoreApplication::applicationPid(), engine};
    }

    Engine engine;
    FakeAccessibleApp app;

private:
    QString add(const QString& parent, const FakeAccessible& object)
    {
        const QString path =
            QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(++m_last);
        app.objects[path] = object;
        app.objects[parent].children << path;
        return path;
    }

    void showDocument(const QString& window, const QString& document)
    {
        if (m_shown.contains(window)) {
            setShowing(m_shown[window], false);
        }
        setShowing(document, true);
        m_shown[window] = document;
    }

    // As a page is shown or hidden, so is everything in it.
    void setShowing(const QString& path, bool showing)
    {
        if (showing) {
            app.objects[path].states.insert(Atspi::stateShowing);
        } else {
            app.objects[path].states.remove(Atspi::stateShowing);
        }
        for (const QString& child : app.objects[path].children) {
            setShowing(child, showing);
        }
    }

    int m_last = 0;
    QMap<QString, QString> m_tabs;
    QMap<QString, QString> m_shown;
};

struct Bus {
    Bus()
    {
        EXPECT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        EXPECT_TRUE(service.publish());
    }
    FakeAccessibilityBus service{QStringLiteral("fake-accessibility-bus")};
    AtspiBrowserQuery query{QDBusConnection::sessionBus(), AtspiBrowserQuery::Timing{patience}};
};

std::string engineName(Engine engine)
{
    return engine == Engine::gecko ? "gecko" : "chromium";
}

} // namespace

TEST(AtspiBrowserQuery, FollowsTabsAndWindowsOfEachEngine)
{
    for (const Engine engine : {Engine::gecko, Engine::chromium}) {
        SCOPED_TRACE(engineName(engine));
        Bus bus;
        Browser browser(engine, QStringLiteral("fake-browser"));
        bus.service.applications = {browser.app.busName()};

        const QString first = browser.window(QStringLiteral("News — Browser"), true);
        if (engine == Engine::chromium) {
            browser.bubble();
        }
        browser.tab(first, QStringLiteral("https://news.example/today"), true);
        const QString video =
            browser.tab(first, QStringLiteral("https://video.example/watch"), false);
        browser.innerFrame(first, QStringLiteral("https://ads.example/frame"));
        EXPECT_EQ(askAside(bus.query, browser.handle()),
                  Answer(Page("https://news.example/today")));

        browser.switchTo(first, video, QStringLiteral("https://video.example/watch"));
        EXPECT_EQ(askAside(bus.query, browser.handle()),
                  Answer(Page("https://video.example/watch")));

        // A private window is a window like any other.
        const QString secret =
            browser.window(QStringLiteral("Mail — Browser Private Browsing"), false);
        browser.tab(secret, QStringLiteral("https://mail.example/inbox"), true);
        browser.activate(secret);
        EXPECT_EQ(askAside(bus.query, browser.handle()),
                  Answer(Page("https://mail.example/inbox")));
        browser.activate(first);
        EXPECT_EQ(askAside(bus.query, browser.handle()),
                  Answer(Page("https://video.example/watch")));

        // Marked nowhere: of two windows none can be told.
        browser.activate({});
        EXPECT_EQ(askAside(bus.query, browser.handle()), Answer(Error::other));
    }
}

TEST(AtspiBrowserQuery, OneWindowIsInFrontEvenUnmarked)
{
    // Chromium marks the window where a tab last took the focus, so at first none.
    Bus bus;
    Browser browser(Engine::chromium, QStringLiteral("fake-browser"));
    bus.service.applications = {browser.app.busName()};
    browser.bubble();
    const QString window = browser.window(QStringLiteral("Docs - Chromium"), false);
    browser.tab(window, QStringLiteral("https://docs.example/"), true);
    EXPECT_EQ(askAside(bus.query, browser.handle()), Answer(Page("https://docs.example/")));

    // A window without a page, and a page without an address, show no page.
    browser.app.objects[browser.app.objects[window].children.last()].children.clear();
    EXPECT_EQ(askAside(bus.query, browser.handle()), Answer(Page()));
    browser.tab(window, QString(), true);
    EXPECT_EQ(askAside(bus.query, browser.handle()), Answer(Page()));
}

TEST(AtspiBrowserQuery, ARefusedOrAbsentBusIsNotAllowed)
{
    struct Case {
        const char* what;
        bool published;
        bool enabled;
        bool screenReader;
        bool registered;
        Answer expected;
    };
    const Case cases[] = {
        {"switched on", true, true, false, true, Page("https://news.example/")},
        {"switched off", true, false, false, true, Error::notAllowed},
        {"on for a screen reader", true, false, true, true, Page("https://news.example/")},
        {"no bus at all", false, true, false, true, Error::notAllowed},
        {"the browser not on it", true, true, false, false, Error::notAllowed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAccessibilityBus service(QStringLiteral("fake-accessibility-bus"));
        if (c.published) {
            ASSERT_TRUE(service.publish());
        }
        service.enabled = c.enabled;
        service.screenReader = c.screenReader;
        Browser browser(Engine::gecko, QStringLiteral("fake-browser"));
        const QString window = browser.window(QStringLiteral("News"), true);
        browser.tab(window, QStringLiteral("https://news.example/"), true);
        // A name that has left the bus is passed over.
        service.applications = {QStringLiteral(":1.9999")};
        if (c.registered) {
            service.applications << browser.app.busName();
        }
        AtspiBrowserQuery query(QDBusConnection::sessionBus(), AtspiBrowserQuery::Timing{patience});
        EXPECT_EQ(askAside(query, browser.handle()), c.expected);
        if (!c.enabled && !c.screenReader) {
            EXPECT_EQ(browser.app.calls, QStringList()) << "nothing asked of a browser while off";
        }
    }
}

TEST(AtspiBrowserQuery, AHungCallEndsAtTheDeadline)
{
    Bus bus;
    Browser browser(Engine::gecko, QStringLiteral("fake-browser"));
    bus.service.applications = {browser.app.busName()};
    const QString window = browser.window(QStringLiteral("News"), true);
    browser.tab(window, QStringLiteral("https://news.example/"), true);
    browser.app.unanswered = {QStringLiteral("GetMatches")};

    // The query's deadline cuts a call that could wait far longer; a call's own timeout ends it
    // well within a long deadline. Either way, well before the bus's own timeout of 25 s.
    struct Case {
        double callTimeout;
        double deadline;
    };
    for (const Case c : {Case{120, 0.5}, Case{0.5, 120}}) {
        AtspiBrowserQuery query(QDBusConnection::sessionBus(),
                                AtspiBrowserQuery::Timing{c.callTimeout});
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(askAside(query, browser.handle(), c.deadline), Answer(Error::other));
        EXPECT_LT(clock.elapsed(), 20'000);
    }

    // Cancelled before it starts, the query asks nothing.
    browser.app.calls.clear();
    bus.service.calls.clear();
    EXPECT_EQ(askAside(bus.query, browser.handle(), patience, true), Answer(Error::other));
    EXPECT_EQ(browser.app.calls, QStringList());
    EXPECT_EQ(bus.service.calls, QStringList());
}

TEST(AtspiBrowserQuery, AsksTheKnownApplicationAgainWithoutTheRegistry)
{
    Bus bus;
    Browser browser(Engine::gecko, QStringLiteral("fake-browser"));
    bus.service.applications = {browser.app.busName()};
    const QString window = browser.window(QStringLiteral("News"), true);
    browser.tab(window, QStringLiteral("https://news.example/"), true);
    ASSERT_EQ(askAside(bus.query, browser.handle()), Answer(Page("https://news.example/")));
    bus.service.calls.clear();
    browser.app.calls.clear();
    ASSERT_EQ(askAside(bus.query, browser.handle()), Answer(Page("https://news.example/")));
    EXPECT_FALSE(bus.service.calls.contains(QStringLiteral("GetChildren")));
    // Root, one window's state, the search and the document's address: one query stays small.
    EXPECT_EQ(browser.app.calls.size(), 4) << browser.app.calls.join(u',').toStdString();
}

TEST(AtspiBrowserQuery, WhereTheDesktopNamesNoProcessTheBrowserIsFoundByWhatItRuns)
{
    // A wlroots compositor names no process: the browser is the application on the bus that
    // runs its program, else the one of its engine's toolkit whose name is the browser's.
    Bus bus;
    const auto browser = [](Engine engine, const QString& connection, const QString& name,
                            const QString& page) {
        auto made = std::make_unique<Browser>(engine, connection);
        made->app.toolkit =
            engine == Engine::gecko ? QStringLiteral("Gecko") : QStringLiteral("Chromium");
        made->app.objects[Atspi::rootPath].name = name;
        made->tab(made->window(name, true), page, true);
        return made;
    };
    const auto mail = browser(Engine::gecko, QStringLiteral("fake-mail"), QStringLiteral("Mail"),
                              QStringLiteral("https://mail.example/"));
    const auto other = browser(Engine::chromium, QStringLiteral("fake-other"),
                               QStringLiteral("Example"), QStringLiteral("https://other.example/"));
    const auto web = browser(Engine::gecko, QStringLiteral("fake-web"), QStringLiteral("Example"),
                             QStringLiteral("https://news.example/"));
    bus.service.applications = {QStringLiteral(":1.9999"), mail->app.busName(),
                                other->app.busName(), web->app.busName()};
    // Every fake runs in this process, so each runs this program.
    const QString program = ProcessFacts::executableName(QCoreApplication::applicationPid());
    ASSERT_FALSE(program.isEmpty());

    struct Case {
        const char* what;
        BrowserQuery::Browser browser;
        Answer expected;
    };
    const Case cases[] = {
        {"its toolkit, and its name among the words of the browser's",
         {QStringLiteral("org.example.Web"), 0, Engine::gecko,
          QStringLiteral("Example Web Browser")},
         Page("https://news.example/")},
        {"its toolkit, and its name the browser's app id",
         {QStringLiteral("example"), 0, Engine::gecko, QString()},
         Page("https://news.example/")},
        {"the other engine's toolkit",
         {QStringLiteral("org.example.Other"), 0, Engine::chromium, QStringLiteral("Example")},
         Page("https://other.example/")},
        {"a name that is only part of a word is not the browser's",
         {QStringLiteral("org.example.Web"), 0, Engine::gecko, QStringLiteral("Examples")},
         Error::notAllowed},
        {"nothing that names the browser: not on the bus",
         {QStringLiteral("org.example.Absent"), 0, Engine::gecko, QStringLiteral("Absent")},
         Error::notAllowed},
        {"its program, whatever its name (the first to run it)",
         {program, 0, Engine::gecko, QString()},
         Page("https://mail.example/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AtspiBrowserQuery query(QDBusConnection::sessionBus(), AtspiBrowserQuery::Timing{patience});
        EXPECT_EQ(askAside(query, c.browser), c.expected);
    }

    // Found once, it is asked again without going through the bus's applications.
    const BrowserQuery::Browser found{QStringLiteral("org.example.Web"), 0, Engine::gecko,
                                      QStringLiteral("Example Web Browser")};
    ASSERT_EQ(askAside(bus.query, found), Answer(Page("https://news.example/")));
    bus.service.calls.clear();
    mail->app.calls.clear();
    ASSERT_EQ(askAside(bus.query, found), Answer(Page("https://news.example/")));
    EXPECT_FALSE(bus.service.calls.contains(QStringLiteral("GetChildren")));
    EXPECT_EQ(mail->app.calls, QStringList());
}

TEST(AtspiBrowserQuery, AnswersNoBrowserGivesAreAbsurdAndOnlySoMuchIsRead)
{
    Bus bus;
    Browser browser(Engine::gecko, QStringLiteral("fake-browser"));
    bus.service.applications = {browser.app.busName()};
    const QString window = browser.window(QStringLiteral("News"), true);
    const QString address = QStringLiteral("https://news.example/?") + QString(78, u'a');
    browser.tab(window, address, true);
    test::FakeCpuClock free;
    const auto ask = [&](AtspiBrowserQuery::Limits limits, const CpuClock* cpu = nullptr) {
        AtspiBrowserQuery query(QDBusConnection::sessionBus(), AtspiBrowserQuery::Timing{patience},
                                limits, cpu != nullptr ? *cpu : free);
        browser.app.calls.clear();
        return askAside(query, browser.handle());
    };
    const auto states = [&browser] {
        return browser.app.calls.filter(QStringLiteral("GetState")).size();
    };

    // An address as long as a page's may be, and one longer.
    AtspiBrowserQuery::Limits limits;
    limits.address = 100;
    EXPECT_EQ(ask(limits), Answer(Page(address)));
    limits.address = 99;
    EXPECT_EQ(ask(limits), Answer(Error::absurd));

    // More windows than anyone has: not one of them is looked at.
    limits = {};
    limits.windows = 3;
    EXPECT_EQ(ask(limits), Answer(Page(address)));
    for (int more = 0; more < 3; ++more) {
        browser.window(QStringLiteral("Other"), false);
    }
    EXPECT_EQ(ask(limits), Answer(Error::absurd));
    EXPECT_EQ(states(), 0);

    // More applications on the bus than a desktop has.
    limits = {};
    limits.applications = 2;
    bus.service.applications = {QStringLiteral(":1.9997"), QStringLiteral(":1.9998"),
                                browser.app.busName()};
    EXPECT_EQ(ask(limits), Answer(Error::absurd));
    bus.service.applications = {browser.app.busName()};

    // Forty windows, none marked: each look costs what the clock says, and the query ends once
    // it has cost its allowance, long before it has looked at every window.
    browser.activate({});
    for (int more = 0; more < 36; ++more) {
        browser.window(QStringLiteral("Other"), false);
    }
    limits = {};
    EXPECT_EQ(ask(limits), Answer(Error::other)) << "without a measure of cost, every window";
    EXPECT_EQ(states(), 40);
    limits.cpu = std::chrono::milliseconds(50);
    const test::FakeCpuClock costly(std::chrono::milliseconds(10));
    EXPECT_EQ(ask(limits, &costly), Answer(Error::absurd));
    EXPECT_LE(states(), 5);
}
