/*
 * Tests BrowserWatcher against a FakeBrowserQuery that records each question as the app's id and
 * process number, answers with whatever answer was set last, and can hold a question unanswered.
 * watch() is given the app in front. For a supported browser the watcher keeps asking at the poll
 * interval and passes host changes to onHostChange, which collects them in m_hosts. Answers arrive
 * from another thread, so the tests wait with waitUntil for counts of questions, answers or hosts,
 * up to patience milliseconds, rather than checking at once.
 */
#include "focus/BrowserWatcher.h"

#include "support/EventLoop.h"
#include "support/FakeBrowserQuery.h"
#include "support/FakeRunningApp.h"

#include <gtest/gtest.h>

using namespace pendril;
using namespace pendril::test;

namespace {

// Worker threads start slowly on a loaded machine.
constexpr int patience = 60000;

using AskError = BrowserWatcher::AskError;
using AskResult = BrowserWatcher::AskResult;
using Answer = BrowserQuery::Answer;
using Host = std::optional<QString>;

// Three apps with process numbers 201 to 203. Only the first two are in setup's supported list, so
// watching the editor never asks anything.
const auto browser = makeApp(201, QStringLiteral("org.example.Browser"), QStringLiteral("Browser"));
const auto other = makeApp(202, QStringLiteral("org.example.Other"), QStringLiteral("Other"));
const auto editor = makeApp(203, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));

class BrowserWatcherTest : public testing::Test {
protected:
    BrowserWatcher::Setup setup(double pollInterval = 0.2) const
    {
        BrowserWatcher::Setup setup;
        setup.query = m_query;
        setup.supported = {{"org.example.Browser", BrowserQuery::Engine::gecko},
                           {"org.example.Other", BrowserQuery::Engine::chromium}};
        setup.pollInterval = pollInterval;
        // 60000 ms / 1000 gives a 60-second deadline per query.
        setup.queryDeadline = patience / 1000.0;
        return setup;
    }

    // The watcher, with its host reports collected.
    std::unique_ptr<BrowserWatcher> watcher(const BrowserWatcher::Setup& setup)
    {
        auto made = std::make_unique<BrowserWatcher>(setup);
        made->onHostChange = [this](const Host& host) { m_hosts << host; };
        return made;
    }

    // Waits for `count` more answers than have been given so far.
    bool moreAnswers(int count) const
    {
        // The target is taken from the answers given so far, so answers that came before the call
        // don't count towards it.
        const int target = m_query->answered() + count;
        return waitUntil([this, target] { return m_query->answered() >= target; }, patience);
    }

    // Until a test sets another answer, every question returns this address.
    std::shared_ptr<FakeBrowserQuery> m_query = std::make_shared<FakeBrowserQuery>(
        Answer(std::optional<QString>("https://www.news.example/today")));
    QList<Host> m_hosts;
};

TEST_F(BrowserWatcherTest, AskTurnsTheAddressIntoAHost)
{
    struct Case {
        Answer answer;
        AskResult expected;
    };
    const Case cases[] = {
        {std::optional<QString>("  https://www.News.example./a?b\n"), Host("news.example")},
        {std::optional<QString>(), Host()},
        {std::optional<QString>("file:///etc/passwd"), Host()},
        {std::optional<QString>("about:blank"), Host()},
        {AskError::notAllowed, AskError::notAllowed},
        {AskError::other, AskError::other},
        {AskError::absurd, AskError::absurd},
    };
    const std::atomic<bool> running{false};
    for (const Case& c : cases) {
        m_query->answer(c.answer);
        EXPECT_EQ(BrowserWatcher::ask(*m_query, {"org.example.Browser", 201}, 4, running),
                  c.expected);
    }
}

TEST_F(BrowserWatcherTest, ReportsEachNewHostOnce)
{
    const auto browsers = watcher(setup());
    browsers->watch(browser);
    // After three answers with the same address, exactly one host has been reported: repeats are
    // not reported.
    ASSERT_TRUE(moreAnswers(3));
    EXPECT_EQ(m_hosts, QList<Host>{Host("news.example")});
    EXPECT_EQ(m_query->asked().first(), QStringLiteral("org.example.Browser 201"));

    // Watching it again changes nothing: no new query at once, the host stays known.
    const qsizetype asked = m_query->asked().size();
    browsers->watch(makeApp(201, QStringLiteral("org.example.Browser")));
    // One more question is allowed for a poll that fires in the meantime.
    EXPECT_LE(m_query->asked().size(), asked + 1);

    m_query->answer(std::optional<QString>("about:blank"));
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 2; }, patience));
    // Two further answers of about:blank must not report the empty host a second time.
    ASSERT_TRUE(moreAnswers(2));
    EXPECT_EQ(m_hosts, (QList<Host>{Host("news.example"), Host()}));

    // The browser started anew is another process: watched afresh, its host reported again.
    m_query->answer(std::optional<QString>("https://news.example/"));
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 3; }, patience));
    // The same id with a new process number, 301, counts as a new browser, so its unchanged host
    // is reported again.
    browsers->watch(makeApp(301, QStringLiteral("org.example.Browser")));
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 4; }, patience));
    EXPECT_EQ(m_hosts.last(), Host("news.example"));
    EXPECT_EQ(m_query->asked().last(), QStringLiteral("org.example.Browser 301"));
}

