// The benchmarks' helper that writes ten years of history into a data folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Code starts at -1 until a run fills it from the process.
struct Outcome {
    int code = -1;
    QByteArray out;
    QByteArray error;
};

// Waits up to 300000 ms, five minutes. The working directory is the given folder, so a relative
// data folder like "data" would land inside it.
Outcome run(const QStringList& arguments, const QString& folder)
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.start(QStringLiteral(PENDRIL_WRITE_TEN_YEARS), arguments);
    EXPECT_TRUE(tool.waitForFinished(300000));
    return {tool.exitCode(), tool.readAllStandardOutput(), tool.readAllStandardError()};
}

// Output and error are checked only by prefix. Where a usage line follows the message, just its
// opening word is matched.
TEST(WriteTenYears, AnOptionItDoesNotKnowIsRefusedWithTheUsageAndWritesNothing)
{
    const struct {
        QStringList arguments;
        int code;
        // Where the usage goes; the first line on standard error when refused.
        const char* out;
        const char* error;
    } cases[] = {
        {{"--help"}, 0, "usage: pendril-write-ten-years [--] DATA_FOLDER\n", ""},
        {{"-h"}, 0, "usage: ", ""},
        {{"--bogus", "data"}, 2, "", "pendril-write-ten-years: unknown option --bogus\nusage: "},
        {{"data", "-x"}, 2, "", "pendril-write-ten-years: unknown option -x\nusage: "},
        {{}, 2, "", "pendril-write-ten-years: a data folder is needed\nusage: "},
        {{"data", "more"}, 2, "", "pendril-write-ten-years: one data folder only, not also more\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const Outcome result = run(c.arguments, folder.path());
        EXPECT_EQ(result.code, c.code);
        EXPECT_TRUE(result.out.startsWith(c.out)) << result.out.toStdString();
        EXPECT_TRUE(result.error.startsWith(c.error)) << result.error.toStdString();
        // Hidden entries are counted too, so a refused run or --help must create nothing at all in
        // the folder, not even the data folder.
        EXPECT_TRUE(
            QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

TEST(WriteTenYears, AFolderNamedLikeAnOptionFollowsTheEndOfOptions)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // After "--", "--help" is read as a folder name, not an option, so the run writes a non-empty
    // sessions.json inside a folder named --help.
    const Outcome result = run({QStringLiteral("--"), QStringLiteral("--help")}, folder.path());
    EXPECT_EQ(result.code, 0) << result.error.toStdString();
    EXPECT_GT(QFileInfo(folder.filePath(QStringLiteral("--help/sessions.json"))).size(), 0);
}

} // namespace
