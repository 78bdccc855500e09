/*
 * Exercises BackupManager on a temporary folder through a FailingFileSystem whose flags make
 * folder creation, writing, listing or removal fail on demand, with a clock the test moves by
 * assigning Harness::now. The manager's instance methods name each backup from a build string or a
 * reason plus the date and time in the New York calendar, write it owner-only, and after a good
 * write prune the dailies down to fourteen; they log their failures and return false. The static
 * write throws instead. readEntries lists the folder's regular, decodable, small enough backups,
 * newest export first, and kind labels a file name by its prefix.
 */
#include "app/BackupManager.h"

#include "core/base/Log.h"
#include "core/json/StrictJson.h"
#include "support/EventLoop.h"
#include "support/FailingFileSystem.h"
#include "support/TestFiles.h"
#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <limits>
#include <sys/stat.h>
#include <sys/types.h>

using namespace pendril;

namespace {

// 13 December 2026, 14:05:09 in New York.
const QDateTime t0 = QDateTime(QDate(2026, 12, 13), QTime(19, 5, 9), Qt::UTC);

// Builds a one-task, one-session document: a 1500 s session ending at the export time, for a task
// created a day earlier, which is also the current task. Only the export time and the title vary,
// so two calls differ in content only through those and the fresh ids.
PendrilBackup backup(const QDateTime& exportedAt, const QString& title = QStringLiteral("Report"))
{
    TaskItem task;
    task.id = QUuid::createUuid();
    task.title = title;
    task.createdAt = exportedAt.addDays(-1);
    FocusSession session;
    session.id = QUuid::createUuid();
    session.start = exportedAt.addSecs(-1500);
    session.end = exportedAt;
    session.plannedSeconds = 1500;
    session.actualSeconds = 1500;
    session.completed = true;
    session.taskID = task.id;
    return PendrilBackup(QStringLiteral("2.4"), exportedAt, TaskList({task}), {session}, task.id,
                         {});
}

QStringList names(const QString& folder)
{
    // Lists folders and special files as well as regular ones, sorted by name, so the tests can
    // see a directory or pipe that the manager must leave alone.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList fileNames(const QList<BackupManager::Entry>& entries)
{
    // Reduces each entry's full path to its file name, keeping readEntries' order so the tests can
    // check the sorting.
    QStringList result;
    for (const BackupManager::Entry& entry : entries) {
        result << QFileInfo(entry.path).fileName();
    }
    return result;
}

// A backup manager on a temporary data folder, at a fixed moment in New York.
struct Harness {
    // Declared first on purpose: members initialise in declaration order, and data, folder and
    // manager all need root's path to exist already.
    QTemporaryDir root;
    QDateTime now = t0;
    test::FailingFileSystem files;
    QString data = root.path() + QStringLiteral("/data/Pendril");
    QString folder = data + QStringLiteral("/Backups");
    // The clock lambda reads now at each call, so assigning h.now later moves the manager's time
    // without rebuilding it.
    BackupManager manager{folder, [this] { return now; }, test::calendar("America/New_York"),
                          files};

    // Gives decodeFile and readEntries the same moving clock the manager uses.
    Clock clock() const
    {
        return [this] { return now; };
    }
    QString path(const QString& name) const { return folder + QLatin1Char('/') + name; }
};

} // namespace

TEST(BackupManager, PreUpdateNamesKeepTheBuildsLettersNumbersAndFullStops)
{
    const QDate date(2026, 12, 13);
    struct Case {
        QString build;
        const char* kept;
    };
    // Each build is filtered to letters and digits of any script plus full stops, then cut to 20
    // characters. For example, "1.2 (45)/beta" loses the space, brackets and slash and becomes
    // "1.245beta". The 25-letter alphabet run keeps 20. "../../etc/passwd" keeps its dots but no
    // slash, so the name cannot leave the folder. A build with nothing kept gives an empty middle,
    // as in "pre-update--2026-12-13.json".
    const Case cases[] = {
        {QStringLiteral("1.2 (45)/beta"), "1.245beta"},
        {QStringLiteral("abcdefghijklmnopqrstuvwxy"), "abcdefghijklmnopqrst"},
        {QStringLiteral("earlier"), "earlier"},
        {QStringLiteral("(+)/#! \u2014 \U0001F680"), ""},
        {QStringLiteral("../../etc/passwd"), "....etcpasswd"},
        {QStringLiteral("\u03b2\u0663\u0664 build"), "\u03b2\u0663\u0664build"},
        // A decomposed "é" is one character, kept whole and counted once.
        {QStringLiteral("e\u0301") + QString(20, u'x'), "e\u0301xxxxxxxxxxxxxxxxxxx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BackupManager::preUpdateName(c.build, date),
                  QStringLiteral("pre-update-") + QString::fromUtf8(c.kept) +
                      QStringLiteral("-2026-12-13.json"))
            << c.build.toStdString();
    }
}

TEST(BackupManager, EachFamilyIsWrittenUnderItsNameInTheUsersZone)
{
    Harness h;
    const PendrilBackup document = backup(t0);
    // Its result is not checked, and the folder listing below is the only evidence that it wrote.
    h.manager.writePreUpdate(document, QStringLiteral("1.2 (45)/beta"));
    // The safety names carry the New York time of t0: 19:05:09 UTC minus five hours gives 140509.
    EXPECT_TRUE(h.manager.writeSafety(document, BackupManager::SafetyReason::import));
    EXPECT_TRUE(h.manager.writeSafety(document, BackupManager::SafetyReason::restore));
    EXPECT_TRUE(h.manager.writeSafety(document, BackupManager::SafetyReason::reset));
    EXPECT_TRUE(h.manager.write(document, QStringLiteral("daily-2026-12-13.json")));

    // 01:30 UTC on the 14th is still the 13th in New York.
    h.now = QDateTime(QDate(2026, 12, 14), QTime(1, 30), Qt::UTC);
    // The date in the name comes from the manager's calendar, not UTC: 01:30 UTC on the 14th is
    // 20:30 on the 13th in New York, hence "-2026-12-13".
    h.manager.writePreUpdate(document, QStringLiteral("earlier"));

    EXPECT_EQ(names(h.folder), QStringList({
                                   "before-import-2026-12-13-140509.json",
                                   "before-reset-2026-12-13-140509.json",
                                   "before-restore-2026-12-13-140509.json",
                                   "daily-2026-12-13.json",
                                   "pre-update-1.245beta-2026-12-13.json",
                                   "pre-update-earlier-2026-12-13.json",
                               }));
    // A round trip: the daily file decodes back to a document equal to the one written.
    EXPECT_EQ(PendrilBackup::decodeFile(h.path("daily-2026-12-13.json"), h.files, h.clock()),
              document);
}

TEST(BackupManager, AWriteMakesMissingFoldersPrivateAndTheFileReadableByItsOwnerAlone)
{
    Harness h;
    // With the umask at zero, the modes checked below can only come from the permissions the
    // manager sets itself.
    const mode_t previous = ::umask(0); // a lax umask must not widen anything
    EXPECT_TRUE(h.manager.write(backup(t0), QStringLiteral("daily-2026-12-13.json")));
    ::umask(previous);
    // Every missing level is created owner-only, including the "data" folder two levels above
    // Backups.
    EXPECT_EQ(test::modeOf(h.root.path() + QStringLiteral("/data")), 0700u);
    EXPECT_EQ(test::modeOf(h.data), 0700u);
    EXPECT_EQ(test::modeOf(h.folder), 0700u);
    EXPECT_EQ(test::modeOf(h.path("daily-2026-12-13.json")), 0600u);

    // An existing folder keeps its mode; a replaced file of the same name becomes private.
    ASSERT_EQ(::chmod(QFile::encodeName(h.folder).constData(), 0750), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(h.path("daily-2026-12-13.json")).constData(), 0644), 0);
    // The second write goes over the first file: the folder keeps the 0750 it was given, while the
    // file returns to 0600 and holds the new title.
    EXPECT_TRUE(h.manager.write(backup(t0, QStringLiteral("Second")),
                                QStringLiteral("daily-2026-12-13.json")));
    EXPECT_EQ(test::modeOf(h.folder), 0750u);
    EXPECT_EQ(test::modeOf(h.path("daily-2026-12-13.json")), 0600u);
    EXPECT_EQ(PendrilBackup::decodeFile(h.path("daily-2026-12-13.json"), h.files, h.clock())
                  .tasks.items()
                  .constFirst()
                  .title,
              QStringLiteral("Second"));
    // Only the target remains, so whatever the write staged in the folder was cleaned up.
    EXPECT_EQ(names(h.folder), QStringList({"daily-2026-12-13.json"})) << "no temporary left";
}

