/*
 * Exercises JSONStore in a real temporary folder through a FailingFileSystem whose flags make
 * single file operations fail, while Log::Capture collects what the store logs. Saves are checked
 * for folder and file modes, links, output format, and whether a failed save leaves the old file
 * as it was. Reads are checked for their three outcomes: missing, loaded and unreadable. A damaged
 * or oversized file is moved aside under a stamped corrupt name, or copied when the move fails,
 * and mustNotOverwrite is set when neither works or the file cannot be reached. The lenient
 * readLossy keeps good list entries plus a copy of the original. AppPaths and JsonForm's
 * element-by-element reading close the file.
 */
#include "core/storage/JSONStore.h"

#include "core/base/Log.h"
#include "core/records/FocusSession.h"
#include "core/records/TaskList.h"
#include "core/storage/AppPaths.h"
#include "core/time/IsoDate.h"
#include "support/FailingFileSystem.h"
#include "support/JsonEdit.h"
#include "support/SampleRecords.h"
#include "support/TestFiles.h"
#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Inside a namespace of its own, so that the fixture can carry the name of the type it tests.
namespace pendril::storage_test {

using test::contents;
using test::modeOf;
using test::put;

namespace {

// A fixed clock handed to stores made by store(), so set-aside names carry a known stamp.
const QDateTime now = QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5), Qt::UTC);

using TaskStore = pendril::JSONStore<TaskList>;
using SessionStore = pendril::JSONStore<QList<FocusSession>>;

// Built once on first use and returned by value, so every test compares against the same one-task
// list made at the fixed time.
TaskList tasks()
{
    static const TaskList list = [] {
        TaskList made;
        made.add(QStringLiteral("Write report"), now);
        return made;
    }();
    return list;
}

// Matches a set-aside name for the stem and returns its stamp part.
const QRegularExpression
    corruptName(QStringLiteral("^(\\w+)\\.corrupt-(\\d{8}-\\d{6})-([0-9A-F]{6})\\.json$"));

// Each test gets a fresh temporary folder, one FailingFileSystem whose flags the test sets, and a
// log capture that starts empty.
class JSONStore : public testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QStringList names() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    // Stores made here share the test's file system, the fixed clock and a Berlin calendar. Tests
    // that build a store directly pass only the path and file system, or only the path.
    template <typename Store> Store store(const char* name) const
    {
        return Store(
            path(name), m_files, [] { return now; }, Calendar(test::zone("Europe/Berlin")));
    }

    QTemporaryDir m_dir;
    test::FailingFileSystem m_files;
    Log::Capture m_log;
};

} // namespace

// Reading a missing file must create nothing. Only the first save makes the folder chain, with
// both new levels owner-only.
TEST_F(JSONStore, FirstSaveCreatesTheFolderOwnerOnlyAndReadsBack)
{
    const QString folder = path("data/Pendril");
    const TaskStore tasksStore(folder + QStringLiteral("/tasks.json"), m_files);
    EXPECT_TRUE(tasksStore.read().missing());
    EXPECT_FALSE(QFileInfo::exists(folder)) << "reading created something";

    // Under umask 022 a plain mkdir would give 0755, so 0700 shows the store sets the mode itself.
    // The old mask is restored straight after so later tests are unaffected.
    const mode_t previousMask = ::umask(022);
    tasksStore.save(tasks());
    ::umask(previousMask);
    EXPECT_EQ(modeOf(path("data")), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    const auto result = tasksStore.read();
    ASSERT_TRUE(result.loaded());
    EXPECT_EQ(result.loaded()->value, tasks());
    EXPECT_FALSE(result.mustNotOverwrite());
    EXPECT_TRUE(m_log.lines().isEmpty());

    // A folder that already exists keeps its own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    // After the folder is opened up to 0755 by hand, a later save leaves that mode alone.
    tasksStore.save(TaskList());
    EXPECT_EQ(modeOf(folder), 0755u);
}

TEST_F(JSONStore, DataFilesAreTheOwnersAloneAndKeepAStricterMode)
{
    const mode_t previousMask = ::umask(022);
    const SessionStore sessions(path("sessions.json"), m_files);
    const TaskStore tasksStore(path("tasks.json"), m_files);
    sessions.save({});
    tasksStore.save(tasks());
    EXPECT_EQ(modeOf(path("sessions.json")), 0600u);
    EXPECT_EQ(modeOf(path("tasks.json")), 0600u);

    // Pairs of mode before and mode after a save: 0644 and 0666 are cut to 0600, while 0400,
    // already stricter, is kept.
    const std::pair<mode_t, mode_t> cases[] = {{0644, 0600}, {0400, 0400}, {0666, 0600}};
    for (const auto& [before, after] : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(path("tasks.json")).constData(), before), 0);
        tasksStore.save(tasks());
        EXPECT_EQ(modeOf(path("tasks.json")), after) << std::oct << before;
    }
    ::umask(previousMask);
}

