/*
 * Tests for LegacyMigration, which moves an old data folder to a new place, copies listed settings
 * from old defaults into current ones, and runs the whole migration once behind a done marker.
 * Folders gives each test a temporary root whose old folder holds tasks.json with "[1]", so every
 * test can check that the contents arrived or stayed. Log::Capture collects the log lines written
 * while it lives, so the tests can expect silence on success and on a refusal, and exact messages
 * on a failed move. The last two tests feed migrateOnce and moveDataUnlessDone a Source: the old
 * folder and a function that opens the old settings.
 */
#include "core/storage/LegacyMigration.h"

#include "core/base/Log.h"
#include "support/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace pendril;

namespace {

// A temporary root holding the old folder "share/Vask" with one file in it.
struct Folders {
    Folders()
    {
        EXPECT_TRUE(root.isValid());
        EXPECT_TRUE(QDir().mkpath(old));
        write(old + QStringLiteral("/tasks.json"), "[1]");
    }

    QString path(const char* relative) const { return root.filePath(QString::fromUtf8(relative)); }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Comparing the written count with the size catches a short write, which would otherwise
        // show up later as a confusing content mismatch.
        EXPECT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that can't be opened reads as an empty array, so a check against "[1]" fails
        // cleanly instead of stopping the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root;
    // This depends on root being declared above old: members are built in declaration order, so
    // path() must not run before root exists.
    const QString old = path("share/Vask");
};

} // namespace