TEST(BackupManager, AFailedWriteIsLoggedReportedAndPrunesNothing)
{
    Harness h;
    for (int day = 1; day <= 15; ++day) {
        ASSERT_TRUE(h.manager.write(
            backup(t0), QStringLiteral("daily-2026-11-%1.json").arg(day, 2, 10, QLatin1Char('0'))));
    }
    // Fifteen dailies were written but fourteen remain, so each good write prunes;
    // daily-2026-11-01 is already gone here.
    ASSERT_EQ(names(h.folder).size(), 14);

    PendrilBackup unencodable = backup(t0);
    // JSON has no NaN, so this document fails in encoding rather than in the file system.
    unencodable.sessions[0].actualSeconds = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* what;
        bool failMakeFolder;
        bool failWrite;
        PendrilBackup document;
    };
    const Case cases[] = {
        {"folder", true, false, backup(t0)},
        {"write", false, true, backup(t0)},
        {"encoding", false, false, unencodable},
    };
    // The flags stay set on h.files until the next case overwrites them, so each case sets both.
    for (const Case& c : cases) {
        h.files.failMakeFolder = c.failMakeFolder;
        h.files.failWrite = c.failWrite;
        Log::Capture log;
        EXPECT_FALSE(h.manager.write(c.document, QStringLiteral("daily-2026-12-13.json")))
            << c.what;
        EXPECT_FALSE(h.manager.writeSafety(c.document, BackupManager::SafetyReason::reset));
        h.manager.writePreUpdate(c.document, QStringLiteral("1.0"));
        // One line for each of the three calls; the pre-update write reports only through the log.
        ASSERT_EQ(log.lines().size(), 3) << c.what;
        EXPECT_TRUE(log.lines()[0].startsWith(
            QStringLiteral("Pendril: couldn't write backup daily-2026-12-13.json: ")))
            << log.lines()[0].toStdString();
        // The exact detail text is checked only for the file-system failures, because the encoding
        // error's wording comes from elsewhere.
        if (c.failWrite || c.failMakeFolder) {
            EXPECT_EQ(log.lines()[1], QStringLiteral("Pendril: couldn't write backup "
                                                     "before-reset-2026-12-13-140509.json: ") +
                                          test::FailingFileSystem::detail(
                                              c.failWrite ? QStringLiteral("write")
                                                          : QStringLiteral("makeFolder")));
        }
        // A failed write prunes nothing: the count stays at 14 and the oldest survivor, 11-02, is
        // still there.
        EXPECT_EQ(names(h.folder).size(), 14) << c.what;
        EXPECT_TRUE(names(h.folder).contains("daily-2026-11-02.json")) << "the oldest stays";
    }

    h.files.failWrite = true;
    // The static write to a path of the caller's choosing throws instead of logging: FileError for
    // the file system, JsonError for encoding.
    EXPECT_THROW(BackupManager::write(backup(t0), h.path("export.json"), h.files), FileError);
    h.files.failWrite = false;
    EXPECT_THROW(BackupManager::write(unencodable, h.path("export.json"), h.files), JsonError);
    // Neither failing export left a file behind.
    EXPECT_FALSE(QFile::exists(h.path("export.json")));
}