// A data file the user linked into a synced folder stays linked: saves go to the file it leads
// to, which is read back the same way.
TEST_F(JSONStore, AFileLinkedIntoAnotherFolderIsSavedThroughTheLink)
{
    ASSERT_TRUE(QDir().mkpath(path("synced")));
    put(path("synced/tasks.json"), "{\"items\": []}");
    // The link target is relative, so it resolves against the folder holding the link, leading to
    // synced/tasks.json.
    ASSERT_EQ(::symlink("synced/tasks.json", QFile::encodeName(path("tasks.json")).constData()), 0);
    const TaskStore tasksStore(path("tasks.json"), m_files);
    EXPECT_TRUE(tasksStore.read().loaded());

    // Two saves in a row, so the second replaces a file the first already wrote through the link.
    tasksStore.save(TaskList());
    tasksStore.save(tasks());
    EXPECT_TRUE(QFileInfo(path("tasks.json")).isSymLink());
    EXPECT_EQ(QFile::symLinkTarget(path("tasks.json")), path("synced/tasks.json"));
    EXPECT_EQ(modeOf(path("synced/tasks.json")), 0600u);
    const auto result = tasksStore.read();
    ASSERT_TRUE(result.loaded());
    EXPECT_EQ(result.loaded()->value, tasks());
    // Hidden entries are listed too, so no temporary or backup file may be left beside the linked
    // file.
    EXPECT_EQ(
        QDir(path("synced")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("tasks.json")});
    EXPECT_TRUE(m_log.lines().isEmpty());
}

TEST_F(JSONStore, SavedFilesAreSortedPrettyJsonWithWholeSecondDates)
{
    FocusSession s = test::minuteSession(1);
    // Adds 700 ms that the saved file drops. The expected session is cut to whole seconds with
    // IsoDate::wholeSeconds before comparing.
    s.start = s.start.addMSecs(700);
    const auto sessions = store<SessionStore>("sessions.json");
    sessions.save({s});

    const QByteArray text = contents(path("sessions.json"));
    // The expected text shows four-space indentation and keys in sorted order, with actualSeconds
    // ahead of completed.
    EXPECT_TRUE(
        text.contains("\n    {\n        \"actualSeconds\": 60,\n        \"completed\": true,"))
        << text.constData();
    const auto result = sessions.read();
    ASSERT_TRUE(result.loaded());
    s.start = IsoDate::wholeSeconds(s.start);
    EXPECT_EQ(result.loaded()->value, QList<FocusSession>{s});
}

TEST_F(JSONStore, ASaveEncodedApartFromItsWriteWritesTheSameFile)
{
    const QList<FocusSession> history = test::longHistory().mid(0, 300);
    const auto sessions = store<SessionStore>("sessions.json");
    sessions.save(history);
    const QByteArray saved = contents(path("sessions.json"));

    // The owner goes on changing its own list while another thread encodes the copy it took.
    QList<FocusSession> owned = history;
    const QList<FocusSession> snapshot = owned;
    QByteArray encoded;
    // The encoder reads only the snapshot while the loop below changes and grows the owner's list.
    // The bytes must still equal the earlier save, so none of those changes may reach the
    // snapshot.
    std::thread encoder([&] { encoded = SessionStore::encode(snapshot); });
    for (int i = 0; i < 100; ++i) {
        owned[i].apps = QList<AppUsage>{{QStringLiteral("x"), QStringLiteral("X"), double(i)}};
        owned.append(owned[i]);
    }
    encoder.join();
    // The bytes encoded on the other thread are written without encoding again.
    sessions.saveEncoded(encoded);
    EXPECT_EQ(contents(path("sessions.json")), saved);
}

