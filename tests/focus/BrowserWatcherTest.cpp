#include "focus/BrowserWatcher.h"

#include "support/EventLoop.h"
#include "support/FakeExecutable.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace pendril;
using namespace pendril::test;

namespace {

// Child processes start slowly on a loaded machine.
constexpr int patience = 60000;

using AskError = BrowserWatcher::AskError;
using AskResult = BrowserWatcher::AskResult;
using Host = std::optional<QString>;

const QString expression = QStringLiteral("URL of active tab of front window");

// A script runner that answers with the contents of files the test writes: "page" on standard
// output, "error" on standard error, "status" as its exit status; it logs each query's browser
// and waits "delay" seconds first, then adds a line to "answered".
class BrowserWatcherTest : public testing::Test {
protected:
    BrowserWatcherTest()
    {
        writeScript(path("runner"), QString::fromUtf8(R"sh(d='%1'
[ "$1" = -e ] || exit 9
printf '%s\n' "$2" | sed -n 's/^if application id "\(.*\)" is running then$/\1/p' >> "$d/log"
sleep "$(cat "$d/delay")"
echo >> "$d/answered"
cat "$d/page"; cat "$d/error" >&2; exit "$(cat "$d/status")"
)sh")
                                        .arg(m_dir.path())
                                        .toUtf8());
        answer("https://www.news.example/today\n");
        put(path("delay"), "0");
        put(path("log"), "");
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    void answer(const QByteArray& page, int status = 0, const QByteArray& error = "")
    {
        put(path("page"), page);
        put(path("status"), QByteArray::number(status));
        put(path("error"), error);
    }
    QStringList queries() const
    {
        QStringList lines = QString::fromUtf8(contents(path("log"))).split('\n');
        lines.removeAll(QString());
        return lines;
    }

    BrowserWatcher::Setup setup(double pollInterval = 0.2) const
    {
        BrowserWatcher::Setup setup;
        setup.scriptRunner = path("runner");
        setup.supported = {{"org.example.Browser", expression}, {"org.example.Other", expression}};
        setup.pollInterval = pollInterval;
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

    QTemporaryDir m_dir;
    QList<Host> m_hosts;
};

TEST_F(BrowserWatcherTest, ScriptAsksTheBrowserOnlyWhenItRuns)
{
    EXPECT_EQ(BrowserWatcher::script("com.example.Web", "URL of current tab of front window"),
              QStringLiteral("if application id \"com.example.Web\" is running then\n"
                             "    with timeout of 2 seconds\n"
                             "        tell application id \"com.example.Web\" to return URL of "
                             "current tab of front window\n"
                             "    end timeout\n"
                             "end if\n"
                             "return \"\""));
}

TEST_F(BrowserWatcherTest, AskReadsTheHostOrTellsARefusalFromOtherFailures)
{
    struct Case {
        QByteArray page;
        int status;
        QByteArray error;
        AskResult expected;
    };
    const Case cases[] = {
        {"  https://www.News.example./a?b\n", 0, "", Host("news.example")},
        {"", 0, "", Host()},
        {"file:///etc/passwd", 0, "", Host()},
        {"https://\xff.example/", 0, "", Host()},
        {"", 1, "execution error: Not authorized to send Apple events (-1743)",
         AskError::notAllowed},
        {"", 1, "execution error: (-600)", AskError::other},
    };
    const ProcessRunner runner(path("runner"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page.toStdString() + c.error.toStdString());
        answer(c.page, c.status, c.error);
        EXPECT_EQ(BrowserWatcher::ask(runner, "org.example.Browser", expression, patience / 1000.0),
                  c.expected);
    }
    EXPECT_EQ(
        BrowserWatcher::ask(ProcessRunner(path("absent")), "a", expression, patience / 1000.0),
        AskResult(AskError::other));

    put(path("delay"), "30");
    EXPECT_EQ(BrowserWatcher::ask(runner, "org.example.Browser", expression, 0.5),
              AskResult(AskError::other));
}

TEST_F(BrowserWatcherTest, ReportsEachNewHostOnce)
{
    const auto browsers = watcher(setup());
    browsers->watch(QStringLiteral("org.example.Browser"));
    ASSERT_TRUE(waitUntil([this] { return queries().size() >= 3; }, patience));
    EXPECT_EQ(m_hosts, QList<Host>{Host("news.example")});

    // Watching it again changes nothing: no new query at once, the host stays known.
    const qsizetype asked = queries().size();
    browsers->watch(QStringLiteral("org.example.Browser"));
    EXPECT_LE(queries().size(), asked + 1);

    answer("about:blank");
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 2; }, patience));
    const qsizetype later = queries().size();
    ASSERT_TRUE(waitUntil([this, later] { return queries().size() >= later + 2; }, patience));
    EXPECT_EQ(m_hosts, (QList<Host>{Host("news.example"), Host()}));
}

