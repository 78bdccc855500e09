/*
 * Tests the JSON-backed defaults store through a fixture that puts its file two folders deep
 * inside a temporary folder and gives each instance a fixed clock and a Berlin calendar, so the
 * stamps in set-aside file names can be predicted. A test opens one or more instances on the same
 * path. It checks what a fresh instance reads back, what lands on disk (modes, member text,
 * leftover files) and what gets logged. Writes are gathered into one per event-loop turn and
 * forced by flush(), the application's quit or the end of the object. Where a test must count or
 * break writes, a counting or failing file system replaces the local one.
 */
#include "platform/linux/files/DefaultsFile.h"

#include "core/base/Log.h"
#include "core/json/StrictJson.h"
#include "core/storage/LegacyMigration.h"
#include "support/EventLoop.h"
#include "support/FailingFileSystem.h"
#include "support/MemoryDefaults.h"
#include "support/TestFiles.h"
#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <map>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using pendril::Calendar;
using pendril::Clock;
using pendril::DefaultsValue;
using pendril::JsonValue;
using pendril::JsonWriter;
namespace Log = pendril::Log;
namespace StrictJson = pendril::StrictJson;
namespace test = pendril::test;
// The type under test; the fixture takes its name so that the suite is named after it.
using File = pendril::DefaultsFile;

namespace {

// The moment every instance's clock returns; the damaged-file test checks the name stamp derived
// from it on the Berlin calendar.
const QDateTime fixedMoment = QDateTime::fromString("2025-03-14T13:30:05Z", Qt::ISODate);

// The disk, counting the writes of whole files.
class CountingFileSystem : public pendril::LocalFileSystem {
public:
    // Counts each whole-file write and then hands it on unchanged, so a test can tell how many
    // times the store went to disk.
    void writePrivate(const QString& path, const QByteArray& bytes) const override
    {
        ++writes;
        LocalFileSystem::writePrivate(path, bytes);
    }

    // Mutable because writePrivate is const; the tests read it directly after each step.
    mutable int writes = 0;
};

// Each test gets a fresh temporary folder, which is removed when the fixture is destroyed.
class DefaultsFile : public testing::Test {
protected:
    // Every path below lies inside the temporary folder, so without it the test stops here.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A file two folders below the temporary folder, so its folders do not exist yet.
    QString path() const { return m_dir.filePath("config/Pendril/defaults.json"); }
    // The tests create this folder themselves only when a file must exist before the store opens.
    QString folder() const { return QFileInfo(path()).absolutePath(); }

    // Every instance gets the same path, the fixed clock and the Berlin calendar; only the file
    // system varies, and it defaults to the local disk.
    File open(const pendril::FileSystem& files = pendril::FileSystem::local()) const
    {
        return File(
            path(), files, [] { return fixedMoment; }, Calendar(test::zone("Europe/Berlin")));
    }

    // Makes the missing folders first, since path() lies two levels below the temporary folder; a
    // failed ASSERT in this void helper ends only the helper, not the test.
    void writeFile(const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(folder()));
        test::put(path(), bytes);
    }

    QByteArray fileText() const { return test::contents(path()); }

    // Gives the keys in the order the strict decoder yields them, so tests can compare the whole
    // set after a rewrite.
    QStringList fileKeys() const
    {
        QStringList keys;
        for (const JsonValue::Member& member : StrictJson::decode(fileText()).members()) {
            keys.append(member.keyText());
        }
        return keys;
    }

    // The file's member with the key, as the JSON text of an object that holds only it.
    QByteArray fileMember(std::string_view key) const
    {
        // Re-encoding through the writer puts the member in the store's own layout, so it can be
        // compared byte for byte before and after a rewrite; the key must be present in the file,
        // because find() is dereferenced as it is.
        JsonWriter json;
        json.beginObject();
        json.member(key, *StrictJson::decode(fileText()).find(key));
        json.endObject();
        return json.finish();
    }

    // Lists only files, hidden ones included, so leftover temporary files whose names start with a
    // dot are counted too.
    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

} // namespace