TEST_F(JSONStore, AFileOfTheWrongShapeIsMovedAsideAndTheNameFreed)
{
    // Valid JSON but an array, where a task list needs an object, so the read must treat it as
    // damaged.
    put(path("tasks.json"), "[]");
    const auto result = store<TaskStore>("tasks.json").read();

    ASSERT_TRUE(result.unreadable());
    ASSERT_TRUE(result.unreadable()->movedTo);
    const QString movedTo = *result.unreadable()->movedTo;
    const QString name = QFileInfo(movedTo).fileName();
    EXPECT_EQ(QFileInfo(movedTo).path(), m_dir.path());
    // 09:30:05 UTC is 10:30:05 in Berlin, the calendar's zone.
    const auto match = corruptName.match(name);
    ASSERT_TRUE(match.hasMatch()) << name.toStdString();
    EXPECT_EQ(match.captured(1), QStringLiteral("tasks"));
    EXPECT_EQ(match.captured(2), QStringLiteral("20250314-103005"));
    EXPECT_EQ(contents(movedTo), "[]");
    // Only the set-aside file remains: tasks.json itself is gone, leaving the name free for the
    // next save.
    EXPECT_EQ(names(), QStringList{name});
    EXPECT_FALSE(result.mustNotOverwrite());
    EXPECT_EQ(m_log.lines(), QStringList{QStringLiteral("Pendril: couldn't read tasks.json ("
                                                        "task list: expected an object, found an "
                                                        "array); moved it to ") +
                                         name})
        << m_log.lines().join(u'\n').toStdString();

    // A second damaged file within the same second gets a name of its own.
    put(path("tasks.json"), "{");
    const auto second = store<TaskStore>("tasks.json").read();
    ASSERT_TRUE(second.unreadable() && second.unreadable()->movedTo);
    // The second damaged file is set aside under a name different from the first, even within the
    // same second of the fixed clock.
    EXPECT_NE(*second.unreadable()->movedTo, movedTo);
    EXPECT_EQ(names().size(), 2);
}

TEST_F(JSONStore, ADamagedFileIsCopiedWhenItCannotBeMovedAndKeptInPlaceWhenNeitherWorks)
{
    put(path("tasks.json"), "not json");
    // With moves failing, the store falls back to copying, so the damaged file stays in place and
    // a copy appears beside it.
    m_files.failMove = true;
    const auto copied = store<TaskStore>("tasks.json").read();
    ASSERT_TRUE(copied.unreadable() && copied.unreadable()->movedTo);
    const QString copyName = QFileInfo(*copied.unreadable()->movedTo).fileName();
    EXPECT_EQ(contents(path("tasks.json")), "not json");
    EXPECT_EQ(contents(*copied.unreadable()->movedTo), "not json");
    EXPECT_FALSE(copied.mustNotOverwrite());
    ASSERT_EQ(m_log.lines().size(), 1);
    EXPECT_TRUE(m_log.lines()[0].startsWith(QStringLiteral("Pendril: couldn't read tasks.json (not "
                                                           "valid JSON at offset")));
    EXPECT_TRUE(m_log.lines()[0].endsWith(QStringLiteral("); copied it to ") + copyName));

    // The log is cleared so only the next read's line is checked. failMove is still set, so with
    // failCopy added both ways of keeping the file fail.
    m_log.clear();
    m_files.failCopy = true;
    const auto stuck = store<TaskStore>("tasks.json").read();
    ASSERT_TRUE(stuck.unreadable());
    EXPECT_EQ(stuck.unreadable()->movedTo, std::nullopt);
    // Nothing else holds the file's contents, so the caller is told not to save over it.
    EXPECT_TRUE(stuck.mustNotOverwrite());
    EXPECT_EQ(contents(path("tasks.json")), "not json");
    // The two files are tasks.json and the copy made by the first read.
    EXPECT_EQ(names().size(), 2) << "only the file and the earlier copy";
    EXPECT_EQ(m_log.lines(), QStringList{QStringLiteral("Pendril: couldn't read or back up "
                                                        "tasks.json: ") +
                                         test::FailingFileSystem::detail(QStringLiteral("move"))});
}