TEST(BackupManager, NamesThatLeaveTheFolderAreRefused)
{
    Harness h;
    // Empty names, the dot names and any name with a slash are refused, each with one log line.
    for (const char* name : {"", ".", "..", "../daily-2026-12-13.json", "a/b.json"}) {
        Log::Capture log;
        EXPECT_FALSE(h.manager.write(backup(t0), QString::fromUtf8(name))) << name;
        EXPECT_EQ(log.lines().size(), 1);
    }
    // The "../" name did not land in the parent data folder either.
    EXPECT_FALSE(QFile::exists(h.data + QStringLiteral("/daily-2026-12-13.json")));
}

TEST(BackupManager, PruningKeepsEachFamilyAndRemovesOnlyFiles)
{
    Harness h;
    const PendrilBackup document = backup(t0);
    for (const char* name :
         {"pre-update-1.0-2026-01-01.json", "pre-update-1.1-2026-02-01.json",
          "pre-update-1.2-2026-03-01.json", "before-import-2026-01-01-000000.json", "notes.json"}) {
        // notes.json belongs to no family, and the pre-update and before-import files are of other
        // families, so the daily pruning must leave them.
        ASSERT_TRUE(h.manager.write(document, QString::fromUtf8(name)));
    }
    for (int day = 1; day <= 14; ++day) {
        ASSERT_TRUE(h.manager.write(
            document, QStringLiteral("daily-2026-12-%1.json").arg(day, 2, 10, QLatin1Char('0'))));
    }
    // Five other files plus fourteen dailies.
    EXPECT_EQ(names(h.folder).size(), 19);

    // The fifteenth daily backup: the oldest daily goes, the other families stay.
    ASSERT_TRUE(h.manager.write(document, QStringLiteral("daily-2026-12-15.json")));
    EXPECT_FALSE(names(h.folder).contains("daily-2026-12-01.json"));
    // The fifteenth daily costs the oldest daily, 12-01, so the total stays 19.
    EXPECT_EQ(names(h.folder).size(), 19);
    EXPECT_TRUE(names(h.folder).contains("notes.json"));
    EXPECT_TRUE(names(h.folder).contains("pre-update-1.0-2026-01-01.json"));

    // A folder that carries the oldest daily name is not removed, and the next stale file
    // still is.
    ASSERT_TRUE(QDir().mkpath(h.path("daily-2000-01-01.json")));
    ASSERT_TRUE(h.manager.write(document, QStringLiteral("daily-2026-12-16.json")));
    EXPECT_TRUE(QFileInfo(h.path("daily-2000-01-01.json")).isDir()) << "empty, yet kept";
    EXPECT_FALSE(names(h.folder).contains("daily-2026-12-02.json"));
    EXPECT_TRUE(names(h.folder).contains("daily-2026-12-03.json"));
}