// Sets one value of each kind, including both ends of qint64, the smallest subnormal double, and
// empty text and lists. It then checks that a second instance reads each one back as the same
// variant alternative, not only as an equal value.
TEST_F(DefaultsFile, EveryKindComesBackAsItWasInANewInstance)
{
    const std::pair<const char*, DefaultsValue> values[] = {
        {"true", true},
        {"false", false},
        {"int", qint64(25)},
        {"intMax", std::numeric_limits<qint64>::max()},
        {"intMin", std::numeric_limits<qint64>::min()},
        {"wholeDouble", 25.0},
        {"double", 0.6},
        {"tinyDouble", 5e-324},
        {"text", QString("Café 🎧 \"quoted\"")},
        {"emptyText", QString()},
        {"oneElementList", QStringList{"com.example.app"}},
        {"emptyList", QStringList{}},
        {"list", QStringList{"a", "", "b"}},
    };
    {
        // The scope destroys the writer, which writes its pending changes, before the reader opens
        // the file.
        File writer = open();
        for (const auto& [key, value] : values) {
            writer.setValue(key, value);
            EXPECT_EQ(writer.value(key), value) << key;
        }
    }
    const File reader = open();
    for (const auto& [key, value] : values) {
        const auto read = reader.value(key);
        ASSERT_TRUE(read.has_value()) << key;
        // Comparing the index catches 25.0 coming back as the integer 25, because the file writes
        // that whole double as 25.
        EXPECT_EQ(read->index(), value.index()) << key;
        EXPECT_EQ(*read, value) << key;
    }
    EXPECT_EQ(reader.value("absent"), std::nullopt);

    // The file holds every value in the typed form of a settings value in a backup.
    const QByteArray text = fileText();
    // The raw strings match the writer's four-space indentation exactly; wholeDouble keeps the
    // type double even though its value is written as 25.
    for (const char* member : {
             R"("int": {
        "type": "int",
        "value": 25
    })",
             R"("wholeDouble": {
        "type": "double",
        "value": 25
    })",
             R"("true": {
        "type": "bool",
        "value": true
    })",
             R"("oneElementList": {
        "type": "strings",
        "value": [
            "com.example.app"
        ]
    })"}) {
        EXPECT_TRUE(text.contains(member)) << member << "\n" << text.constData();
    }
}

TEST_F(DefaultsFile, AMissingFileReadsEmptyAndCreatesNothing)
{
    // Opening only reads the file, so with no file there not even the folders are created.
    const File defaults = open();
    EXPECT_EQ(defaults.value("focusMinutes"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("config")));
}

TEST_F(DefaultsFile, TheFirstWriteMakesOwnerOnlyFoldersAndFile)
{
    // The first write must create both missing folders with mode 0700 and the file with mode 0600.
    File defaults = open();
    defaults.setValue("focusMinutes", qint64(30));
    defaults.flush();
    EXPECT_EQ(test::modeOf(m_dir.filePath("config")), 0700u);
    EXPECT_EQ(test::modeOf(folder()), 0700u);
    EXPECT_EQ(test::modeOf(path()), 0600u);
    // The atomic write leaves no temporary file behind.
    EXPECT_EQ(folderEntries(), QStringList{"defaults.json"});

    // An existing folder keeps its own permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    // After the folder is opened up to 0755, a later write leaves that mode alone but still writes
    // the file as 0600.
    defaults.setValue("focusMinutes", qint64(31));
    defaults.flush();
    EXPECT_EQ(test::modeOf(folder()), 0755u);
    EXPECT_EQ(test::modeOf(path()), 0600u);
}

// Settings linked into a synced folder stay linked: each write goes to the file the link leads
// to, and a new instance reads them from there.
TEST_F(DefaultsFile, ASettingsFileLinkedElsewhereIsWrittenThroughTheLink)
{
    // The real file lives outside the config folder, and path() becomes a symlink to it.
    const QString synced = m_dir.filePath("synced/defaults.json");
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(synced).absolutePath()));
    test::put(synced, "{}");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(synced).constData(), QFile::encodeName(path()).constData()), 0);
    // Two separate instances each write through the link, which shows whether a rewrite replaced
    // the link with a plain file.
    for (const qint64 minutes : {30, 31}) {
        File defaults = open();
        defaults.setValue("focusMinutes", minutes);
        defaults.flush();
    }
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(test::modeOf(synced), 0600u);
    EXPECT_EQ(open().value("focusMinutes"), DefaultsValue(qint64(31)));
    EXPECT_TRUE(test::contents(synced).contains("31"));
}