TEST_F(JSONStore, AFileThatCannotBeReadIsSetAsideWithTheReadError)
{
    put(path("tasks.json"), "{\"items\": []}");
    // The file holds a valid list but can't be read, so the read error's detail takes the place of
    // a parse error in the log line.
    m_files.failRead = true;
    const auto result = store<TaskStore>("tasks.json").read();
    ASSERT_TRUE(result.unreadable() && result.unreadable()->movedTo);
    ASSERT_EQ(m_log.lines().size(), 1);
    EXPECT_TRUE(
        m_log.lines()[0].startsWith(QStringLiteral("Pendril: couldn't read tasks.json (") +
                                    test::FailingFileSystem::detail(QStringLiteral("read")) +
                                    QStringLiteral("); moved it to tasks.corrupt-")));
}

TEST_F(JSONStore, AFileWhoseExistenceCannotBeToldIsUnreadableNeverMissing)
{
    // Taken for missing, the next save would write over whatever is there.
    put(path("tasks.json"), "{\"items\": []}");
    // With existence unknown, both the strict and the lenient read must report unreadable; the
    // reason is given in the comment above.
    m_files.failExists = true;
    EXPECT_TRUE(store<TaskStore>("tasks.json").read().unreadable());
    EXPECT_TRUE(store<SessionStore>("tasks.json").readLossy().unreadable());
    ASSERT_EQ(m_log.lines().size(), 2);
    EXPECT_TRUE(
        m_log.lines()[0].startsWith(QStringLiteral("Pendril: couldn't read tasks.json (") +
                                    test::FailingFileSystem::detail(QStringLiteral("exists"))));
}

// A link into a folder that is not there (a share not mounted yet) is neither missing, which would
// let the next save write over the real file once the share is back, nor damaged: it stays as it
// is, and the caller learns why it cannot be reached.
TEST_F(JSONStore, AFileBehindALinkThatLeadsNowhereIsUnreachableNeverMissingNorSetAside)
{
    // QFile::link takes the target first. Neither the share folder nor the file inside it exists,
    // so the link leads nowhere.
    ASSERT_TRUE(QFile::link(path("share/tasks.json"), path("tasks.json")));
    const QString why = QStringLiteral("tasks.json links to ") + path("share/tasks.json") +
                        QStringLiteral(", which isn't there");
    using Unreadable = TaskStore::LoadResult::Unreadable;
    const TaskStore::LoadResult strict = store<TaskStore>("tasks.json").read();
    // Unreadable with no movedTo and the reason as its second member: nothing was moved or copied.
    EXPECT_EQ(strict, (TaskStore::LoadResult{Unreadable{std::nullopt, why}}));
    EXPECT_TRUE(strict.mustNotOverwrite());
    const SessionStore::LoadResult lenient = store<SessionStore>("tasks.json").readLossy();
    ASSERT_TRUE(lenient.unreadable());
    EXPECT_EQ(lenient.unreadable()->unreachable, why);
    // One identical line from each of the two reads.
    EXPECT_EQ(m_log.lines(),
              QStringList(2, QStringLiteral("Pendril: couldn't read tasks.json: ") + why +
                                 QStringLiteral("; it won't be written over in this run")));
    EXPECT_TRUE(QFileInfo(path("tasks.json")).isSymLink());
    EXPECT_EQ(names(), QStringList{});
}

TEST_F(JSONStore, LenientReadKeepsGoodEntriesAndACopyOfTheFileAsItWas)
{
    const FocusSession a = test::minuteSession(1);
    const FocusSession b = test::minuteSession(2);
    // A third session with its "end" member removed, so only that element fails while the array
    // itself parses.
    const QByteArray noEnd =
        test::withMember(StrictJson::encode(test::minuteSession(3)), "end", {});
    const QByteArray text = test::arrayOf({StrictJson::encode(a), noEnd, StrictJson::encode(b)});
    put(path("sessions.json"), text);

    const auto result = store<SessionStore>("sessions.json").readLossy();
    ASSERT_TRUE(result.loaded());
    EXPECT_EQ(result.loaded()->value, (QList<FocusSession>{a, b}));
    EXPECT_FALSE(result.mustNotOverwrite());
    EXPECT_EQ(contents(path("sessions.json")), text);
    const QStringList files = names();
    ASSERT_EQ(files.size(), 2);
    // names() is sorted by name, so the copy is whichever entry isn't sessions.json.
    const QString copyName = files[0] == QStringLiteral("sessions.json") ? files[1] : files[0];
    EXPECT_TRUE(corruptName.match(copyName).hasMatch()) << copyName.toStdString();
    // The copy holds the file byte for byte, while the store returns only the two good sessions.
    EXPECT_EQ(contents(path(copyName.toUtf8().constData())), text);
    EXPECT_EQ(m_log.lines(), QStringList{QStringLiteral("Pendril: skipped 1 unreadable entries in "
                                                        "sessions.json (the first: session \"end\" "
                                                        "is missing); kept the original as ") +
                                         copyName});

    // A clean file leaves no copy and no line.
    m_log.clear();
    put(path("clean.json"), StrictJson::encode(QList<FocusSession>{a}));
    const auto clean = store<SessionStore>("clean.json").readLossy();
    ASSERT_TRUE(clean.loaded());
    EXPECT_EQ(clean.loaded()->value, QList<FocusSession>{a});
    // Three files in all, sessions.json, its copy and clean.json, so the clean read made no copy.
    EXPECT_EQ(names().size(), 3);
    EXPECT_TRUE(m_log.lines().isEmpty());
}

