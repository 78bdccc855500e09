/*
 * Exercises FocusModeController against a shell script the fixture writes as its tool. The script
 * reads its listing, exit statuses and error text from files in a temporary folder and appends
 * every call to a log. Each test sets those files, drives the controller, then waits on the log or
 * on the controller's state. The static helpers execute, parseListing and list are checked
 * directly with one-off scripts. Listings and runs started by the controller are awaited with
 * waitUntil and a long patience. Settings come from a fresh in-memory store for each test.
 */
#include "focus/FocusModeController.h"

#include "settings/AppSettings.h"
#include "support/EventLoop.h"
#include "support/FailingFileSystem.h"
#include "support/FakeExecutable.h"
#include "support/MemoryDefaults.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

using namespace pendril;
using namespace pendril::test;

namespace {

// Child processes start slowly on a loaded machine.
constexpr int patience = 60000;

using Failure = FocusModeController::Failure;
using RunResult = FocusModeController::RunResult;

const QString on = QStringLiteral("Quiet On");
const QString off = QStringLiteral("Quiet Off");

// The tool's outcomes (listing, run status and error text) are files the test writes; every
// call is logged as "command|name", and a run of "Slow On" takes 20 seconds.
class FocusModeControllerTest : public testing::Test {
protected:
    // Seeds every file the script reads, so a call a test doesn't configure lists both names,
    // succeeds and prints nothing.
    FocusModeControllerTest()
    {
        // QString::arg fills only %1 with the temporary folder, leaving printf's %s markers for
        // the shell. The script exits with the number read from list-status or run-status, so
        // those files must always hold a number. A list call has no second argument, so it logs
        // "list|".
        writeScript(path("tool"), QString::fromUtf8(R"sh(d='%1'
printf '%s|%s\n' "$1" "$2" >> "$d/log"
if [ "$1" = list ]; then
    cat "$d/listing"; cat "$d/list-error" >&2; exit "$(cat "$d/list-status")"
fi
if [ "$2" = "Slow On" ]; then sleep 20; fi
cat "$d/run-error" >&2; exit "$(cat "$d/run-status")"
)sh")
                                      .arg(m_dir.path())
                                      .toUtf8());
        setListing({on, off});
        answerRuns(0, "");
        put(path("list-error"), "");
        put(path("list-status"), "0");
        // Starting with an empty log means log() and ranExactly see only this test's calls.
        put(path("log"), "");
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // One name per line, the form parseListing splits on.
    void setListing(const QStringList& names) { put(path("listing"), names.join('\n').toUtf8()); }
    // Every later run exits with this status and writes this text to standard error, until this is
    // called again.
    void answerRuns(int status, const QByteArray& error)
    {
        put(path("run-status"), QByteArray::number(status));
        put(path("run-error"), error);
    }

    // bundled and user/Shortcuts start absent; only the install test creates them.
    FocusModeController::Setup setup() const
    {
        FocusModeController::Setup setup;
        setup.tool = path("tool");
        setup.bundledShortcuts = path("bundled");
        setup.userShortcuts = path("user/Shortcuts");
        // The timeouts are in seconds, so 60000 ms of patience becomes 60.0; quitRunTimeout keeps
        // its default here.
        setup.listTimeout = setup.runTimeout = patience / 1000.0;
        return setup;
    }

    // Do Not Disturb on, with both shortcuts chosen.
    void enable(const QString& onName = on, const QString& offName = off)
    {
        m_settings.setFocusModeEnabled(true);
        m_settings.setFocusOnShortcut(onName);
        m_settings.setFocusOffShortcut(offName);
    }

    // The runs so far; listings are left out.
    QStringList log() const
    {
        // The log's trailing newline leaves an empty last entry, which is removed along with every
        // list call.
        QStringList lines = QString::fromUtf8(contents(path("log"))).split('\n');
        lines.removeAll(QString());
        lines.removeAll(QStringLiteral("list|"));
        return lines;
    }
    // Waits for the runs to be exactly these, then a little longer to see that no other run
    // follows.
    bool ranExactly(const QStringList& runs)
    {
        // Waits until the log matches; a timeout fails without the extra wait.
        if (!waitUntil([this, &runs] { return log() == runs; }, patience)) {
            return false;
        }
        // The extra 200 ms lets a run queued behind the expected ones reach the log, so an
        // unwanted further run makes the result false.
        runEventLoop(200);
        return log() == runs;
    }

    QTemporaryDir m_dir;
    MemoryDefaults m_defaults;
    // m_defaults is declared before m_settings, so it already exists when AppSettings is built
    // over it.
    AppSettings m_settings{m_defaults};
};

TEST_F(FocusModeControllerTest, ExecuteTurnsEachOutcomeIntoOutputOrOneMessage)
{
    struct Case {
        const char* body;
        RunResult expected;
    };
    // Stderr text on success still gives an empty string; stdout comes back as is; failure text is
    // trimmed; blank stderr falls back to a message naming the status; an invalid UTF-8 byte
    // becomes U+FFFD on either stream.
    const Case cases[] = {
        {"printf 'only a warning' >&2; exit 0", QString()},
        {"printf 'names\\n'", QStringLiteral("names\n")},
        {"printf '  oops\\n' >&2; exit 3", Failure{QStringLiteral("oops")}},
        {"printf ' \\n\\t' >&2; exit 2",
         Failure{QStringLiteral("The shortcut didn't finish (status 2).")}},
        {"printf 'a\\377b'", QStringLiteral("a\uFFFDb")},
        {"printf 'bad \\377' >&2; exit 1", Failure{QStringLiteral("bad \uFFFD")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const ProcessRunner runner(writeScript(path("one"), c.body));
        // Empty argument list and a 60-second timeout.
        EXPECT_EQ(FocusModeController::execute(runner, {}, 60), c.expected);
    }

    // 204800 bytes of output must come back whole, as 204800 'x' characters.
    const RunResult large = FocusModeController::execute(
        ProcessRunner(writeScript(path("one"), "head -c 204800 /dev/zero | tr '\\0' x")), {}, 60);
    EXPECT_EQ(large, RunResult(QString(204800, u'x')));

    // A path with no file is a Failure whose message starts with this fixed prefix; the text after
    // it isn't pinned.
    const RunResult missing = FocusModeController::execute(ProcessRunner(path("absent")), {}, 60);
    ASSERT_TRUE(std::holds_alternative<Failure>(missing));
    EXPECT_TRUE(std::get<Failure>(missing).message.startsWith("Couldn't run Shortcuts: "));

    QElapsedTimer clock;
    clock.start();
    const RunResult late =
        FocusModeController::execute(ProcessRunner(writeScript(path("one"), "sleep 30")), {}, 1);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(late, RunResult(Failure{QStringLiteral("Shortcuts took too long to answer.")}));
}

TEST_F(FocusModeControllerTest, ListingSplitsTrimsAndSortsStably)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    struct Case {
        QString output;
        QStringList names;
    };
    // Lines split on \r\n, \r, \v, \f, U+0085, U+2028 and U+2029; each name is trimmed at its ends
    // but keeps inner spaces; blank lines drop out; names sort case-insensitively in English
    // order.
    const Case cases[] = {
        {QStringLiteral("Zeta\r\n\n  alpha \nBeta"), {"alpha", "Beta", "Zeta"}},
        {QStringLiteral("\n \n\t\r\n"), {}},
        {QStringLiteral("d\vc\fb\ra\u0085f\u2028e\u2029g"), {"a", "b", "c", "d", "e", "f", "g"}},
        {QStringLiteral("\tTabbed name\t\nsecond  name"), {"second  name", "Tabbed name"}},
        // Equal under the comparison: the tool's order stays.
        {QStringLiteral("b\nB\na\nA"), {"a", "A", "b", "B"}},
        {QStringLiteral("B\nb"), {"B", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        EXPECT_EQ(FocusModeController::parseListing(c.output, english), c.names);
    }

    put(path("listing"), "Zeta\r\n\n  alpha \nBeta\n");
    // list runs the tool's list command and parses its output; a successful listing carries no
    // error in its second field.
    EXPECT_EQ(FocusModeController::list(ProcessRunner(path("tool")), 60),
              (FocusModeController::Listing{{"alpha", "Beta", "Zeta"}, std::nullopt}));
}

TEST_F(FocusModeControllerTest, SwitchesOnlyOnARealChangeAndOnlyWhenEnabled)
{
    FocusModeController controller(m_settings, setup());
    // Focus mode is still disabled in the settings, so this request runs nothing and the state
    // stays off.
    controller.set(true);
    EXPECT_FALSE(controller.isOn());

    enable();
    controller.set(true);
    // A repeated value is no change; ranExactly below proves each direction ran once.
    controller.set(true);
    EXPECT_TRUE(controller.isOn());
    controller.set(false);
    controller.set(false);
    EXPECT_TRUE(ranExactly({"run|Quiet On", "run|Quiet Off"}));

    // Turned off in the settings while on: the next call turns it off, whatever it asks.
    controller.set(true);
    m_settings.setFocusModeEnabled(false);
    controller.set(true);
    EXPECT_TRUE(ranExactly({"run|Quiet On", "run|Quiet Off", "run|Quiet On", "run|Quiet Off"}));
    EXPECT_FALSE(controller.isOn());
}

TEST_F(FocusModeControllerTest, NamesReachTheToolAsOneArgument)
{
    // The name holds a quote, a semicolon, a comment and a command substitution that would create
    // marker if any shell interpreted it; it must reach the script whole as its second argument.
    const QString hostile = QStringLiteral("x\" ; rm -rf ~ # $(touch %1)").arg(path("marker"));
    enable(hostile, off);
    FocusModeController controller(m_settings, setup());
    controller.set(true);
    EXPECT_TRUE(ranExactly({"run|" + hostile}));
    EXPECT_FALSE(QFile::exists(path("marker")));
}

TEST_F(FocusModeControllerTest, FailuresAreShownAndAFailedOnStillGetsItsOff)
{
    enable();
    FocusModeController controller(m_settings, setup());
    // The first listing is awaited before connecting, so errors counts only the two changes from
    // the runs.
    ASSERT_TRUE(waitUntil([&controller] { return controller.hasListed(); }, patience));
    int errors = 0;
    QObject::connect(&controller, &FocusModeController::lastErrorChanged, [&errors] { ++errors; });

    answerRuns(3, "  oops\n");
    // The failed run still counts as on, so the later set(false) runs the off shortcut.
    controller.set(true);
    ASSERT_TRUE(waitUntil([&controller] { return controller.lastError() == "oops"; }, patience));

    answerRuns(0, "");
    controller.set(false);
    // The successful off clears the error, which is the second counted change.
    ASSERT_TRUE(waitUntil([&controller] { return !controller.lastError(); }, patience));
    EXPECT_EQ(log(), (QStringList{"run|Quiet On", "run|Quiet Off"}));
    EXPECT_EQ(errors, 2);
}

TEST_F(FocusModeControllerTest, AHugeErrorOutputIsKeptAsOneCaption)
{
    enable();
    FocusModeController controller(m_settings, setup());
    ASSERT_TRUE(waitUntil([&controller] { return controller.hasListed(); }, patience));

    // Eight megabytes on one line and more lines after it, as a runaway shortcut writes.
    answerRuns(1, "\n  " + QByteArray(8 * 1024 * 1024, 'e') + "\nsecond line\n");
    controller.set(true);
    ASSERT_TRUE(waitUntil([&controller] { return controller.lastError().has_value(); }, patience));
    // The leading newline and spaces are dropped and the line after is ignored; the first line, 8
    // MiB of 'e', is cut to 300 characters followed by U+2026.
    EXPECT_EQ(controller.lastError(), QString(300, u'e') + QChar(0x2026));
}

TEST_F(FocusModeControllerTest, MissingChoicesAreExplainedWithoutRunningAnything)
{
    m_settings.setFocusModeEnabled(true);
    FocusModeController controller(m_settings, setup());
    ASSERT_TRUE(waitUntil([&controller] { return controller.hasListed(); }, patience));
    // No names are chosen, so nothing runs and lastError explains what to choose.
    controller.set(true);
    EXPECT_FALSE(controller.isOn());
    EXPECT_EQ(controller.lastError(),
              QStringLiteral("Choose the shortcuts that turn Do Not Disturb on and off."));
    EXPECT_TRUE(ranExactly({}));
}

TEST_F(FocusModeControllerTest, AFailedListingEmptiesTheListAndNamesTheMissingShortcut)
{
    enable();
    FocusModeController controller(m_settings, setup());
    ASSERT_TRUE(waitUntil([&controller] { return controller.hasListed(); }, patience));
    // Sorted order, off before on.
    EXPECT_EQ(controller.shortcuts(), (QStringList{off, on}));
    EXPECT_EQ(controller.problem(), std::nullopt);

    int problems = 0;
    QObject::connect(&controller, &FocusModeController::problemChanged,
                     [&problems] { ++problems; });
    put(path("list-status"), "1");
    put(path("list-error"), "no shortcuts here\n");
    controller.refreshShortcuts();
    // A failed listing leaves the list empty and puts the tool's trimmed error text in lastError.
    ASSERT_TRUE(waitUntil([&controller] { return controller.shortcuts().isEmpty(); }, patience));
    EXPECT_EQ(controller.lastError(), QStringLiteral("no shortcuts here"));
    // The problem names the on shortcut; problemChanged fires once for it.
    EXPECT_EQ(controller.problem(),
              QStringLiteral("The shortcut \"Quiet On\" isn't in Shortcuts any more."));
    EXPECT_EQ(problems, 1);

    // A successful listing alone does not clear the error; a complete choice does.
    put(path("list-status"), "0");
    put(path("list-error"), "");
    setListing({on});
    controller.refreshShortcuts();
    ASSERT_TRUE(waitUntil([&controller] { return !controller.shortcuts().isEmpty(); }, patience));
    // The problem now names the off shortcut, which the new listing lacks, and is counted as a
    // second change.
    EXPECT_EQ(controller.problem(),
              QStringLiteral("The shortcut \"Quiet Off\" isn't in Shortcuts any more."));
    EXPECT_EQ(controller.lastError(), QStringLiteral("no shortcuts here"));
    EXPECT_EQ(problems, 2);
}

TEST_F(FocusModeControllerTest, FillsInTheProgramsOwnShortcutsWhenNoneIsChosen)
{
    m_settings.setFocusModeEnabled(true);
    // Only the on shortcut of the bundled pair is listed, so only that choice can be filled; off
    // stays empty and the problem asks for both.
    setListing({"Mine", FocusModeController::bundledOnName});
    FocusModeController controller(m_settings, setup());
    ASSERT_TRUE(waitUntil([&controller] { return controller.hasListed(); }, patience));
    EXPECT_EQ(m_settings.focusOnShortcut(), FocusModeController::bundledOnName);
    EXPECT_EQ(m_settings.focusOffShortcut(), QString());
    EXPECT_EQ(controller.problem(),
              QStringLiteral("Choose the shortcuts that turn Do Not Disturb on and off."));

    // A chosen name stays; the missing one is filled.
    m_settings.setFocusOnShortcut("Mine");
    setListing({"Mine", FocusModeController::bundledOnName, FocusModeController::bundledOffName});
    // The on choice "Mine" is kept and only the empty off choice is filled; with both chosen and
    // listed, the problem and the error both clear.
    controller.refreshShortcuts();
    ASSERT_TRUE(waitUntil([this] { return !m_settings.focusOffShortcut().isEmpty(); }, patience));
    EXPECT_EQ(m_settings.focusOnShortcut(), QStringLiteral("Mine"));
    EXPECT_EQ(m_settings.focusOffShortcut(), FocusModeController::bundledOffName);
    EXPECT_EQ(controller.problem(), std::nullopt);
    EXPECT_EQ(controller.lastError(), std::nullopt);
}

TEST_F(FocusModeControllerTest, TheProgramsOwnShortcutsAreReadyOnlyForAServerTheyCanSwitch)
{
    const QString bundledOn = FocusModeController::bundledOnName;
    const QString bundledOff = FocusModeController::bundledOffName;
    const QString noServer =
        QStringLiteral("No notification server is running, so Pendril's shortcuts have nothing "
                       "to switch.");
    struct Case {
        const char* what;
        std::optional<QString> server;
        QString onName;
        QString offName;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {"Plasma", QStringLiteral("Plasma"), bundledOn, bundledOff, std::nullopt},
        {"GNOME", QStringLiteral("gnome-shell"), bundledOn, bundledOff, std::nullopt},
        {"Xfce", QStringLiteral("Xfce Notify Daemon"), bundledOn, bundledOff, std::nullopt},
        {"dunst", QStringLiteral("dunst"), bundledOn, bundledOff, std::nullopt},
        {"mako", QStringLiteral("mako"), bundledOn, bundledOff, std::nullopt},
        {"no server", std::nullopt, bundledOn, bundledOff, noServer},
        {"an unknown server, its name cut to one line",
         QStringLiteral("Notification Daemon\nsecond line"), bundledOn, bundledOff,
         QStringLiteral("Pendril's shortcuts can't switch the notification server \"Notification "
                        "Daemon…\"; they switch Plasma, GNOME, Xfce, dunst and mako.")},
        {"the user's own shortcuts switch whatever they switch", std::nullopt, on, off,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enable(c.onName, c.offName);
        setListing({on, off, bundledOn, bundledOff});
        // A new counter and controller for each case; every listing here asks for the server
        // exactly once, even when the user's own shortcuts are chosen.
        std::atomic<int> asked = 0;
        FocusModeController::Setup withServer = setup();
        // server is copied into the callback, so it outlives this loop iteration.
        withServer.notificationServer = [&asked, server = c.server] {
            ++asked;
            return server;
        };
        FocusModeController controller(m_settings, withServer);
        ASSERT_TRUE(waitUntil([&controller] { return controller.hasListed(); }, patience));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(controller.problem(), c.problem);
    }

    // Nothing is asked of the bus for someone who doesn't want Do Not Disturb.
    m_settings.setFocusModeEnabled(false);
    std::atomic<int> asked = 0;
    FocusModeController::Setup withServer = setup();
    withServer.notificationServer = [&asked] {
        ++asked;
        return std::optional<QString>();
    };
    // Focus mode is disabled, so neither the first listing nor this refresh asks for the server.
    FocusModeController controller(m_settings, withServer);
    controller.refreshShortcuts();
    ASSERT_TRUE(waitUntil([&controller] { return controller.hasListed(); }, patience));
    EXPECT_EQ(asked, 0);

    // Starting a server and reading again clears the problem.
    m_settings.setFocusModeEnabled(true);
    enable(bundledOn, bundledOff);
    std::optional<QString> running;
    FocusModeController::Setup later = setup();
    later.notificationServer = [&running] { return running; };
    FocusModeController again(m_settings, later);
    ASSERT_TRUE(waitUntil([&again, &noServer] { return again.problem() == noServer; }, patience));
    running = QStringLiteral("dunst");
    again.refreshShortcuts();
    EXPECT_TRUE(waitUntil([&again] { return !again.problem(); }, patience));
}

TEST_F(FocusModeControllerTest, QuitTurnsOffOnlyWhatItTurnedOn)
{
    enable();
    FocusModeController controller(m_settings, setup());
    QElapsedTimer clock;
    clock.start();
    // With nothing turned on, quitting runs nothing and returns within 500 ms.
    controller.turnOffBeforeQuitting();
    EXPECT_LT(clock.elapsed(), 500);
    controller.set(true);
    ASSERT_TRUE(ranExactly({"run|Quiet On"}));
    controller.turnOffBeforeQuitting();
    // log() is read with no wait, so the off has run by the time turnOffBeforeQuitting returns.
    EXPECT_EQ(log(), (QStringList{"run|Quiet On", "run|Quiet Off"}));
    EXPECT_FALSE(controller.isOn());
}

TEST_F(FocusModeControllerTest, QuitDuringALongOnRunStopsItAndRunsOffLast)
{
    enable(QStringLiteral("Slow On"), off);
    setListing({"Slow On", off});
    // The quit run's own deadline is long here, so a slow start on a loaded machine cannot cut
    // it short; the waits at quit are the real ones.
    FocusModeController::Setup slowStart = setup();
    // Only the quit run's deadline is lengthened; the other waits at quit keep their defaults.
    slowStart.quitRunTimeout = patience / 1000.0;
    FocusModeController controller(m_settings, slowStart);
    controller.set(true);
    // The script logs before it sleeps, so this on run is now inside its 20-second sleep.
    ASSERT_TRUE(waitUntil([this] { return log() == QStringList{"run|Slow On"}; }, patience));
    runEventLoop(100);

    QElapsedTimer clock;
    clock.start();
    controller.turnOffBeforeQuitting();
    // Two waits of 3.5 s at most, and the stop of the run in flight between them.
    EXPECT_LT(clock.elapsed(), 8000);
    ASSERT_TRUE(waitUntil(
        [this] {
            return log() == QStringList{"run|Slow On", "run|Quiet Off"};
        },
        patience));
    // Nothing more runs after the off.
    controller.set(true);
    EXPECT_TRUE(ranExactly({"run|Slow On", "run|Quiet Off"}));
}

TEST_F(FocusModeControllerTest, InstallsTheProgramsScriptsWithoutReplacingTheUsers)
{
    FocusModeController controller(m_settings, setup());
    controller.installBundledShortcuts();
    const QString missing =
        QStringLiteral("Pendril's shortcuts are missing from the app. Try reinstalling it.");
    // The bundled folder doesn't exist yet, so both scripts are missing.
    EXPECT_EQ(controller.lastError(), missing);

    QDir().mkpath(path("bundled"));
    put(path("bundled/Pendril Focus On"), "#!/bin/sh\necho on\n");
    // One of the two bundled scripts is copied, but the other is still missing, so the error
    // stays.
    controller.installBundledShortcuts();
    EXPECT_EQ(controller.lastError(), missing);
    EXPECT_EQ(contents(path("user/Shortcuts/Pendril Focus On")), "#!/bin/sh\necho on\n");

    put(path("bundled/Pendril Focus Off"), "#!/bin/sh\necho off\n");
    put(path("user/Shortcuts/Pendril Focus On"), "#!/bin/sh\necho edited\n");
    controller.installBundledShortcuts();
    // An existing user script is left as it is, while the missing one is copied.
    EXPECT_EQ(contents(path("user/Shortcuts/Pendril Focus On")), "#!/bin/sh\necho edited\n");
    EXPECT_EQ(contents(path("user/Shortcuts/Pendril Focus Off")), "#!/bin/sh\necho off\n");
    // The mask keeps only the permission bits: owner read, write and execute, and nothing for
    // anyone else, on both the script and its folder.
    EXPECT_EQ(modeOf(path("user/Shortcuts/Pendril Focus Off")) & 0777, 0700u);
    EXPECT_EQ(modeOf(path("user/Shortcuts")) & 0777, 0700u);
    // Once both are in place the list is read again, and the two fill the empty choices.
    setListing({FocusModeController::bundledOnName, FocusModeController::bundledOffName});
    // Both scripts are already installed, so this call reads the list again, and the listed pair
    // fills the empty choices.
    controller.installBundledShortcuts();
    ASSERT_TRUE(waitUntil(
        [this] { return m_settings.focusOffShortcut() == FocusModeController::bundledOffName; },
        patience));
    EXPECT_EQ(m_settings.focusOnShortcut(), FocusModeController::bundledOnName);

    FailingFileSystem failing;
    failing.failCopy = true;
    FocusModeController::Setup broken = setup();
    broken.fileSystem = &failing;
    // A fresh user folder holds neither script, so a copy is attempted and the failing copy is
    // reported.
    broken.userShortcuts = path("elsewhere");
    FocusModeController brokenController(m_settings, broken);
    brokenController.installBundledShortcuts();
    ASSERT_TRUE(brokenController.lastError().has_value());
    EXPECT_TRUE(brokenController.lastError()->startsWith("Couldn't copy Pendril's shortcuts: "));
}

} // namespace
