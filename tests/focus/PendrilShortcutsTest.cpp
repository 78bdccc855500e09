#include "focus/FocusModeController.h"
#include "platform/ProcessRunner.h"
#include "platform/linux/files/ShortcutsFolder.h"
#include "settings/AppSettings.h"
#include "support/EventLoop.h"
#include "support/FakeExecutable.h"
#include "support/MemoryDefaults.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>

#include <atomic>
#include <csignal>
#include <thread>

using namespace pendril;
using namespace pendril::test;

namespace {

// Child processes start slowly on a loaded machine.
constexpr int patience = 60000;

// Whether the process lives: its /proc entry is there and it is no zombie (a zombie has ended).
bool alive(qint64 pid)
{
    const QByteArray stat = contents(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return stat != "<missing>" && close >= 0 && stat.mid(close + 2, 1) != "Z";
}

// The process id a script wrote to the file, 0 while there is none.
qint64 pidIn(const QString& path)
{
    return QFile::exists(path) ? contents(path).trimmed().toLongLong() : 0;
}

// Ends a process a failed test left behind.
void endLeftover(qint64 pid)
{
    if (pid > 0 && alive(pid)) {
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}

// The shortcuts tool itself, over the Shortcuts folder in the test's own config folder.
class PendrilShortcutsTest : public testing::Test {
protected:
    PendrilShortcutsTest()
    {
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        writeScript(m_folder + "/Zeta Quiet", "printf 'quiet now'; printf 'note' >&2; exit 0");
        writeScript(m_folder + "/Alpha",
                    QStringLiteral("touch '%1/alpha-ran'\nexit 0").arg(m_folder + "/..").toUtf8());
        writeScript(m_folder + "/Broken", "echo '  nothing to switch  ' >&2; exit 4");
        writeScript(m_folder + "/.hidden", "exit 0");
        put(m_folder + "/notes.txt", "not a shortcut");
        QDir().mkpath(m_folder + "/folder");
    }
    ~PendrilShortcutsTest() override { QDir(m_folder).removeRecursively(); }

    ProcessResult tool(const QStringList& arguments) const
    {
        return ProcessRunner(QStringLiteral(PENDRIL_SHORTCUTS_TOOL)).run(arguments, 60);
    }

    const QString m_folder = ShortcutsFolder::path();
};

TEST_F(PendrilShortcutsTest, ListsTheExecutableFilesOneALine)
{
    const ProcessResult result = tool({"list"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "Alpha\nBroken\nZeta Quiet\n");
    EXPECT_EQ(FocusModeController::parseListing(QString::fromUtf8(result.standardOutput)),
              (QStringList{"Alpha", "Broken", "Zeta Quiet"}));
}

TEST_F(PendrilShortcutsTest, RunsAShortcutPassingItsOutputAndStatusThrough)
{
    const ProcessResult quiet = tool({"run", "Zeta Quiet"});
    EXPECT_EQ(quiet.exitStatus, 0);
    EXPECT_EQ(quiet.standardOutput, "quiet now");
    EXPECT_EQ(quiet.standardError, "note");

    const ProcessResult broken = tool({"run", "Broken"});
    EXPECT_EQ(broken.exitStatus, 4);
    EXPECT_EQ(broken.standardError, "  nothing to switch  \n");
}

TEST_F(PendrilShortcutsTest, RefusesAnythingButAListedName)
{
    const QStringList names = ShortcutsFolder::names(m_folder);
    EXPECT_EQ(names, (QStringList{"Alpha", "Broken", "Zeta Quiet"}));
    const QStringList refused{"../Shortcuts/Alpha",
                              "Alpha/",
                              "/bin/sh",
                              "-h",
                              "--help",
                              ".hidden",
                              "notes.txt",
                              "folder",
                              "alpha",
                              "Missing",
                              "",
                              "Alpha ; touch x",
                              QStringLiteral("Alpha") + QChar(0)};
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(ShortcutsFolder::refusal(name, names).has_value());
    }
    EXPECT_EQ(ShortcutsFolder::refusal("Zeta Quiet", names), std::nullopt);

    // End to end: a refused name runs nothing and says why.
    for (const QString& name : {QStringLiteral("../Shortcuts/Alpha"), QStringLiteral("-h")}) {
        SCOPED_TRACE(name.toStdString());
        const ProcessResult result = tool({"run", name});
        EXPECT_NE(result.exitStatus, 0);
        EXPECT_TRUE(result.standardError.startsWith("pendril-shortcuts: "));
    }
    EXPECT_FALSE(QFile::exists(m_folder + "/../alpha-ran"));
    EXPECT_NE(tool({"remove", "Alpha"}).exitStatus, 0);

    EXPECT_EQ(tool({"run", "Alpha"}).exitStatus, 0);
    EXPECT_TRUE(QFile::exists(m_folder + "/../alpha-ran"));
    QFile::remove(m_folder + "/../alpha-ran");
}

TEST_F(PendrilShortcutsTest, AFailingShortcutsMessageReachesTheController)
{
    MemoryDefaults defaults;
    AppSettings settings(defaults);
    settings.setFocusModeEnabled(true);
    settings.setFocusOnShortcut("Broken");
    settings.setFocusOffShortcut("Zeta Quiet");
    FocusModeController::Setup setup;
    setup.tool = QStringLiteral(PENDRIL_SHORTCUTS_TOOL);
    setup.listTimeout = setup.runTimeout = patience / 1000.0;
    FocusModeController controller(settings, setup);
    ASSERT_TRUE(waitUntil([&controller] { return controller.hasListed(); }, patience));
    EXPECT_EQ(controller.problem(), std::nullopt);

    controller.set(true);
    ASSERT_TRUE(waitUntil([&controller] { return controller.lastError().has_value(); }, patience));
    EXPECT_EQ(controller.lastError(), QStringLiteral("nothing to switch"));
}

TEST_F(PendrilShortcutsTest, ListsOnlyNamesThatRunAcceptsAsPrinted)
{
    const struct {
        QString name;
        bool listed;
    } files[] = {
        {QStringLiteral("-dash"), false},
        {QStringLiteral(" spaced"), false},
        {QStringLiteral("trail "), false},
        {QString::fromUtf16(u"nbsp\u00A0"), false},
        {QStringLiteral("Fake\rPendril Focus On"), false},
        {QStringLiteral("Evil\nok"), false},
        {QStringLiteral("tab\tinside"), false},
        {QString::fromUtf16(u"next\u0085line"), false},
        {QString::fromUtf16(u"del\u007F"), false},
        {QString::fromUtf16(u"para\u2029graph"), false},
        {QStringLiteral("mid-dash and spaces"), true},
        {QString::fromUtf16(u"Caf\u00E9 \U0001F319"), true},
    };
    QStringList expected{"Alpha", "Broken", "Zeta Quiet"};
    for (const auto& file : files) {
        writeScript(m_folder + u'/' + file.name, "exit 0");
        if (file.listed) {
            expected << file.name;
        }
    }

    const ProcessResult listing = tool({"list"});
    ASSERT_EQ(listing.exitStatus, 0);
    const QStringList printed =
        QString::fromUtf8(listing.standardOutput).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(QSet<QString>(printed.begin(), printed.end()),
              QSet<QString>(expected.begin(), expected.end()));
    // Each name as printed is what the controller reads and what run takes.
    const QStringList parsed =
        FocusModeController::parseListing(QString::fromUtf8(listing.standardOutput));
    EXPECT_EQ(QSet<QString>(parsed.begin(), parsed.end()),
              QSet<QString>(expected.begin(), expected.end()));
    const auto refused = [this](const QString& name) {
        const ProcessResult result = tool({"run", name});
        return result.exitStatus != 0 && result.standardError.startsWith("pendril-shortcuts: ");
    };
    for (const QString& name : printed) {
        EXPECT_FALSE(refused(name)) << name.toStdString();
    }
    // The files left out run under no name at all, the pieces of a split name included.
    for (const char* name : {"Fake", "Pendril Focus On", "ok", "spaced", "trail"}) {
        EXPECT_TRUE(refused(QString::fromUtf8(name))) << name;
    }
}

TEST_F(PendrilShortcutsTest, NothingAShortcutStartsOutlivesItsRun)
{
    const QString detached = m_folder + "/../detached.pid";
    const QString inGroup = m_folder + "/../in-group.pid";
    QFile::remove(detached);
    QFile::remove(inGroup);
    // One child leaves the process group and the session, one stays in them; the shortcut
    // itself ends at once.
    writeScript(
        m_folder + "/Leaves Things",
        QStringLiteral("setsid sh -c 'echo $$ > \"%1\"; exec sleep 1003' > /dev/null 2>&1 &\n"
                       "sh -c 'echo $$ > \"%2\"; exec sleep 1004' > /dev/null 2>&1 &\n"
                       "while [ ! -s \"%1\" ] || [ ! -s \"%2\" ]; do sleep 0.01; done\n"
                       "exit 0")
            .arg(detached, inGroup)
            .toUtf8());

    const ProcessResult result = tool({"run", "Leaves Things"});
    const qint64 detachedPid = pidIn(detached);
    const qint64 inGroupPid = pidIn(inGroup);
    ASSERT_GT(detachedPid, 0);
    ASSERT_GT(inGroupPid, 0);
    EXPECT_EQ(result.outcome, ProcessResult::Outcome::exited);
    EXPECT_EQ(result.exitStatus, 0);
    // Already gone when the run returns.
    EXPECT_FALSE(alive(detachedPid));
    EXPECT_FALSE(alive(inGroupPid));
    endLeftover(detachedPid);
    endLeftover(inGroupPid);
}

TEST_F(PendrilShortcutsTest, AStoppedRunLeavesNothingBehind)
{
    const QString detached = m_folder + "/../stopped.pid";
    QFile::remove(detached);
    writeScript(
        m_folder + "/Never Ends",
        QStringLiteral("setsid sh -c 'echo $$ > \"%1\"; exec sleep 1005' > /dev/null 2>&1 &\n"
                       "exec sleep 1006")
            .arg(detached)
            .toUtf8());

    // Stopped as at the deadline, once the detached child is there. The tool is given the time
    // a loaded machine needs to end what the shortcut started before it is killed itself, which
    // would hand the detached child to the system instead.
    std::atomic<bool> cancel{false};
    ProcessResult result;
    std::thread run([&] {
        result = ProcessRunner(QStringLiteral(PENDRIL_SHORTCUTS_TOOL),
                               {ProcessRunner::Timing{}.pollInterval, patience / 1000.0})
                     .run({"run", "Never Ends"}, patience / 1000.0, &cancel);
    });
    const bool started = waitUntil([&] { return pidIn(detached) > 0; }, patience);
    cancel = true;
    run.join();
    ASSERT_TRUE(started);
    const qint64 pid = pidIn(detached);
    EXPECT_EQ(result.outcome, ProcessResult::Outcome::timedOut);
    // The tool ends it before it leaves itself; on a loaded machine the last step may lag.
    EXPECT_TRUE(waitUntil([&] { return !alive(pid); }, patience));
    endLeftover(pid);
}

} // namespace