TEST_F(JSONStore, LenientReadWithoutACopyTellsTheCallerNotToWriteOverTheFile)
{
    const QByteArray noEnd =
        test::withMember(StrictJson::encode(test::minuteSession(3)), "end", {});
    const QByteArray text = test::arrayOf({StrictJson::encode(test::minuteSession(1)), noEnd});
    put(path("sessions.json"), text);
    // Copying fails, so the good entries are still returned but the original has no backup.
    m_files.failCopy = true;

    const auto result = store<SessionStore>("sessions.json").readLossy();
    ASSERT_TRUE(result.loaded());
    EXPECT_EQ(result.loaded()->value.size(), 1);
    EXPECT_TRUE(result.loaded()->copyFailed);
    EXPECT_TRUE(result.mustNotOverwrite());
    EXPECT_EQ(names(), QStringList{QStringLiteral("sessions.json")});
    EXPECT_EQ(contents(path("sessions.json")), text);
    EXPECT_EQ(
        m_log.lines(),
        QStringList{QStringLiteral("Pendril: skipped 1 unreadable entries in sessions.json (the "
                                   "first: session \"end\" is missing) but couldn't keep a "
                                   "copy (") +
                    test::FailingFileSystem::detail(QStringLiteral("copy")) +
                    QStringLiteral("); the file must not be written over")});
}

TEST_F(JSONStore, LenientReadSetsAsideAFileThatIsNoList)
{
    // Text that is not JSON, and an object where a list is needed, must both be moved aside whole
    // rather than read entry by entry.
    for (const QByteArray& text : {QByteArray("garbage"), QByteArray("{\"items\": []}")}) {
        put(path("sessions.json"), text);
        const auto result = store<SessionStore>("sessions.json").readLossy();
        ASSERT_TRUE(result.unreadable() && result.unreadable()->movedTo);
        EXPECT_FALSE(QFileInfo::exists(path("sessions.json")));
        EXPECT_EQ(contents(*result.unreadable()->movedTo), text);
    }
}