TEST_F(DefaultsFile, ChangesAreWrittenOncePerEventLoopTurnAndWhenItEnds)
{
    // Declared outside the block so the count can still be read after the store is destroyed.
    CountingFileSystem files;
    {
        File defaults = open(files);
        // A change counts at once in memory; the file follows on the next turn of the loop,
        // once for all the changes of this one.
        for (int step = 0; step <= 10; ++step) {
            // Eleven values from 0.0 to 1.0, then b is set and removed; none of these may reach
            // the disk before the loop turns.
            defaults.setValue("musicVolume", step / 10.0);
        }
        defaults.setValue("b", QString("x"));
        defaults.remove("b");
        EXPECT_EQ(defaults.value("musicVolume"), DefaultsValue(1.0));
        EXPECT_EQ(defaults.value("b"), std::nullopt);
        EXPECT_EQ(files.writes, 0);
        // One turn of the loop writes all of them at once, and b is absent because it was removed
        // before the write.
        test::runEventLoop(0);
        EXPECT_EQ(files.writes, 1);
        EXPECT_EQ(fileKeys(), QStringList{"musicVolume"});
        EXPECT_EQ(open().value("musicVolume"), DefaultsValue(1.0));
        // A turn without changes writes nothing.
        test::runEventLoop(0);
        EXPECT_EQ(files.writes, 1);

        // The application's quit writes what is pending at once.
        defaults.setValue("a", qint64(1));
        // Emitting aboutToQuit directly acts as the application quitting; the store writes inside
        // its handler, so the count is 2 right after.
        ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                              Qt::DirectConnection));
        EXPECT_EQ(files.writes, 2);
        EXPECT_EQ(open().value("a"), DefaultsValue(qint64(1)));
        test::runEventLoop(0);
        EXPECT_EQ(files.writes, 2);

        // So do flush() and the end of the object.
        defaults.setValue("a", qint64(2));
        defaults.flush();
        EXPECT_EQ(files.writes, 3);
        // A second flush with nothing pending writes nothing.
        defaults.flush();
        EXPECT_EQ(files.writes, 3);
        // Left pending so the object's end at the close of the block must write it, which makes
        // the count 4.
        defaults.setValue("a", qint64(3));
    }
    EXPECT_EQ(files.writes, 4);
    EXPECT_EQ(open().value("a"), DefaultsValue(qint64(3)));
    // Once gone, the object no longer answers the quit.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                          Qt::DirectConnection));
    // The destroyed object has stopped listening to the quit, so the count stays at 4.
    EXPECT_EQ(files.writes, 4);
}

TEST_F(DefaultsFile, EntriesOfAnUnknownKindAreKeptButNotRead)
{
    // Five entries fail the strict typing: an unknown type, a fractional int, a list holding a
    // number, a bare value with no type, and a bool written as 1.
    writeFile(R"({
        "date": {"type": "date", "value": 0},
        "fraction": {"type": "int", "value": 2.5},
        "mixedList": {"type": "strings", "value": ["a", 3]},
        "bare": 5,
        "wrongBool": {"type": "bool", "value": 1},
        "good": {"type": "int", "value": 3}
    })");
    File defaults = open();
    for (const char* key : {"date", "fraction", "mixedList", "bare", "wrongBool"}) {
        EXPECT_EQ(defaults.value(key), std::nullopt) << key;
    }
    EXPECT_EQ(defaults.value("good"), DefaultsValue(qint64(3)));

    std::map<std::string_view, QByteArray> before;
    // date is left out because the test replaces it; every other entry must survive a rewrite byte
    // for byte.
    const std::string_view kept[] = {"fraction", "mixedList", "bare", "wrongBool", "good"};
    for (const std::string_view key : kept) {
        before[key] = fileMember(key);
    }
    defaults.setValue("new", true);
    // Setting a value of a known kind over an unreadable entry replaces it, and a new instance can
    // read it.
    defaults.setValue("date", QString("replaced"));
    defaults.flush();
    for (const std::string_view key : kept) {
        EXPECT_EQ(fileMember(key), before[key]) << key;
    }
    EXPECT_EQ(open().value("date"), DefaultsValue(QString("replaced")));
}

