/*
 * Tests the persistent defaults store through a fixture that points it at a file two folders deep
 * in a fresh temporary folder, then reads that file back as raw bytes or as JSON. Each test builds
 * the store with a clock frozen at one moment, so the name given to a damaged file that is set
 * aside can be predicted. Some tests also capture the log or replace the file-move operations to
 * reach failure paths. Round trips use a second instance on the same path, so a value passes only
 * if it reached the disk and not just memory.
 */
#include "platform/linux/DefaultsFile.h"

#include "core/Log.h"
#include "core/StrictJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using pendril::Clock;
using pendril::DefaultsValue;
namespace Log = pendril::Log;
namespace StrictJson = pendril::StrictJson;
// The type under test; the fixture takes its name so the suite is named after it.
using File = pendril::DefaultsFile;

namespace {

// The damaged-file test formats this moment in local time to predict the timestamp in the
// set-aside file's name.
const QDateTime fixedMoment = QDateTime::fromString("2025-03-14T13:30:05Z", Qt::ISODate);

// Every call of the returned clock gives the same moment, so names built from the time do not
// depend on when the test runs.
Clock fixedClock()
{
    return [] { return fixedMoment; };
}

// Each test gets its own temporary folder, which is removed with the fixture, so files from one
// test never reach another.
class DefaultsFile : public testing::Test {
protected:
    // Without a valid temporary folder every path below would point nowhere, so the test stops
    // here.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A file two folders below the temporary folder, so its folders do not exist yet.
    QString path() const { return m_dir.filePath("config/Pendril/defaults.json"); }
    QString folder() const { return QFileInfo(path()).absolutePath(); }

    // The folders are created first because the store's folders do not exist by default. An ASSERT
    // inside this void helper ends only the helper, not the calling test.
    void writeFile(const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(folder()));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Comparing the byte count written with the size catches a short write before a test
        // relies on the contents.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray fileBytes() const
    {
        QFile file(path());
        // A missing or unreadable file reads as empty bytes, so tests can compare contents without
        // opening the file themselves.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QJsonObject fileJson() const { return StrictJson::decode(fileBytes()).toObject(); }

    QStringList folderEntries() const
    {
        // Hidden files are listed too, so a leftover temporary or backup file whose name starts
        // with a dot would still show up.
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DefaultsFile, EveryKindComesBackAsItWasInANewInstance)
{
    // The list covers each kind DefaultsValue holds and its edge values: the 64-bit extremes, a
    // double with no fraction that must stay a double, the smallest subnormal double, non-ASCII
    // and quoted text, an empty string, and lists with one element, no elements and an empty
    // element.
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
        // The writer lives in its own block, so it is destroyed before the reader opens the file,
        // and the reader sees only what was written to disk.
        File writer(path(), fixedClock());
        for (const auto& [key, value] : values) {
            writer.setValue(key, value);
            // Reading back from the same instance checks the in-memory copy before the file is
            // involved.
            EXPECT_EQ(writer.value(key), value) << key;
        }
    }
    const File reader(path(), fixedClock());
    for (const auto& [key, value] : values) {
        const auto read = reader.value(key);
        ASSERT_TRUE(read.has_value()) << key;
        // Checking the alternative separately reports a change of kind on its own line, such as
        // 25.0 coming back as the integer 25.
        EXPECT_EQ(read->index(), value.index()) << key;
        EXPECT_EQ(*read, value) << key;
    }
    EXPECT_EQ(reader.value("absent"), std::nullopt);

    // The file holds every value in the typed form of a settings value in a backup.
    const QJsonObject json = fileJson();
    // Each entry is an object with a type tag and a value, so 25 and 25.0 are told apart by "int"
    // or "double" even though a JSON number does not keep that difference.
    EXPECT_EQ(json.value("int"), (QJsonObject{{"type", "int"}, {"value", 25}}));
    EXPECT_EQ(json.value("wholeDouble"), (QJsonObject{{"type", "double"}, {"value", 25.0}}));
    EXPECT_EQ(json.value("true"), (QJsonObject{{"type", "bool"}, {"value", true}}));
    EXPECT_EQ(json.value("oneElementList"),
              (QJsonObject{{"type", "strings"}, {"value", QJsonArray{"com.example.app"}}}));
}

TEST_F(DefaultsFile, AMissingFileReadsEmptyAndCreatesNothing)
{
    // Reading alone must not create the folders; they appear only with the first write.
    const File defaults(path(), fixedClock());
    EXPECT_EQ(defaults.value("focusMinutes"), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("config")));
}

TEST_F(DefaultsFile, TheFirstWriteMakesOwnerOnlyFoldersAndFile)
{
    File defaults(path(), fixedClock());
    defaults.setValue("focusMinutes", qint64(30));

    // Owner-only means read, write and search for the owner and nothing for group or others, that
    // is 0700; the file itself must be 0600, with no execute bit.
    const auto ownerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const auto folderBits = [](const QString& path) {
        // The user bits mirror the owner bits for the running user; compare the owner's alone.
        return QFileInfo(path).permissions() &
               (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                QFile::ExeOther);
    };
    EXPECT_EQ(folderBits(m_dir.filePath("config")), ownerOnlyFolder);
    EXPECT_EQ(folderBits(folder()), ownerOnlyFolder);
    EXPECT_EQ(folderBits(path()), QFile::ReadOwner | QFile::WriteOwner);
    // The atomic write leaves no temporary file behind.
    EXPECT_EQ(folderEntries(), QStringList{"defaults.json"});
}

TEST_F(DefaultsFile, AnExistingFolderKeepsItsPermissions)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // The folder is made 0755 beforehand, and the store must not narrow it to owner-only when it
    // writes into it.
    ASSERT_TRUE(QFile::setPermissions(folder(), open));