TEST_F(JSONStore, AFileLargerThanAnyDataFileIsSetAsideUnread)
{
    // Sparse: the size is refused before anything is read.
    for (const auto read : {+[](const SessionStore& s) { return s.read(); },
                            +[](const SessionStore& s) { return s.readLossy(); }}) {
        m_log.clear();
        {
            QFile file(path("sessions.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // One byte over maxFileSize is the smallest size that must be refused.
            ASSERT_TRUE(file.resize(SessionStore::maxFileSize + 1));
        }
        const auto result = read(store<SessionStore>("sessions.json"));
        ASSERT_TRUE(result.unreadable() && result.unreadable()->movedTo);
        EXPECT_FALSE(result.mustNotOverwrite());
        EXPECT_FALSE(QFileInfo::exists(path("sessions.json")));
        // The moved file keeps its full size, so it was moved, not read and rewritten.
        EXPECT_EQ(QFileInfo(*result.unreadable()->movedTo).size(), SessionStore::maxFileSize + 1);
        EXPECT_EQ(m_log.lines(),
                  QStringList{QStringLiteral("Pendril: couldn't read sessions.json (it holds more "
                                             "than 128 MB, more than a data file can); moved it "
                                             "to ") +
                              QFileInfo(*result.unreadable()->movedTo).fileName()});
    }
    // The history of a lifetime still fits.
    EXPECT_GE(SessionStore::maxFileSize, 100 * 1024 * 1024);
}

TEST_F(JSONStore, AFailedSaveLeavesTheOldFileAsItWas)
{
    const auto sessions = store<SessionStore>("sessions.json");
    const FocusSession good = test::minuteSession(1);
    sessions.save({good});
    const QByteArray before = contents(path("sessions.json"));

    FocusSession notFinite = test::minuteSession(2);
    notFinite.actualSeconds = std::nan("");
    // A NaN length can't be encoded, so save throws JsonError before the file is touched.
    EXPECT_THROW(sessions.save({good, notFinite}), JsonError);

    // Each flag fails a different step. failMakeFolder is cleared before failWrite is set so that
    // the second FileError comes from the write alone.
    m_files.failMakeFolder = true;
    EXPECT_THROW(sessions.save({}), FileError);
    m_files.failMakeFolder = false;
    m_files.failWrite = true;
    EXPECT_THROW(sessions.save({}), FileError);

    // After all three failed saves the old bytes are unchanged and no temporary file is left
    // beside them.
    EXPECT_EQ(contents(path("sessions.json")), before);
    EXPECT_EQ(names(), QStringList{QStringLiteral("sessions.json")});

    // A real failure: a file where the folder should be.
    put(path("blocked"), "x");
    // Built with a path only, using the store's defaults for everything else.
    const SessionStore blocked(path("blocked") + QStringLiteral("/sessions.json"));
    EXPECT_THROW(blocked.save({good}), FileError);
    // None of the failed saves in this test logged anything; save reports failure only by
    // throwing.
    EXPECT_TRUE(m_log.lines().isEmpty()) << "saving logs nothing";
}

TEST(AppPaths, DataFolderIsPendrilInTheUsersDataFolder)
{
    // Relies on the test environment setting XDG_DATA_HOME; the assertion stops the test when it
    // is unset.
    const QString dataHome = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    ASSERT_FALSE(dataHome.isEmpty());
    EXPECT_EQ(AppPaths::dataDirectory(), dataHome + QStringLiteral("/Pendril"));
    EXPECT_EQ(AppPaths::file(QStringLiteral("tasks.json")),
              dataHome + QStringLiteral("/Pendril/tasks.json"));
    // Asking for the paths must not create the folder.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::dataDirectory()));
}

// For each text, the element-by-element Form::fromText must give the same list and the same error
// message as decoding the whole text with StrictJson and then calling Form::fromJson.
TEST(JsonForm, ReadsAListTextOneElementAtATimeFailingAsAWholeReadWould)
{
    using Form = JsonForm<QList<FocusSession>>;
    const QByteArray good = StrictJson::encode(test::minuteSession(1));
    const QByteArray noEnd = test::withMember(good, "end", {});
    const struct {
        QByteArray text;
        // The error of a whole read; empty when the text reads.
        QString error;
    } cases[] = {
        {test::arrayOf({good, good}), {}},
        {"[]", {}},
        {test::arrayOf({good, noEnd, good}), R"(session "end" is missing)"},
        // A fault of the text wins over a bad element before it, as when the text is parsed
        // before any element is read.
        {test::arrayOf({noEnd, good}) + " x", {}},
        {R"({"items": []})", "the file: expected an array, found an object"},
        {"3", "the document holds neither an object nor an array"},
    };
    for (const auto& c : cases) {
        QString whole;
        QString streamed;
        QList<FocusSession> wholeList;
        QList<FocusSession> streamedList;
        // A read that throws leaves its list empty, so the lists still compare equal when both
        // reads fail.
        try {
            wholeList = Form::fromJson(StrictJson::decode(c.text));
        } catch (const JsonError& error) {
            whole = error.message();
        }
        try {
            streamedList = Form::fromText(c.text);
        } catch (const JsonError& error) {
            streamed = error.message();
        }
        EXPECT_EQ(streamed, whole) << c.text.constData();
        EXPECT_EQ(streamedList, wholeList) << c.text.constData();
        // Where the expected error is empty, only agreement between the two reads is checked.
        if (!c.error.isEmpty()) {
            EXPECT_EQ(whole, c.error);
        }
    }
}

} // namespace pendril::storage_test
