#include "core/storage/FileSystem.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using pendril::FileError;
using pendril::FileSystem;
using pendril::test::contents;
using pendril::test::modeOf;
using pendril::test::put;

namespace {

// Named after the type under test, so that its tests run as LocalFileSystem.*.
class LocalFileSystem : public testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir m_dir;
    pendril::LocalFileSystem m_files;
};

} // namespace

TEST_F(LocalFileSystem, MoveAndCopyNeverReplaceAnExistingFile)
{
    put(path("a.json"), "old");
    put(path("b.json"), "taken");

    EXPECT_THROW(m_files.move(path("a.json"), path("b.json")), FileError);
    EXPECT_THROW(m_files.copy(path("a.json"), path("b.json")), FileError);
    EXPECT_EQ(contents(path("a.json")), "old");
    EXPECT_EQ(contents(path("b.json")), "taken");

    m_files.copy(path("a.json"), path("c.json"));
    EXPECT_EQ(contents(path("a.json")), "old");
    EXPECT_EQ(contents(path("c.json")), "old");

    m_files.move(path("a.json"), path("d.json"));
    EXPECT_FALSE(QFile::exists(path("a.json")));
    EXPECT_EQ(contents(path("d.json")), "old");

    // A failed copy leaves nothing behind at the target.
    EXPECT_THROW(m_files.copy(path("missing.json"), path("e.json")), FileError);
    EXPECT_FALSE(QFile::exists(path("e.json")));
}

TEST_F(LocalFileSystem, ErrorsNameTheFileAndTheSystemError)
{
    put(path("a.json"), "old");
    put(path("b.json"), "taken");
    try {
        m_files.move(path("a.json"), path("b.json"));
        FAIL() << "the move replaced a file";
    } catch (const FileError& error) {
        // The user reads the system's words; the journal also gets the symbol and the number.
        EXPECT_EQ(error.message(), QStringLiteral("couldn't move a.json to b.json: File exists"));
        EXPECT_EQ(error.detail(),
                  QStringLiteral("couldn't move a.json to b.json: File exists (EEXIST, errno 17)"));
        EXPECT_EQ(QString::fromUtf8(error.what()), error.detail());
    }
}

TEST_F(LocalFileSystem, MakeFolderCreatesMissingFoldersOwnerOnlyAndKeepsExistingOnes)
{
    const mode_t previousMask = ::umask(022);
    const QString existing = path("existing");
    ASSERT_TRUE(QDir().mkdir(existing));
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0755), 0);

    m_files.makeFolder(existing + QStringLiteral("/one/two"));
    EXPECT_EQ(modeOf(existing), 0755u);
    EXPECT_EQ(modeOf(existing + QStringLiteral("/one")), 0700u);
    EXPECT_EQ(modeOf(existing + QStringLiteral("/one/two")), 0700u);

    m_files.makeFolder(existing); // already there: no error, nothing changes
    EXPECT_EQ(modeOf(existing), 0755u);

    // A regular file in the way cannot become a folder, even for root.
    put(path("file"), "x");
    EXPECT_THROW(m_files.makeFolder(path("file") + QStringLiteral("/sub")), FileError);
    EXPECT_THROW(m_files.makeFolder(path("file")), FileError);
    ::umask(previousMask);
}

TEST_F(LocalFileSystem, WriteReplacesWholeOrNotAtAll)
{
    m_files.write(path("a.json"), "first");
    m_files.write(path("a.json"), "second, longer");
    EXPECT_EQ(contents(path("a.json")), "second, longer");

    // A folder at the path cannot be replaced by a file; nothing else appears beside it.
    ASSERT_TRUE(QDir().mkdir(path("folder.json")));
    EXPECT_THROW(m_files.write(path("folder.json"), "x"), FileError);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"a.json", "folder.json"}));
}

TEST_F(LocalFileSystem, WritePrivateGivesTheOwnerAloneTheFileWhateverTheUmaskOrTheOldMode)
{
    const mode_t previousMask = ::umask(0);
    m_files.writePrivate(path("a.json"), "first");
    EXPECT_EQ(modeOf(path("a.json")), 0600u);

    ASSERT_EQ(::chmod(QFile::encodeName(path("a.json")).constData(), 0644), 0);
    m_files.writePrivate(path("a.json"), "second, longer");
    EXPECT_EQ(modeOf(path("a.json")), 0600u);
    EXPECT_EQ(contents(path("a.json")), "second, longer");
    ::umask(previousMask);

    // A stricter mode stays.
    ASSERT_EQ(::chmod(QFile::encodeName(path("a.json")).constData(), 0400), 0);
    m_files.writePrivate(path("a.json"), "third");
    EXPECT_EQ(modeOf(path("a.json")), 0400u);
    ASSERT_EQ(::chmod(QFile::encodeName(path("a.json")).constData(), 0600), 0);

    // A folder at the path stays; the temporary file does not.
    ASSERT_TRUE(QDir().mkpath(path("folder.json/inner")));
    EXPECT_THROW(m_files.writePrivate(path("folder.json"), "x"), FileError);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"a.json", "folder.json"}));
}