TEST_F(BrowserWatcherTest, OutsideTheTableNothingIsAsked)
{
    const auto browsers = watcher(setup());
    browsers->watch(QStringLiteral("org.example.Editor"));
    browsers->watch(std::nullopt);
    runEventLoop(500);
    EXPECT_EQ(queries(), QStringList{});

    const auto linux = watcher(BrowserWatcher::Setup::system());
    EXPECT_TRUE(linux->supported().isEmpty());
    linux->watch(QStringLiteral("org.example.Browser"));
    runEventLoop(100);
    EXPECT_EQ(queries(), QStringList{});
    EXPECT_EQ(m_hosts, QList<Host>{});
}

TEST_F(BrowserWatcherTest, ARefusalDropsTheHostUntilTheBrowserAnswersAgain)
{
    const auto browsers = watcher(setup());
    int changes = 0;
    QObject::connect(browsers.get(), &BrowserWatcher::deniedBrowsersChanged,
                     [&changes] { ++changes; });
    browsers->watch(QStringLiteral("org.example.Browser"));
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 1; }, patience));

    answer("", 1, "Not authorized to send Apple events to it. (-1743)");
    ASSERT_TRUE(waitUntil([&browsers] { return !browsers->deniedBrowsers().isEmpty(); }, patience));
    EXPECT_EQ(browsers->deniedBrowsers(), QSet<QString>{"org.example.Browser"});
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 2; }, patience));
    EXPECT_EQ(m_hosts.last(), Host());

    // Other failures change nothing.
    answer("", 1, "something else");
    const qsizetype asked = queries().size();
    ASSERT_TRUE(waitUntil([this, asked] { return queries().size() >= asked + 2; }, patience));
    EXPECT_EQ(browsers->deniedBrowsers().size(), 1);
    EXPECT_EQ(m_hosts.size(), 2);

    answer("https://docs.example/");
    ASSERT_TRUE(waitUntil([&browsers] { return browsers->deniedBrowsers().isEmpty(); }, patience));
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 3; }, patience));
    EXPECT_EQ(m_hosts.last(), Host("docs.example"));
    EXPECT_EQ(changes, 2);
}

TEST_F(BrowserWatcherTest, AnAnswerForTheBrowserWatchedBeforeIsDropped)
{
    put(path("delay"), "0.5");
    const auto browsers = watcher(setup(60));
    browsers->watch(QStringLiteral("org.example.Browser"));
    ASSERT_TRUE(waitUntil([this] { return queries().size() == 1; }, patience));
    // The switch finds the first query still running, so the new browser waits for the next
    // fire: with a long interval, nothing more is asked.
    browsers->watch(QStringLiteral("org.example.Other"));
    // The stale answer must have come back before the next step, however loaded the machine.
    ASSERT_TRUE(waitUntil([this] { return QFile::exists(path("answered")); }, patience));
    runEventLoop(1500);
    EXPECT_EQ(queries(), QStringList{"org.example.Browser"});
    EXPECT_EQ(m_hosts, QList<Host>{});

    // The in-flight mark was cleared by the stale answer: a new watch asks at once.
    put(path("delay"), "0");
    browsers->watch(std::nullopt);
    browsers->watch(QStringLiteral("org.example.Other"));
    ASSERT_TRUE(waitUntil([this] { return m_hosts.size() == 1; }, patience));
    EXPECT_EQ(queries(), (QStringList{"org.example.Browser", "org.example.Other"}));
}

} // namespace