TEST(BackupManager, PruningThatCannotListOrRemoveKeepsTheBackupAndTriesAgainNextTime)
{
    Harness h;
    for (int day = 1; day <= 14; ++day) {
        ASSERT_TRUE(h.manager.write(
            backup(t0), QStringLiteral("daily-2026-12-%1.json").arg(day, 2, 10, QLatin1Char('0'))));
    }
    struct Case {
        const char* what;
        bool failList;
        bool failRemove;
        const char* operation;
    };
    // One case for a failed listing and one for a failed removal; each leaves one daily more than
    // the limit.
    const Case cases[] = {{"list", true, false, "listFiles"}, {"remove", false, true, "remove"}};
    int day = 15;
    for (const Case& c : cases) {
        h.files.failList = c.failList;
        h.files.failRemove = c.failRemove;
        Log::Capture log;
        // Days 15 and 16 already have two digits, so no padding is needed.
        const QString name = QStringLiteral("daily-2026-12-%1.json").arg(day++);
        EXPECT_TRUE(h.manager.write(backup(t0), name)) << c.what;
        EXPECT_TRUE(QFile::exists(h.path(name))) << c.what;
        // Exactly one line: the write itself succeeded and only the prune is reported.
        EXPECT_EQ(log.lines(),
                  QStringList{QStringLiteral("Pendril: couldn't prune the backups: ") +
                              test::FailingFileSystem::detail(QString::fromUtf8(c.operation))});
        EXPECT_TRUE(names(h.folder).contains("daily-2026-12-01.json")) << c.what;
    }
    h.files.failList = false;
    h.files.failRemove = false;
    ASSERT_TRUE(h.manager.write(backup(t0), QStringLiteral("daily-2026-12-17.json")));
    // With both flags cleared, the 17th write prunes all three surplus dailies, 12-01 to 12-03, at
    // once, so an earlier failure is made up for at the next write.
    EXPECT_EQ(names(h.folder).size(), 14);
    EXPECT_EQ(names(h.folder).first(), QStringLiteral("daily-2026-12-04.json"));
}