    File defaults(path(), fixedClock());
    defaults.setValue("key", true);
    // Masking with the bits set beforehand checks that each of them is still present.
    EXPECT_EQ(QFileInfo(folder()).permissions() & open, open);
}

TEST_F(DefaultsFile, EverySetAndRemoveRewritesTheFileAtOnce)
{
    File defaults(path(), fixedClock());
    defaults.setValue("a", qint64(1));
    defaults.setValue("b", QString("x"));
    // QJsonObject returns its keys sorted, so this order does not depend on the order of writing.
    EXPECT_EQ(fileJson().keys(), (QStringList{"a", "b"}));
    defaults.setValue("a", 2.5);
    // A fresh instance shows that changing "a" from an integer to a double reached the file at
    // once, while the first instance is still open.
    EXPECT_EQ(File(path(), fixedClock()).value("a"), DefaultsValue(2.5));
    defaults.remove("b");
    EXPECT_EQ(fileJson().keys(), QStringList{"a"});
    EXPECT_EQ(defaults.value("b"), std::nullopt);
}

TEST_F(DefaultsFile, EntriesOfAnUnknownKindAreKeptButNotRead)
{
    // Every entry except "good" is malformed in one way: an unknown type tag, a fraction tagged as
    // int, a list holding a number, a bare value without the typed wrapper, and a bool given as a
    // number.
    writeFile(R"({
        "date": {"type": "date", "value": 0},
        "fraction": {"type": "int", "value": 2.5},
        "mixedList": {"type": "strings", "value": ["a", 3]},
        "bare": 5,
        "wrongBool": {"type": "bool", "value": 1},
        "good": {"type": "int", "value": 3}
    })");
    File defaults(path(), fixedClock());
    // Malformed entries read as absent instead of being converted.
    for (const char* key : {"date", "fraction", "mixedList", "bare", "wrongBool"}) {
        EXPECT_EQ(defaults.value(key), std::nullopt) << key;
    }
    EXPECT_EQ(defaults.value("good"), DefaultsValue(qint64(3)));

    const QJsonObject before = fileJson();
    defaults.setValue("new", true);
    defaults.setValue("date", QString("replaced"));
    const QJsonObject after = fileJson();
    // Writing other keys leaves the unreadable entries exactly as they were, while "date" is
    // replaced because it was set.
    for (const char* key : {"fraction", "mixedList", "bare", "wrongBool", "good"}) {
        EXPECT_EQ(after.value(key), before.value(key)) << key;
    }
    EXPECT_EQ(File(path(), fixedClock()).value("date"), DefaultsValue(QString("replaced")));
}

TEST_F(DefaultsFile, ADamagedFileIsMovedAsideAndTheDefaultsStartEmpty)
{
    // The cases are a truncated object, a top-level array, an empty file, a top-level string, and
    // an object followed by trailing text; each must count as damaged.
    const QByteArray damaged[] = {"{\"a\": ", "[]", "", "\"text\"", "{\"a\": 1} trailing"};
    for (const QByteArray& bytes : damaged) {
        // Removing the folder between cases leaves only this case's set-aside file for the entry
        // count.
        QDir(folder()).removeRecursively();
        writeFile(bytes);
        Log::Capture log;
        File defaults(path(), fixedClock());

        EXPECT_EQ(defaults.value("a"), std::nullopt) << bytes.constData();
        EXPECT_FALSE(QFileInfo::exists(path())) << bytes.constData();
        const QStringList entries = folderEntries();
        ASSERT_EQ(entries.size(), 1) << bytes.constData();
        // The expected timestamp comes from the frozen moment in local time, followed by six
        // upper-case hexadecimal digits.
        const QString stamp = fixedMoment.toLocalTime().toString("yyyyMMdd-HHmmss");
        EXPECT_TRUE(QRegularExpression("^defaults\\.corrupt-" + stamp + "-[0-9A-F]{6}\\.json$")
                        .match(entries.first())
                        .hasMatch())
            << entries.first().toStdString();
        QFile aside(QDir(folder()).filePath(entries.first()));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        // The set-aside file keeps the exact damaged bytes.
        EXPECT_EQ(aside.readAll(), bytes);

        ASSERT_EQ(log.lines().size(), 1);
        EXPECT_TRUE(log.lines().first().startsWith("Pendril: couldn't read defaults.json ("));
        EXPECT_TRUE(log.lines().first().endsWith("); moved it to " + entries.first()))
            << log.lines().first().toStdString();

        // The name is free again, and the next set writes a fresh file.
        defaults.setValue("a", true);
        // After the move the original name is free, so the write lands in a new file that a new
        // instance can read.
        EXPECT_EQ(File(path(), fixedClock()).value("a"), DefaultsValue(true));
    }
}