TEST_F(BrowserWatcherTest, NothingIsAskedWhileNoSupportedBrowserIsInFront)
{
    const auto browsers = watcher(setup());
    // An unsupported app, an app with no id, and no app at all each leave the watcher idle.
    browsers->watch(editor);
    browsers->watch(makeApp(204, std::nullopt));
    browsers->watch(nullptr);
    runEventLoop(500);
    EXPECT_EQ(m_query->asked(), QStringList{});
    EXPECT_EQ(browsers->watchedBrowser(), std::nullopt);

    // Leaving the browser stops the questions.
    browsers->watch(browser);
    ASSERT_TRUE(moreAnswers(1));
    browsers->watch(editor);
    const qsizetype asked = m_query->asked().size();
    // One second at a 0.2-second poll interval gives several chances to ask, and none may be taken
    // after leaving the browser.
    runEventLoop(1000);
    EXPECT_EQ(m_query->asked().size(), asked);
}

TEST_F(BrowserWatcherTest, ARefusalDropsTheHostUntilTheBrowserAnswersAgain)
{
    const auto browsers = watcher(setup());
    int changes = 0;
    QObject::connect(browsers.get(), &BrowserWatcher::deniedBrowsersChanged,
                     [&changes] { ++changes; });
    browsers->watch(browser);
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 1; }, patience));

    // A notAllowed answer adds the browser's id to deniedBrowsers and reports an empty host.
    m_query->answer(AskError::notAllowed);
    ASSERT_TRUE(waitUntil([&browsers] { return !browsers->deniedBrowsers().isEmpty(); }, patience));
    EXPECT_EQ(browsers->deniedBrowsers(), QSet<QString>{"org.example.Browser"});
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 2; }, patience));
    EXPECT_EQ(m_hosts.last(), Host());

    // Other failures change nothing.
    m_query->answer(AskError::other);
    // Two answers of AskError::other leave both the denied set and the host list alone.
    ASSERT_TRUE(moreAnswers(2));
    EXPECT_EQ(browsers->deniedBrowsers().size(), 1);
    EXPECT_EQ(m_hosts.size(), 2);

    m_query->answer(std::optional<QString>("https://docs.example/"));
    ASSERT_TRUE(waitUntil([&browsers] { return browsers->deniedBrowsers().isEmpty(); }, patience));
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 3; }, patience));
    EXPECT_EQ(m_hosts.last(), Host("docs.example"));
    // One signal when the id was added and one when it was removed.
    EXPECT_EQ(changes, 2);
}

TEST_F(BrowserWatcherTest, AnAnswerForTheBrowserWatchedBeforeIsDropped)
{
    // Held questions stay unanswered until the fake is released.
    m_query->hold(true);
    const auto browsers = watcher(setup(60));
    browsers->watch(browser);
    ASSERT_TRUE(waitUntil([this] { return m_query->asked().size() == 1; }, patience));
    // The switch finds the first query still running, so the new browser waits for the next
    // fire, an hour away.
    browsers->watch(other);
    m_query->answer(std::optional<QString>("https://stale.example/"));
    m_query->hold(false);
    // The stale answer for the first browser must not become a host: the only host expected later
    // is fresh.example.
    ASSERT_TRUE(waitUntil([this] { return m_query->answered() == 1; }, patience));
    EXPECT_EQ(m_query->asked(), QStringList{"org.example.Browser 201"});

    // Once the stale answer is in, the in-flight mark is clear and a new watch asks at once.
    // Watched again only until it asks: a query in flight holds the watch's own back anyway.
    m_query->answer(std::optional<QString>("https://fresh.example/"));
    ASSERT_TRUE(waitUntil(
        [&browsers, this] {
            if (m_query->asked().size() < 2) {
                browsers->watch(nullptr);
                browsers->watch(other);
            }
            return m_query->asked().size() >= 2;
        },
        patience));
    EXPECT_EQ(m_query->asked().size(), 2);
    ASSERT_TRUE(waitUntil([this] { return !m_hosts.isEmpty(); }, patience));
    EXPECT_EQ(m_hosts, QList<Host>{Host("fresh.example")});
    EXPECT_EQ(m_query->asked().last(), QStringLiteral("org.example.Other 202"));
}

TEST_F(BrowserWatcherTest, AQueryStillRunningAtTheEndIsCancelled)
{
    // The held question is still running when the watcher is destroyed. By the time reset()
    // returns it has been answered, but no host was reported from it.
    m_query->hold(true);
    auto browsers = watcher(setup());
    browsers->watch(browser);
    ASSERT_TRUE(waitUntil([this] { return m_query->asked().size() == 1; }, patience));
    browsers.reset();
    EXPECT_EQ(m_query->answered(), 1);
    EXPECT_EQ(m_hosts, QList<Host>{});
}

} // namespace
