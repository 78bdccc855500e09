/*
 * Tests ProcessRunner, which runs an executable with an argument list and a deadline in seconds
 * and returns a ProcessResult with an outcome, an exit status, both output streams and a launch
 * error. Each test writes a shell script into a temporary directory owned by the fixture, runs it
 * and checks the result. The deadline tests also read pid files the script wrote and look in /proc
 * to confirm that both the child and its grandchild are gone. Cancellation comes from a second
 * thread through an atomic flag passed to run.
 */
#include "platform/ProcessRunner.h"

#include "support/EventLoop.h"
#include "support/FakeExecutable.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <thread>

using namespace pendril;
using namespace pendril::test;

namespace {

using Outcome = ProcessResult::Outcome;

// m_dir lasts for one test. script() always writes to the same "tool" path, so each call replaces
// the previous script.
class ProcessRunnerTest : public testing::Test {
protected:
    QString script(const QByteArray& body)
    {
        return writeScript(m_dir.filePath(QStringLiteral("tool")), body);
    }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

// Whether the process still runs (a zombie waiting for its reaper counts as gone).
bool running(const QByteArray& pidText)
{
    // An unreadable stat file means no such process. The "<missing>" marker is what this check
    // takes contents() to return for an absent file.
    const QByteArray stat = contents(QStringLiteral("/proc/%1/stat").arg(pidText.trimmed()));
    if (stat == "<missing>") {
        return false;
    }
    // The second field of stat is the command name in parentheses, and that name may itself hold
    // ')' or spaces. So the state letter is read two characters after the last ')'. For example,
    // in "1234 (sleep) S 1", the last ')' is at index 11 and the state 'S' is at index 13.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && stat.size() > close + 2 && stat[close + 2] != 'Z';
}

TEST_F(ProcessRunnerTest, ReportsStatusAndBothStreams)
{
    struct Case {
        const char* body;
        int status;
        QByteArray out;
        QByteArray err;
    };
    // Stdout and stderr are kept apart and returned byte for byte, including leading spaces and
    // the non-UTF-8 bytes 0xFF 0xFE. A self-inflicted SIGKILL is still reported as exited, with
    // status 128 + 9 = 137.
    const Case cases[] = {
        {"printf 'careful' >&2; exit 0", 0, "", "careful"},
        {"printf '  oops\\n' >&2; exit 3", 3, "", "  oops\n"},
        {"printf 'a\\n'; printf 'b' >&2; exit 2", 2, "a\n", "b"},
        {"printf '\\377\\376ok'", 0, "\xff\xfeok", ""},
        {"kill -9 $$", 128 + SIGKILL, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ProcessResult result = ProcessRunner(script(c.body)).run({}, 10);
        EXPECT_EQ(result.outcome, Outcome::exited);
        EXPECT_EQ(result.exitStatus, c.status);
        EXPECT_EQ(result.standardOutput, c.out);
        EXPECT_EQ(result.standardError, c.err);
    }
}

TEST_F(ProcessRunnerTest, PassesArgumentsAsTheyAreWithoutAShell)
{
    // Shell metacharacters, a command substitution that would create the marker file, an
    // option-like "-e", an empty string and non-ASCII text. Each must arrive at the script as
    // exactly one argument.
    const QStringList arguments{QStringLiteral("run"),
                                QStringLiteral("x\" ; rm -rf ~ #"),
                                QStringLiteral("$(touch %1)").arg(file("marker")),
                                QStringLiteral("-e"),
                                QString(),
                                QStringLiteral("Zoë ☕")};
    const ProcessResult result =
        ProcessRunner(script("for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done"))
            .run(arguments, 10);

    QByteArray expected;
    for (const QString& argument : arguments) {
        expected += "[" + argument.toUtf8() + "]\n";
    }
    EXPECT_EQ(result.standardOutput, expected);
    // The marker's absence shows that nothing expanded $( ) on the way to the script.
    EXPECT_FALSE(QFile::exists(file("marker")));
}

TEST_F(ProcessRunnerTest, DrainsLargeOutputOfBothStreamsWhileTheChildRuns)
{
    // 200 KB on each stream: far more than a pipe holds, so an undrained pipe would stall the
    // child until the deadline.
    const ProcessResult result =
        ProcessRunner(script("head -c 204800 /dev/zero | tr '\\0' a\n"
                             "head -c 204800 /dev/zero | tr '\\0' b >&2\n"))
            .run({}, 10);
    // 204800 bytes on each stream must arrive whole, and the run must end as exited rather than
    // timed out.
    EXPECT_EQ(result.outcome, Outcome::exited);
    EXPECT_EQ(result.standardOutput, QByteArray(204800, 'a'));
    EXPECT_EQ(result.standardError, QByteArray(204800, 'b'));
}

TEST_F(ProcessRunnerTest, ReportsWhyALaunchFailed)
{
    const ProcessResult missing = ProcessRunner(file("absent")).run({}, 5);
    EXPECT_EQ(missing.outcome, Outcome::launchFailed);
    // launchError carries the system's text for the failed exec.
    EXPECT_EQ(missing.launchError, QStringLiteral("No such file or directory"));

    // An argument with an embedded NUL cannot be passed to a program, so the launch fails before
    // anything runs.
    const ProcessResult nul =
        ProcessRunner(script("exit 0")).run({QStringLiteral("a") + QChar(0) + "b"}, 5);
    EXPECT_EQ(nul.outcome, Outcome::launchFailed);
}

TEST_F(ProcessRunnerTest, StopsAChildPastItsDeadlineAndEverythingItStarted)
{
    struct Case {
        const char* name;
        QByteArray body;
    };
    // Both scripts write their own pid and a background sleep's pid into the directory, where %1
    // becomes the directory path. The second case traps TERM and keeps waiting through
    // interruptions, so only a stronger signal stops it.
    const Case cases[] = {
        {"sleeps", "echo $$ > '%1/child'; sleep 30 & echo $! > '%1/grandchild'; wait"},
        {"ignores SIGTERM", "trap '' TERM; echo $$ > '%1/child'; sleep 30 & "
                            "echo $! > '%1/grandchild'; while :; do wait; done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file("child"));
        QFile::remove(file("grandchild"));
        const QString tool = script(QString::fromUtf8(c.body).arg(m_dir.path()).toUtf8());

        QElapsedTimer clock;
        clock.start();
        const ProcessResult result = ProcessRunner(tool).run({}, 1.0);
        // With a 1 second deadline, the whole run must end within 2 seconds, even for a child that
        // ignores SIGTERM.
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(result.outcome, Outcome::timedOut);
        // The child is reaped before run() returns; a killed grandchild may take a moment to die.
        EXPECT_FALSE(running(contents(file("child"))));
        const QByteArray grandchild = contents(file("grandchild"));
        EXPECT_TRUE(waitUntil([&grandchild] { return !running(grandchild); }));
    }
}

TEST_F(ProcessRunnerTest, StopsAtOnceWhenCancelled)
{
    std::atomic<bool> cancel = false;
    // The flag is set after 200 ms, well before the 60 second deadline. A cancelled run is also
    // reported as timedOut.
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    QElapsedTimer clock;
    clock.start();
    const ProcessResult result = ProcessRunner(script("sleep 30")).run({}, 60, &cancel);
    canceller.join();
    EXPECT_EQ(result.outcome, Outcome::timedOut);
    EXPECT_LT(clock.elapsed(), 10000);
}

} // namespace
