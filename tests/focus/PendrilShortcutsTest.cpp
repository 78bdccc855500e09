#include "focus/FocusModeController.h"
#include "platform/ProcessRunner.h"
#include "platform/linux/ShortcutsFolder.h"
#include "settings/AppSettings.h"
#include "support/EventLoop.h"
#include "support/FakeExecutable.h"
#include "support/MemoryDefaults.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace pendril;
using namespace pendril::test;

namespace {

// Child processes start slowly on a loaded machine.
constexpr int patience = 60000;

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
    FocusModeController controller(settings, setup);
    ASSERT_TRUE(waitUntil([&controller] { return controller.hasListed(); }, patience));
    EXPECT_EQ(controller.problem(), std::nullopt);

    controller.set(true);
    ASSERT_TRUE(waitUntil([&controller] { return controller.lastError().has_value(); }, patience));
    EXPECT_EQ(controller.lastError(), QStringLiteral("nothing to switch"));
}

} // namespace