TEST_F(DefaultsFile, AnEntryItCannotReadStillCountsAsStored)
{
    writeFile(R"({"focusMinutes": {"type": "date", "value": 0}})");
    File defaults = open();
    // An entry of an unknown type still makes contains() true, and the migration relies on that
    // check.
    EXPECT_TRUE(defaults.contains("focusMinutes"));
    EXPECT_FALSE(defaults.contains("shortBreakMinutes"));

    // Settings copied from the older product never replace it.
    pendril::test::MemoryDefaults old;
    old.setValue("focusMinutes", qint64(50));
    old.setValue("shortBreakMinutes", qint64(10));
    // copyDefaults returns how many keys it copied: 1, only shortBreakMinutes, because
    // focusMinutes already counts as stored.
    EXPECT_EQ(pendril::LegacyMigration::copyDefaults({"focusMinutes", "shortBreakMinutes"}, old,
                                                     defaults),
              1);
    EXPECT_EQ(defaults.value("focusMinutes"), std::nullopt);
    EXPECT_EQ(defaults.value("shortBreakMinutes"), DefaultsValue(qint64(10)));
    defaults.flush();
    // After the flush the file still holds the unreadable date entry under focusMinutes.
    EXPECT_TRUE(fileMember("focusMinutes").contains("date"));
}

TEST_F(DefaultsFile, OfARepeatedKeyTheLastEntryCounts)
{
    // readLast ends with its readable entry and foreignLast with its unreadable one, so the rule
    // is tested both ways.
    writeFile(R"({
        "readLast": {"type": "date", "value": 0},
        "readLast": {"type": "int", "value": 3},
        "foreignLast": {"type": "int", "value": 3},
        "foreignLast": {"type": "date", "value": 0}
    })");
    File defaults = open();
    EXPECT_EQ(defaults.value("readLast"), DefaultsValue(qint64(3)));
    EXPECT_EQ(defaults.value("foreignLast"), std::nullopt);

    defaults.setValue("new", true);
    defaults.flush();
    // After a rewrite each repeated key appears once, and foreignLast keeps its last, unreadable
    // entry exactly.
    EXPECT_EQ(fileKeys(), (QStringList{"foreignLast", "new", "readLast"}));
    EXPECT_EQ(fileMember("foreignLast"), QByteArray(R"({
    "foreignLast": {
        "type": "date",
        "value": 0
    }
}
)"));
}

TEST_F(DefaultsFile, AWriteCutShortLeavesNothingBehindForTheNextStart)
{
    writeFile(R"({"a": {"type": "bool", "value": true}})");
    // A hidden temporary named after this file is what an interrupted atomic write leaves behind;
    // one named after another file must be left alone.
    test::put(QDir(folder()).filePath(".defaults.json.Ab12Cd"), "half a file");
    test::put(QDir(folder()).filePath(".other.json.Ab12Cd"), "not this file's");
    Log::Capture log;
    const File defaults = open();
    EXPECT_EQ(defaults.value("a"), DefaultsValue(true));
    QStringList left =
        QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{".other.json.Ab12Cd", "defaults.json"}));
    // Removing the leftover is logged once.
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(DefaultsFile, ADamagedFileIsMovedAsideAndTheDefaultsStartEmpty)
{
    // A cut-off object, an array, empty text, a bare string and trailing text: the strict decoder
    // must refuse each one.
    const QByteArray damaged[] = {"{\"a\": ", "[]", "", "\"text\"", "{\"a\": 1} trailing"};
    for (const QByteArray& bytes : damaged) {
        // Each case starts without the folder, so only this case's set-aside file is counted.
        QDir(folder()).removeRecursively();
        writeFile(bytes);
        Log::Capture log;
        File defaults = open();

        EXPECT_EQ(defaults.value("a"), std::nullopt) << bytes.constData();
        // The damaged file is moved rather than copied, which leaves the name free.
        EXPECT_FALSE(QFileInfo::exists(path())) << bytes.constData();
        const QStringList entries = folderEntries();
        ASSERT_EQ(entries.size(), 1) << bytes.constData();
        // The stamp is the moment on the calendar's wall clock (Berlin is an hour ahead).
        EXPECT_TRUE(QRegularExpression("^defaults\\.corrupt-20250314-143005-[0-9A-F]{6}\\.json$")
                        .match(entries.first())
                        .hasMatch())
            << entries.first().toStdString();
        // The set-aside file keeps the exact bytes, even when they are empty.
        EXPECT_EQ(test::contents(QDir(folder()).filePath(entries.first())), bytes);
        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith("Pendril: couldn't read defaults.json ("));
        EXPECT_TRUE(log.lines().first().endsWith("); moved it to " + entries.first()))
            << log.lines().first().toStdString();

        // The name is free again, and the next set writes a fresh file.
        defaults.setValue("a", true);
        defaults.flush();
        EXPECT_EQ(open().value("a"), DefaultsValue(true));
    }
}