TEST_F(DefaultsFile, ADamagedFileThatCannotBeMovedIsCopied)
{
    writeFile("not json");
    // Only the move is replaced, so the copy runs through the real file operations.
    File::FileMoves moves = File::FileMoves::real();
    moves.move = [](const QString&, const QString&) { return QString("move refused"); };
    Log::Capture log;
    File defaults(path(), fixedClock(), moves);

    // The original stays in place beside its copy, which gives two entries.
    EXPECT_EQ(folderEntries().size(), 2);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().contains("; copied it to defaults.corrupt-"));
    // With a copy made, the damaged original may be replaced.
    defaults.setValue("a", true);
    EXPECT_EQ(File(path(), fixedClock()).value("a"), DefaultsValue(true));
}

TEST_F(DefaultsFile, ADamagedFileThatCannotBeSetAsideIsNeverOverwritten)
{
    writeFile("not json");
    const auto refuse = [](const QString&, const QString&) { return QString("refused"); };
    Log::Capture log;
    // With both move and copy refused there is no backup, so the damaged file must not be
    // replaced.
    File defaults(path(), fixedClock(), {refuse, refuse});
    ASSERT_EQ(log.lines(), QStringList{"Pendril: couldn't read or back up defaults.json: refused"});

    defaults.setValue("a", qint64(7));
    EXPECT_EQ(defaults.value("a"), DefaultsValue(qint64(7)));
    // The value is set in memory only: the damaged bytes stay on disk and no temporary file is
    // left behind.
    EXPECT_EQ(fileBytes(), "not json");
    EXPECT_EQ(folderEntries(), QStringList{"defaults.json"});
    // The set adds exactly one log line to the one logged at construction.
    EXPECT_EQ(log.lines().size(), 2);
}

TEST_F(DefaultsFile, AFailedWriteIsLoggedAndTheValueStaysInMemory)
{
    // A regular file where the folder should be: creating the folder fails, even for root.
    QFile blocker(m_dir.filePath("config"));
    // Opening for writing creates an empty regular file named config where the store's folder
    // should go.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    File defaults(path(), fixedClock());
    // The capture starts after construction, so it counts only what the failed save logs.
    Log::Capture log;
    defaults.setValue("a", true);
    EXPECT_EQ(defaults.value("a"), DefaultsValue(true));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("Pendril: couldn't save defaults.json: "));
}

TEST_F(DefaultsFile, ANumberJsonCannotCarryIsKeptInMemoryOnly)
{
    File defaults(path(), fixedClock());
    defaults.setValue("kept", qint64(1));
    Log::Capture log;
    // A NaN cannot be written as a JSON number.
    defaults.setValue("volume", std::nan(""));

    const auto value = defaults.value("volume");
    ASSERT_TRUE(value && std::holds_alternative<double>(*value));
    EXPECT_TRUE(std::isnan(std::get<double>(*value)));
    // The rest of the file is still saved.
    EXPECT_EQ(fileJson().keys(), QStringList{"kept"});
    EXPECT_EQ(log.lines(),
              QStringList{"Pendril: left volume out of defaults.json: not a finite number"});
}

TEST_F(DefaultsFile, SuitesMapToTheirOwnFileAndAreOnlyOpenedWhenPresent)
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_EQ(File::standardPath(), config + "/Pendril/defaults.json");
    EXPECT_EQ(File::suitePath(u"com.corvan.vask"), config + "/com.corvan.vask/defaults.json");
    // Each name is rejected: the empty name, dot names that could step out of the config folder, a
    // path separator, a leading dot, and a space.
    for (const QString suite : {"", ".", "..", "../Pendril", "a/b", ".hidden", "com corvan"}) {
        EXPECT_EQ(File::suitePath(suite), std::nullopt) << suite.toStdString();
    }

    const QString suitePath = *File::suitePath(u"com.corvan.vask");
    // Removing the file first keeps the check independent of files left by earlier runs in the
    // user's real config folder.
    QFile::remove(suitePath);
    // For a suite without a file, openSuite gives null and must not create the file.
    EXPECT_EQ(File::openSuite(u"com.corvan.vask", fixedClock()), nullptr);
    EXPECT_FALSE(QFileInfo::exists(suitePath));

    File(suitePath, fixedClock()).setValue("focusMinutes", qint64(40));
    const auto suite = File::openSuite(u"com.corvan.vask", fixedClock());
    ASSERT_NE(suite, nullptr);
    EXPECT_EQ(suite->value("focusMinutes"), DefaultsValue(qint64(40)));
    // This test writes into the user's real config folder rather than the temporary one, so it
    // removes its file afterwards.
    QFile::remove(suitePath);
}