TEST(BackupManager, AFolderThatCannotBeListedGivesNoBackupsAndSaysWhy)
{
    Harness h;
    ASSERT_TRUE(h.manager.write(backup(t0), QStringLiteral("daily-2026-12-13.json")));
    h.files.failList = true;
    Log::Capture log;
    // A failed listing gives an empty list instead of throwing, and the reason is logged.
    EXPECT_TRUE(BackupManager::readEntries(h.folder, h.files, h.clock()).isEmpty());
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("Pendril: couldn't list the backups: ") +
                          test::FailingFileSystem::detail(QStringLiteral("listFiles"))});
}

TEST(BackupManager, ListingReadsOnlyRegularBackupFilesNewestExportFirst)
{
    Harness h;
    const auto put = [&](const char* name, const QByteArray& bytes) {
        test::put(h.path(QString::fromUtf8(name)), bytes);
    };
    // A folder that does not exist yet gives no entries.
    EXPECT_TRUE(BackupManager::readEntries(h.folder, h.files, h.clock()).isEmpty())
        << "missing folder";

    // Export times are set against the names, 13th older than 20th by name yet newer by export, so
    // the order below proves that sorting is by export time.
    ASSERT_TRUE(h.manager.write(backup(t0.addDays(-2)), QStringLiteral("daily-2026-12-13.json")));
    ASSERT_TRUE(h.manager.write(backup(t0.addDays(-5)), QStringLiteral("daily-2026-12-20.json")));
    const PendrilBackup notes = backup(t0);
    put("notes.json", notes.encoded());
    // The upper-case extension keeps this file out, so the ".json" match is case-sensitive.
    put("BACKUP.JSON", backup(t0).encoded());
    put("damaged.json", "{\"format\": \"pendril-backup\"");
    QByteArray newer = backup(t0).encoded();
    // A document claiming a later schema is left out even though it parses.
    newer.replace("\"schemaVersion\": 1", "\"schemaVersion\": 2");
    put("newer.json", newer);
    ASSERT_TRUE(QDir().mkpath(h.path("folder.json")));
    // A directory and a pipe both carry the .json extension, yet only regular files are read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(h.path("pipe.json")).constData(), 0600), 0);
    // Padded with white space: still a valid document, so only the size can keep it out.
    QByteArray largest = backup(t0.addDays(-1)).encoded();
    // Padded to exactly maxFileSize bytes, which is still accepted; too-large.json is one byte
    // over and is dropped.
    largest.append(QByteArray(PendrilBackup::maxFileSize - largest.size(), ' '));
    put("largest.json", largest);
    put("too-large.json", largest + ' ');

    const QList<BackupManager::Entry> entries =
        BackupManager::readEntries(h.folder, h.files, h.clock());
    // Newest export first: notes at t0, largest at t0 minus 1 day, then the 13th at minus 2 and
    // the 20th at minus 5 days.
    EXPECT_EQ(fileNames(entries), QStringList({"notes.json", "largest.json",
                                               "daily-2026-12-13.json", "daily-2026-12-20.json"}));
    EXPECT_EQ(entries[0].backup, notes);
    EXPECT_EQ(entries[0].kind(), QStringLiteral("Backup"));
    EXPECT_EQ(entries[2].kind(), QStringLiteral("Daily"));
    // An entry's id is its full path.
    EXPECT_EQ(entries[0].id(), h.path("notes.json"));
}