TEST_F(DefaultsFile, AFilePastTheSizeOfAnyRealSettingsIsSetAsideUnread)
{
    // A valid file of the given size: one entry, then spaces.
    const auto padded = [](qint64 size) {
        // Padding with spaces keeps the JSON valid, so only the size decides the outcome; the size
        // must be at least as long as the text.
        QByteArray text = R"({"a": {"type": "bool", "value": true}})";
        text.append(QByteArray(size - text.size(), ' '));
        return text;
    };
    struct Case {
        const char* what;
        qint64 size;
        bool sparse;
        bool read;
    };
    // A file at maxFileSize is read and one a byte larger is moved aside; the sparse case makes a
    // large file without writing its bytes.
    const Case cases[] = {
        {"at the limit", File::maxFileSize, false, true},
        {"a byte past it", File::maxFileSize + 1, false, false},
        // What made the start wait seconds: refused by its size, never read.
        {"120 MB", 120'000'000, true, false},
    };
    for (const Case& c : cases) {
        QDir(folder()).removeRecursively();
        if (c.sparse) {
            ASSERT_TRUE(QDir().mkpath(folder()));
            QFile file(path());
            // Resizing a newly created file extends it with zeros up to c.size bytes.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(c.size));
        } else {
            writeFile(padded(c.size));
        }
        Log::Capture log;
        const File defaults = open();
        if (c.read) {
            EXPECT_EQ(defaults.value("a"), DefaultsValue(true)) << c.what;
            // When the file was read, unreadableAtOpening reports nothing.
            EXPECT_EQ(defaults.unreadableAtOpening(), std::nullopt) << c.what;
            EXPECT_TRUE(log.lines().isEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(defaults.value("a"), std::nullopt) << c.what;
        EXPECT_FALSE(QFileInfo::exists(path())) << c.what;
        const QStringList entries = folderEntries();
        ASSERT_EQ(entries.size(), 1) << c.what;
        // The moved file keeps its full size, which shows it was set aside and not truncated or
        // rewritten.
        EXPECT_EQ(QFileInfo(QDir(folder()).filePath(entries.first())).size(), c.size);
        // The report's first field is the set-aside name and its last is the file's own name.
        EXPECT_EQ(defaults.unreadableAtOpening(),
                  (pendril::Defaults::Unreadable{entries.first(), std::nullopt,
                                                 QStringLiteral("defaults.json")}))
            << c.what;
        EXPECT_EQ(log.lines(),
                  QStringList{"Pendril: couldn't read defaults.json (it holds more than 1 MB, "
                              "more than a settings file can); moved it to " +
                              entries.first()})
            << c.what;
    }
}

TEST_F(DefaultsFile, ADamagedFileThatCannotBeMovedIsCopied)
{
    writeFile("not json");
    test::FailingFileSystem files;
    // Moving fails, so the store falls back to copying; the original then stays beside its copy,
    // which gives two entries.
    files.failMove = true;
    Log::Capture log;
    File defaults = open(files);

    EXPECT_EQ(folderEntries().size(), 2);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains("; copied it to defaults.corrupt-"));
    // With a copy made, the damaged original may be replaced.
    defaults.setValue("a", true);
    defaults.flush();
    EXPECT_EQ(open().value("a"), DefaultsValue(true));
}

TEST_F(DefaultsFile, ADamagedFileThatCannotBeSetAsideIsNeverOverwritten)
{
    writeFile("not json");
    test::FailingFileSystem files;
    files.failMove = true;
    // With both moving and copying refused, the damaged bytes exist nowhere else.
    files.failCopy = true;
    Log::Capture log;
    File defaults = open(files);
    EXPECT_EQ(log.lines(), QStringList{"Pendril: couldn't read or back up defaults.json: " +
                                       test::FailingFileSystem::detail("move")});

    // The value is kept in memory, but the write is held back so the original bytes stay; this
    // adds the second log line.
    defaults.setValue("a", qint64(7));
    defaults.flush();
    EXPECT_EQ(defaults.value("a"), DefaultsValue(qint64(7)));
    EXPECT_EQ(test::contents(path()), "not json");
    EXPECT_EQ(folderEntries(), QStringList{"defaults.json"});
    EXPECT_EQ(log.lines().size(), 2);
}

TEST_F(DefaultsFile, AFailedWriteIsLoggedAndTheValueStaysInMemory)
{
    test::FailingFileSystem files;
    File defaults = open(files);
    defaults.setValue("a", true);
    defaults.flush();
    // Failing writes only begins after the first flush succeeded, so the disk holds true.
    files.failWrite = true;
    Log::Capture log;
    defaults.setValue("a", false);
    // Also when the write happens on the next turn of the event loop.
    test::runEventLoop(0);
    EXPECT_EQ(defaults.value("a"), DefaultsValue(false));
    EXPECT_EQ(log.lines(), QStringList{"Pendril: " + test::FailingFileSystem::detail("write")});
    EXPECT_EQ(open().value("a"), DefaultsValue(true));
}

TEST_F(DefaultsFile, AnOwnerDecidesWhenToWriteAndAFailedWriteStaysPending)
{
    test::FailingFileSystem files;
    File defaults = open(files);
    QStringList told;
    // Hands saving to an owner: each change calls the callback with the file's name instead of
    // scheduling a write.
    defaults.deferSaves([&told](const QString& fileName) { told << fileName; });

    // Changes are told, and written neither on the next turn nor at the quit.
    defaults.setValue("a", qint64(1));
    defaults.setValue("b", true);
    test::runEventLoop(0);
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                          Qt::DirectConnection));
    // One call per change, two changes, and neither the loop turn nor the quit wrote the file.
    EXPECT_EQ(told, QStringList({"defaults.json", "defaults.json"}));
    EXPECT_FALSE(QFileInfo::exists(path()));

    // A failed write says why and keeps the changes for the next one.
    files.failWrite = true;
    // save() throws on failure and keeps the changes pending, so the next save writes both of
    // them.
    EXPECT_THROW(defaults.save(), pendril::FileError);
    EXPECT_FALSE(QFileInfo::exists(path()));
    files.failWrite = false;
    defaults.save();
    EXPECT_EQ(open().value("a"), DefaultsValue(qint64(1)));
    EXPECT_EQ(open().value("b"), DefaultsValue(true));

    // Given back, the store writes by itself again.
    defaults.deferSaves({});
    defaults.setValue("a", qint64(2));
    test::runEventLoop(0);
    EXPECT_EQ(open().value("a"), DefaultsValue(qint64(2)));
    // The callback is not called again once it has been cleared.
    EXPECT_EQ(told.size(), 2);
}