// A data file linked into another folder (a synced one, say) stays a link: what it leads to is
// replaced, with its temporary file beside it, and gets the owner-only mode.
TEST_F(LocalFileSystem, WritePrivateWritesThroughALinkToTheFileItLeadsTo)
{
    const struct {
        const char* name;
        // Links made in "data", each name to its target, in order.
        std::vector<std::pair<const char*, const char*>> links;
        bool targetThere;
    } cases[] = {
        {"relative link", {{"tasks.json", "../synced/tasks.json"}}, true},
        {"absolute link", {{"tasks.json", "@/synced/tasks.json"}}, true},
        {"chain of links",
         {{"tasks.json", "middle.json"}, {"middle.json", "../synced/tasks.json"}},
         true},
        {"link to a file not made yet", {{"tasks.json", "../synced/tasks.json"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString data = dir.filePath(QStringLiteral("data"));
        const QString synced = dir.filePath(QStringLiteral("synced"));
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(QDir().mkpath(synced));
        const QString target = synced + QStringLiteral("/tasks.json");
        if (c.targetThere) {
            put(target, "old");
            ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
        }
        for (const auto& [name, to] : c.links) {
            const QString linkTarget =
                to[0] == '@' ? dir.path() + QString::fromUtf8(to + 1) : QString::fromUtf8(to);
            ASSERT_EQ(
                ::symlink(QFile::encodeName(linkTarget).constData(),
                          QFile::encodeName(data + u'/' + QString::fromUtf8(name)).constData()),
                0);
        }
        const auto entries = [](const QString& folder) {
            QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                       QDir::NoDotAndDotDot | QDir::System);
            names.sort();
            return names;
        };
        const QStringList dataBefore = entries(data);

        m_files.writePrivate(data + QStringLiteral("/tasks.json"), "new");
        m_files.writePrivate(data + QStringLiteral("/tasks.json"), "newer");

        EXPECT_TRUE(QFileInfo(data + QStringLiteral("/tasks.json")).isSymLink());
        EXPECT_EQ(contents(target), "newer");
        EXPECT_EQ(modeOf(target), 0600u);
        EXPECT_EQ(entries(data), dataBefore);
        EXPECT_EQ(entries(synced), QStringList{QStringLiteral("tasks.json")});
    }
}

// What a link cannot lead a write to: a chain without end, a folder, anything but a regular
// file, a folder that is not there. Nothing is replaced, nothing is left behind.
TEST_F(LocalFileSystem, WritePrivateRefusesALinkThatLeadsNowhereItCanWrite)
{
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    const struct {
        const char* name;
        const char* target;
        const char* error;
    } cases[] = {
        {"itself.json", "itself.json", "Too many levels of symbolic links"},
        {"loop.json", "loop-back.json", "Too many levels of symbolic links"},
        {"folder.json", "folder", "Is a directory"},
        {"pipe.json", "pipe", "Invalid argument"},
        {"nowhere.json", "missing/tasks.json", "No such file or directory"},
    };
    ASSERT_EQ(::symlink("loop.json", QFile::encodeName(path("loop-back.json")).constData()), 0);
    for (const auto& c : cases) {
        ASSERT_EQ(::symlink(c.target, QFile::encodeName(path(c.name)).constData()), 0) << c.name;
    }
    QStringList before =
        QDir(m_dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            m_files.writePrivate(path(c.name), "x");
            FAIL() << "written";
        } catch (const FileError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("couldn't write ") +
                                           QString::fromUtf8(c.name) + QStringLiteral(": ") +
                                           QString::fromUtf8(c.error));
        }
        EXPECT_EQ(QFile::symLinkTarget(path(c.name)),
                  QFileInfo(m_dir.path() + u'/' + QString::fromUtf8(c.target)).absoluteFilePath());
    }
    EXPECT_EQ(QDir(m_dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              before);
    EXPECT_TRUE(QDir(path("folder")).isEmpty());
}

TEST_F(LocalFileSystem, ReadChecksTheSizeBeforeReading)
{
    put(path("small.json"), "12345");
    EXPECT_EQ(m_files.read(path("small.json"), 5), QByteArray("12345"));
    EXPECT_EQ(m_files.read(path("small.json"), 4), std::nullopt);
    EXPECT_EQ(m_files.read(path("small.json"), FileSystem::noLimit), QByteArray("12345"));

    // A sparse file of 5 GB is refused at once, without reading it into memory.
    QFile huge(path("huge.json"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    if (!huge.resize(5LL * 1024 * 1024 * 1024)) {
        GTEST_SKIP() << "no sparse files here";
    }
    huge.close();
    EXPECT_EQ(m_files.read(path("huge.json"), 50 * 1024 * 1024), std::nullopt);

    EXPECT_THROW(m_files.read(path("missing.json"), 10), FileError);
    ASSERT_TRUE(QDir().mkdir(path("folder.json")));
    EXPECT_THROW(m_files.read(path("folder.json"), 10), FileError);
}

TEST_F(LocalFileSystem, ExistsFollowsLinksAndRefusesToGuess)
{
    put(path("file.json"), "x");
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    ASSERT_TRUE(QFile::link(path("file.json"), path("link.json")));
    ASSERT_TRUE(QFile::link(path("gone.json"), path("dangling.json")));
    const std::pair<const char*, bool> cases[] = {
        {"file.json", true},
        {"folder", true},
        {"link.json", true},
        {"missing.json", false},
        {"file.json/inside.json", false},
        {"folder/missing.json", false},
    };
    for (const auto& [name, exists] : cases) {
        EXPECT_EQ(m_files.exists(path(name)), exists) << name;
    }
    // A link that leads nowhere, on the way or at the end (a share not mounted yet), is no
    // missing file: it may be there once the share is.
    ASSERT_TRUE(QFile::link(path("unmounted/Pendril"), path("Pendril")));
    for (const char* name : {"dangling.json", "Pendril/tasks.json", "Pendril/Backups/a.json"}) {
        try {
            m_files.exists(path(name));
            ADD_FAILURE() << name << " was told apart";
        } catch (const pendril::MissingLinkTarget& error) {
            const bool folder = QByteArray(name).startsWith("Pendril");
            EXPECT_EQ(error.message(),
                      folder ? QStringLiteral("Pendril links to ") + path("unmounted/Pendril") +
                                   QStringLiteral(", which isn't there")
                             : QStringLiteral("dangling.json links to ") + path("gone.json") +
                                   QStringLiteral(", which isn't there"))
                << name;
        }
    }
    // A path through a loop of links cannot be told apart from a file that is there.
    ASSERT_TRUE(QFile::link(path("loop"), path("loop")));
    EXPECT_THROW(m_files.exists(path("loop/file.json")), FileError);
}

TEST_F(LocalFileSystem, ListingHoldsRegularFilesWithSizesAndMarksLinks)
{
    put(path("a.json"), "abc");
    put(path(".hidden"), "");
    ASSERT_TRUE(QDir().mkpath(path("folder.json")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe.json")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path("a.json"), path("link.json")));
    ASSERT_TRUE(QFile::link(path("folder.json"), path("folder-link.json")));
    ASSERT_TRUE(QFile::link(path("gone.json"), path("dangling.json")));

    QList<pendril::FileEntry> listed = m_files.listFiles(m_dir.path());
    std::sort(listed.begin(), listed.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(listed, (QList<pendril::FileEntry>{
                          {".hidden", 0, false}, {"a.json", 3, false}, {"link.json", 3, true}}));

    EXPECT_TRUE(m_files.listFiles(path("missing")).isEmpty());
    try {
        m_files.listFiles(path("a.json"));
        FAIL() << "a file was listed as a folder";
    } catch (const FileError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("couldn't list the folder a.json: Not a "
                                                  "directory"));
    }
}

TEST_F(LocalFileSystem, RemoveTakesOnlyRegularFiles)
{
    put(path("a.json"), "abc");
    ASSERT_TRUE(QDir().mkpath(path("folder.json")));
    ASSERT_TRUE(QFile::link(path("a.json"), path("link.json")));

    EXPECT_THROW(m_files.remove(path("folder.json")), FileError);
    EXPECT_THROW(m_files.remove(path("link.json")), FileError);
    EXPECT_THROW(m_files.remove(path("missing.json")), FileError);
    EXPECT_TRUE(QFileInfo(path("folder.json")).isDir());
    EXPECT_TRUE(QFileInfo(path("link.json")).isSymLink());

    m_files.remove(path("a.json"));
    EXPECT_FALSE(QFileInfo::exists(path("a.json")));
}

TEST_F(LocalFileSystem, WritePrivateRemovesTheStaleTemporaryFilesOfItsTarget)
{
    const auto plant = [&](const char* name, qint64 ageSeconds) {
        put(path(name), "left by a crash");
        const QDateTime then = QDateTime::currentDateTime().addSecs(-ageSeconds);
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(then, QFileDevice::FileModificationTime));
    };
    plant(".a.json.pendril-tmp-Ab12Cd", 3600);
    plant(".a.json.pendril-tmp-xY9876", 3600);
    plant(".a.json.pendril-tmp-Zz0000", 5);     // perhaps another process writing right now
    plant(".b.json.pendril-tmp-Ab12Cd", 3600);  // another target's
    plant(".a.json.pendril-tmp-Ab12Cde", 3600); // not our naming
    plant("a.json.pendril-tmp-Ab12Cd", 3600);   // not hidden
    // A user's own files beside a synced data file, whatever they look like.
    plant(".a.json.backup", 3600);
    plant(".a.json.old123", 3600);
    plant(".a.json.Ab12Cd", 3600);
    ASSERT_TRUE(QDir().mkpath(path(".a.json.pendril-tmp-Folder")));

    m_files.writePrivate(path("a.json"), "new");
    QStringList left =
        QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{".a.json.Ab12Cd", ".a.json.backup", ".a.json.old123",
                                 ".a.json.pendril-tmp-Ab12Cde", ".a.json.pendril-tmp-Folder",
                                 ".a.json.pendril-tmp-Zz0000", ".b.json.pendril-tmp-Ab12Cd",
                                 "a.json", "a.json.pendril-tmp-Ab12Cd"}));
}

TEST_F(LocalFileSystem, AWriterKilledMidWriteLeavesTheOldFileOrTheNewOneAndNoTemporaryFile)
{
    // The helper rewrites the file with ever new 8 MB contents and says so before each write.
    const QString target = path("settings.json");
    for (int round = 0; round < 3; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(PENDRIL_WRITE_LOOP), {target});
        ASSERT_TRUE(writer.waitForStarted(60'000));
        for (int started = 0; started < 2 + round;) {
            ASSERT_TRUE(writer.waitForReadyRead(60'000)) << "the helper stopped";
            started += writer.readAll().count('\n');
        }
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(60'000));

        const QByteArray bytes = contents(target);
        EXPECT_EQ(bytes.size(), 8 << 20);
        EXPECT_EQ(bytes.count(bytes.front()), bytes.size()) << "a mixed or partial file";
    }
    QStringList hidden = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    hidden.removeAll(QStringLiteral("settings.json"));
    // Where the file system has unnamed files nothing is left; elsewhere the next write after a
    // minute clears what was.
    const int probe =
        ::open(QFile::encodeName(m_dir.path()).constData(), O_TMPFILE | O_WRONLY, 0600);
    if (probe >= 0) {
        ::close(probe);
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u' ').toStdString();
    }
}

// At start-up only the program's own temporaries go: those of this build, and those an older
// build named "." + file + "." + six characters only where no one would type the name.
TEST_F(LocalFileSystem, StrayTemporariesAreOnlyThoseThatCannotBeTheUsers)
{
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {".tasks.json.pendril-tmp-Ab12Cd", true},
        {".tasks.json.pendril-tmp-abcdef", true},
        {".tasks.json.Qw3rTy", true}, // an older build's: random mixed case and digits
        {".tasks.json.backup", false},
        {".tasks.json.old123", false},
        {".tasks.json.Backup", false},
        {".tasks.json.BACKUP", false},
        {".tasks.json.201912", false},
        {".notes.txt.pendril-tmp-Ab12Cd", false},
        {"tasks.json.pendril-tmp-Ab12Cd", false},
    };
    for (const auto& c : cases) {
        put(path(c.name), "x");
    }
    QStringList removed;
    for (const pendril::FileEntry& entry : m_files.removeStrayTemporaries(m_dir.path())) {
        removed << entry.name;
    }
    for (const auto& c : cases) {
        EXPECT_EQ(removed.contains(QString::fromUtf8(c.name)), c.removed) << c.name;
        EXPECT_EQ(QFileInfo::exists(path(c.name)), !c.removed) << c.name;
    }
}

// Links are followed as the system follows them: a linked folder before a "..", a relative
// target from the folder its link is in. The write lands in the file a read through the same
// path finds, its temporary file beside it, and nothing else changes (not even a file that a
// path cleaned as text would name).
TEST_F(LocalFileSystem, WritePrivateFindsTheFileWhereTheSystemDoes)
{
    const struct {
        const char* name;
        // Folders made, then links made (name to target, "@" for the test's folder), in order.
        std::vector<const char*> folders;
        std::vector<std::pair<const char*, const char*>> links;
        // The file the system reaches, from the test's folder.
        const char* reached;
    } cases[] = {
        {"data folder a link, tasks.json linked relatively through it",
         {"real/Pendril", "real/sync"},
         {{"home/Pendril", "../real/Pendril"}, {"home/Pendril/tasks.json", "../sync/tasks.json"}},
         "real/sync/tasks.json"},
        {"data folder a link, tasks.json linked absolutely",
         {"real/Pendril", "sync"},
         {{"home/Pendril", "../real/Pendril"}, {"home/Pendril/tasks.json", "@/sync/tasks.json"}},
         "sync/tasks.json"},
        {"\"..\" through a linked folder in the target",
         {"home/Pendril", "deep/inner", "deep/sync"},
         {{"link", "deep/inner"}, {"home/Pendril/tasks.json", "@/link/../sync/tasks.json"}},
         "deep/sync/tasks.json"},
        {"a chain of links through linked folders",
         {"real/Pendril", "real/mid", "real/sync"},
         {{"home/Pendril", "../real/Pendril"},
          {"home/Pendril/tasks.json", "../mid/tasks.json"},
          {"real/mid/tasks.json", "../sync/tasks.json"}},
         "real/sync/tasks.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const auto at = [&dir](const char* name) {
            return dir.path() + u'/' + QString::fromUtf8(name);
        };
        ASSERT_TRUE(QDir().mkpath(at("home")));
        for (const char* folder : c.folders) {
            ASSERT_TRUE(QDir().mkpath(at(folder)));
        }
        for (const auto& [name, to] : c.links) {
            const QByteArray target =
                to[0] == '@' ? QFile::encodeName(dir.path()) + (to + 1) : QByteArray(to);
            ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(at(name)).constData()), 0)
                << name;
        }
        put(at(c.reached), "old");
        // Where a path cleaned as text would lead instead.
        for (const char* decoy : {"home/sync/tasks.json", "sync/tasks.json", "real/tasks.json"}) {
            if (QByteArray(decoy) != c.reached && QDir().mkpath(QFileInfo(at(decoy)).path())) {
                put(at(decoy), "decoy");
            }
        }
        const auto everything = [&dir] {
            QStringList all;
            QDirIterator it(dir.path(),
                            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                all << it.next();
            }
            all.sort();
            return all;
        };
        const QStringList before = everything();

        m_files.writePrivate(at("home/Pendril/tasks.json"), "new");

        EXPECT_EQ(contents(at("home/Pendril/tasks.json")), "new");
        EXPECT_EQ(contents(at(c.reached)), "new");
        EXPECT_EQ(everything(), before) << "a file was added, removed or a link replaced";
        for (const char* decoy : {"home/sync/tasks.json", "sync/tasks.json", "real/tasks.json"}) {
            if (QByteArray(decoy) != c.reached && QFileInfo::exists(at(decoy))) {
                EXPECT_EQ(contents(at(decoy)), "decoy") << decoy;
            }
        }
    }
}

// A link to another user's file is refused: renaming our file over it would take their file
// from them.
TEST_F(LocalFileSystem, WritePrivateRefusesALinkToAnotherUsersFile)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only the superuser can give a file away";
    }
    put(path("theirs.json"), "theirs");
    ASSERT_EQ(::chown(QFile::encodeName(path("theirs.json")).constData(), 4321, 4321), 0);
    ASSERT_EQ(::symlink("theirs.json", QFile::encodeName(path("tasks.json")).constData()), 0);
    try {
        m_files.writePrivate(path("tasks.json"), "ours");
        FAIL() << "written";
    } catch (const FileError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("couldn't write tasks.json: it links to ") +
                                       path("theirs.json") +
                                       QStringLiteral(", a file that belongs to another user"));
    }
    EXPECT_EQ(contents(path("theirs.json")), "theirs");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path("theirs.json")).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, 4321u);
    EXPECT_TRUE(QFileInfo(path("tasks.json")).isSymLink());
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}