TEST(LegacyMigration, MovesTheFolderCreatingMissingParents)
{
    const Folders folders;
    const QString target = folders.path("data/new/Pendril");
    const Log::Capture log;
    // Neither "data" nor "data/new" exists yet, so a true result shows that the missing parents
    // were created before the move.
    EXPECT_TRUE(LegacyMigration::moveDataDirectory(folders.old, target));
    EXPECT_FALSE(QFileInfo::exists(folders.old));
    EXPECT_EQ(Folders::read(target + QStringLiteral("/tasks.json")), "[1]");
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(LegacyMigration, DoesNothingWithoutAnOldFolderOrWithSomethingInTheWay)
{
    const Folders folders;
    const Log::Capture log;

    // No old folder: the new place is not even prepared.
    EXPECT_FALSE(LegacyMigration::moveDataDirectory(folders.path("share/Missing"),
                                                    folders.path("data/Pendril")));
    // No "data" folder appears, so a missing source is detected before any parent folder is made.
    EXPECT_FALSE(QFileInfo::exists(folders.path("data")));

    // An existing folder is neither replaced nor merged into, even an empty one.
    const QString existing = folders.path("share/Pendril");
    ASSERT_TRUE(QDir().mkpath(existing));
    Folders::write(existing + QStringLiteral("/sessions.json"), "[2]");
    EXPECT_FALSE(LegacyMigration::moveDataDirectory(folders.old, existing));
    const QString empty = folders.path("share/Empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    // Even an empty folder counts as taken: the move doesn't merge into or replace any existing
    // target.
    EXPECT_FALSE(LegacyMigration::moveDataDirectory(folders.old, empty));

    // A file or a dangling link is in the way as well.
    const QString file = folders.path("share/File");
    Folders::write(file, "x");
    EXPECT_FALSE(LegacyMigration::moveDataDirectory(folders.old, file));
    const QString link = folders.path("share/Link");
    // The link points at a path that isn't there, so a check that follows links would see nothing;
    // the expected refusal shows that the link itself counts as being in the way.
    ASSERT_TRUE(QFile::link(folders.path("share/nowhere"), link));
    EXPECT_FALSE(LegacyMigration::moveDataDirectory(folders.old, link));

    EXPECT_EQ(Folders::read(folders.old + QStringLiteral("/tasks.json")), "[1]");
    EXPECT_EQ(QDir(existing).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("sessions.json")});
    EXPECT_TRUE(QDir(empty).isEmpty());
    EXPECT_EQ(Folders::read(file), "x");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(LegacyMigration, LogsAFailedMoveWithFullPathsAndLeavesTheOldFolder)
{
    const Folders folders;
    const Log::Capture log;

    // The new place's parent cannot be made: a file stands where a folder should be.
    Folders::write(folders.path("data"), "x");
    const QString blocked = folders.path("data/Pendril");
    // Because "data" is a regular file, the parent can't be created, and the failure is reported
    // as ENOTDIR with the full paths.
    EXPECT_FALSE(LegacyMigration::moveDataDirectory(folders.old, blocked));

    // The move itself fails: a folder cannot move into itself.
    const QString inside = folders.old + QStringLiteral("/Pendril");
    // The parent (the old folder) exists, so it is the rename into its own subfolder that fails,
    // with EINVAL.
    EXPECT_FALSE(LegacyMigration::moveDataDirectory(folders.old, inside));

    EXPECT_EQ(log.lines(),
              (QStringList{
                  QStringLiteral("Pendril: couldn't move ") + folders.old + QStringLiteral(" to ") +
                      blocked + QStringLiteral(": Not a directory (ENOTDIR, errno 20)"),
                  QStringLiteral("Pendril: couldn't move ") + folders.old + QStringLiteral(" to ") +
                      inside + QStringLiteral(": Invalid argument (EINVAL, errno 22)")}));
    EXPECT_EQ(Folders::read(folders.old + QStringLiteral("/tasks.json")), "[1]");
    EXPECT_FALSE(QFileInfo::exists(inside));
}

TEST(LegacyMigration, CopiesDefaultsOnlyWhereUnsetKeepingTheirKind)
{
    test::MemoryDefaults old;
    test::MemoryDefaults current;
    old.setValue(QStringLiteral("focusMinutes"), qint64(50));
    old.setValue(QStringLiteral("musicVolume"), 0.25);
    old.setValue(QStringLiteral("autoStartBreaks"), true);
    old.setValue(QStringLiteral("distractingSites"), QStringList{QStringLiteral("aa.bb")});
    old.setValue(QStringLiteral("currentTaskID"), QStringLiteral("old"));
    current.setValue(QStringLiteral("currentTaskID"), QStringLiteral("current"));

    const QStringList keys{QStringLiteral("focusMinutes"),    QStringLiteral("musicVolume"),
                           QStringLiteral("autoStartBreaks"), QStringLiteral("distractingSites"),
                           QStringLiteral("currentTaskID"),   QStringLiteral("neverSet"),
                           QStringLiteral("focusMinutes")};
    const auto oldValues = old.values();
    // The expected 4 comes from this trace: focusMinutes, musicVolume, autoStartBreaks and
    // distractingSites are copied; currentTaskID is skipped because current already has it;
    // neverSet is absent in old; the repeated focusMinutes is now set in current. Current then
    // holds those 4 plus its own currentTaskID, which makes 5.
    EXPECT_EQ(LegacyMigration::copyDefaults(keys, old, current), 4);

    EXPECT_EQ(current.value(QStringLiteral("focusMinutes")), DefaultsValue(qint64(50)));
    EXPECT_EQ(current.value(QStringLiteral("musicVolume")), DefaultsValue(0.25));
    EXPECT_EQ(current.value(QStringLiteral("autoStartBreaks")), DefaultsValue(true));
    EXPECT_EQ(current.value(QStringLiteral("distractingSites")),
              DefaultsValue(QStringList{QStringLiteral("aa.bb")}));
    EXPECT_EQ(current.value(QStringLiteral("currentTaskID")),
              DefaultsValue(QStringLiteral("current")));
    EXPECT_EQ(current.value(QStringLiteral("neverSet")), std::nullopt);
    EXPECT_EQ(current.values().size(), 5);
    // Old keeps all its values, so copying never removes anything from the source.
    EXPECT_EQ(old.values(), oldValues);

    // Keys outside the list stay behind; a second run finds everything set.
    old.setValue(QStringLiteral("unlisted"), qint64(1));
    // Every listed key is now set in current or missing from old, so nothing is counted;
    // "unlisted" isn't in keys and stays behind.
    EXPECT_EQ(LegacyMigration::copyDefaults(keys, old, current), 0);
    EXPECT_EQ(current.value(QStringLiteral("unlisted")), std::nullopt);
}

TEST(LegacyMigration, RunsOnceMovingTheFolderCopyingSettingsAndMarkingItDone)
{
    struct Case {
        const char* what;
        // What the marker holds before, none for nothing.
        std::optional<DefaultsValue> marker;
        bool oldSettings;
        bool dataFolderPresent;
        bool moved;
        bool copied;
    };
    // The marker counts as done only when it holds the boolean true; the string "true" is treated
    // as no marker. A folder in the way blocks only the move, and settings are still copied. A
    // null result from the opener means nothing is copied, yet the folder still moves.
    const Case cases[] = {
        {"a first start", std::nullopt, true, false, true, true},
        {"a marker of another kind", DefaultsValue(QStringLiteral("true")), true, false, true,
         true},
        {"done before", DefaultsValue(true), true, false, false, false},
        {"a data folder in the way", std::nullopt, true, true, false, true},
        {"no older settings", std::nullopt, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Folders folders;
        const QString target = folders.path("data/Pendril");
        if (c.dataFolderPresent) {
            ASSERT_TRUE(QDir().mkpath(target));
        }
        test::MemoryDefaults defaults;
        if (c.marker) {
            defaults.setValue(LegacyMigration::doneKey, *c.marker);
        }
        // Counting the opener's calls lets the second run prove that, once the marker is set, the
        // old settings are never opened.
        int opened = 0;
        const LegacyMigration::Source source{
            folders.old, [&]() -> std::unique_ptr<Defaults> {
                ++opened;
                if (!c.oldSettings) {
                    return nullptr;
                }
                auto old = std::make_unique<test::MemoryDefaults>();
                old->setValue(QStringLiteral("focusMinutes"), qint64(50));
                return old;
            }};

        LegacyMigration::migrateOnce(source, target, {QStringLiteral("focusMinutes")}, defaults);
        EXPECT_EQ(QFileInfo::exists(target + QStringLiteral("/tasks.json")), c.moved);
        EXPECT_EQ(defaults.value(QStringLiteral("focusMinutes")),
                  c.copied ? std::optional(DefaultsValue(qint64(50))) : std::nullopt);
        // The marker ends up true in every case, even when the move was refused or nothing was
        // copied.
        EXPECT_EQ(defaults.value(LegacyMigration::doneKey), DefaultsValue(true));
        EXPECT_TRUE(LegacyMigration::isDone(defaults));

        // Once done, a later run touches neither a new old folder nor the old settings.
        const int openedBefore = opened;
        // The old folder is made again so that a second run would find something to move if it
        // ignored the marker.
        ASSERT_TRUE(QDir().mkpath(folders.old));
        LegacyMigration::migrateOnce(source, folders.path("data/Other"), {}, defaults);
        LegacyMigration::moveDataUnlessDone(source, folders.path("data/Other"), defaults);
        EXPECT_FALSE(QFileInfo::exists(folders.path("data/Other")));
        EXPECT_EQ(opened, openedBefore);
    }
}

TEST(LegacyMigration, TheFolderAloneMovesBeforeAFirstRunUnlessItWasDone)
{
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done);
        const Folders folders;
        const QString target = folders.path("data/Pendril");
        test::MemoryDefaults defaults;
        if (done) {
            defaults.setValue(LegacyMigration::doneKey, true);
        }
        // The opener is left empty here, since moving the folder alone doesn't touch the old
        // settings.
        LegacyMigration::moveDataUnlessDone({folders.old, {}}, target, defaults);
        EXPECT_EQ(QFileInfo::exists(target), !done);
        EXPECT_EQ(QFileInfo::exists(folders.old), done);
        // Only the whole migration marks it done.
        EXPECT_EQ(LegacyMigration::isDone(defaults), done);
    }
}