TEST(BackupManager, EqualExportTimesKeepTheFolderListingOrder)
{
    Harness h;
    ASSERT_TRUE(h.manager.write(backup(t0.addSecs(1)), QStringLiteral("newest.json")));
    const PendrilBackup document = backup(t0);
    for (const char* name : {"a.json", "b.json", "c.json", "d.json", "e.json"}) {
        // Five copies with the same export time, one second older than newest.json.
        test::put(h.path(QString::fromUtf8(name)), document.encoded());
    }
    // QDir::Unsorted gives the raw directory order, which the manager must keep for ties; the sort
    // is therefore stable after the listing.
    QStringList listed = QDir(h.folder).entryList(QDir::Files, QDir::Unsorted);
    listed.removeAll(QStringLiteral("newest.json"));
    EXPECT_EQ(fileNames(BackupManager::readEntries(h.folder, h.files, h.clock())),
              QStringList({"newest.json"}) + listed);
}

TEST(BackupManager, KindsByNamePrefix)
{
    const std::pair<const char*, const char*> cases[] = {
        {"daily-2026-12-13.json", "Daily"},
        {"pre-update-1.2-2026-12-13.json", "Before update"},
        {"before-reset-2026-12-13-140509.json", "Before reset"},
        {"before-resetting.json", "Before reset"},
        {"before-import-2026-12-13-140509.json", "Before import"},
        {"before-restore-2026-12-13-140509.json", "Before restore"},
        {"before-other-2026-01-01-000000.json", "Backup"},
        {"Daily-2026-12-13.json", "Backup"},
        {"notes.json", "Backup"},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(BackupManager::kind(QString::fromUtf8(name)), QString::fromUtf8(kind)) << name;
    }
}

TEST(BackupManager, APruneThatFindsAStaleFileGoneStillRemovesTheOthers)
{
    // The disk, except that another prune (or the user) takes the oldest stale file between
    // the listing and its removal; the listing comes oldest first.
    class Overtaken : public LocalFileSystem {
    public:
        // Sorts by name, and when there are more than 14 entries it deletes the first file from
        // the disk yet still returns it, as if someone else had removed it in between.
        QList<FileEntry> listFiles(const QString& folder) const override
        {
            QList<FileEntry> files = LocalFileSystem::listFiles(folder);
            std::sort(files.begin(), files.end(),
                      [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
            if (files.size() > 14) {
                QFile::remove(folder + QLatin1Char('/') + files.constFirst().name);
            }
            return files;
        }
    };
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Backups"));
    const Overtaken files;
    const BackupManager manager(
        folder, [] { return t0; }, test::calendar("America/New_York"), files);
    // Four dailies too many once the next is written.
    ASSERT_TRUE(QDir().mkpath(folder));
    // Seventeen placeholder dailies plus the new one make 18, four over the limit. Pruning goes by
    // name, so "{}" content is enough.
    for (int day = 1; day <= 17; ++day) {
        test::put(folder +
                      QStringLiteral("/daily-2026-11-%1.json").arg(day, 2, 10, QLatin1Char('0')),
                  "{}");
    }
    Log::Capture log;
    ASSERT_TRUE(manager.write(backup(t0), QStringLiteral("daily-2026-12-13.json")));
    const QStringList left = names(folder);
    // 11-01 vanished under the prune, and 11-02 to 11-04 were still removed, which leaves 14 with
    // 11-05 first.
    EXPECT_EQ(left.size(), 14);
    EXPECT_EQ(left.constFirst(), QStringLiteral("daily-2026-11-05.json"));
    // A file found already gone is not reported as a failure.
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}