TEST_F(DefaultsFile, ANumberJsonCannotCarryIsKeptInMemoryOnly)
{
    File defaults = open();
    defaults.setValue("kept", qint64(1));
    Log::Capture log;
    // NaN has no JSON form, so it stays in memory as a double but is left out of the file, with a
    // log line.
    defaults.setValue("volume", std::nan(""));
    defaults.flush();

    const auto value = defaults.value("volume");
    ASSERT_TRUE(value && std::holds_alternative<double>(*value));
    EXPECT_TRUE(std::isnan(std::get<double>(*value)));
    // The rest of the file is still saved.
    EXPECT_EQ(fileKeys(), QStringList{"kept"});
    EXPECT_EQ(log.lines(),
              QStringList{"Pendril: left volume out of defaults.json: not a finite number"});
}

TEST_F(DefaultsFile, SuitesMapToTheirOwnFileAndAreOnlyOpenedWhenPresent)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The standard file sits under the generic config location in a folder of its own, and a suite
    // maps to a folder named after the suite.
    EXPECT_EQ(File::standardPath(), config + "/Pendril/defaults.json");
    EXPECT_EQ(File::suitePath(u"com.corvan.vask"), config + "/com.corvan.vask/defaults.json");
    // Empty names, dot names, paths, hidden names and names with spaces are all refused, so no
    // suite path can point outside its own folder.
    for (const QString suite : {"", ".", "..", "../Pendril", "a/b", ".hidden", "com corvan"}) {
        EXPECT_EQ(File::suitePath(suite), std::nullopt) << suite.toStdString();
    }

    const QString suitePath = *File::suitePath(u"com.corvan.vask");
    QFile::remove(suitePath);
    // openSuite returns null for a missing file and creates nothing.
    EXPECT_EQ(File::openSuite(u"com.corvan.vask"), nullptr);
    EXPECT_FALSE(QFileInfo::exists(suitePath));

    // The temporary object is destroyed at the end of the statement, so its pending value is
    // written before openSuite reads the file.
    File(suitePath).setValue("focusMinutes", qint64(40));
    const auto suite = File::openSuite(u"com.corvan.vask");
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->value("focusMinutes"), DefaultsValue(qint64(40)));
    // This path is in the real config location, not in the temporary folder, so the test removes
    // the file itself.
    QFile::remove(suitePath);
}
