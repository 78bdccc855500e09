/*
 * Checks that ReleaseNotes::read returns entries only for a readable JSON array whose entries all
 * carry a date, and no notes for anything else. A ReleaseNotes::Once decodes its file once and
 * keeps that result, and the program's own notes are decoded once and begin with the current
 * version.
 */
#include "app/ReleaseNotes.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace pendril;

TEST(ReleaseNotes, AnythingButAValidArrayGivesNoNotes)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/folder.json");
    // A folder at a path named like the file makes that path unreadable as a file.
    QDir().mkpath(folder);
    const struct {
        const char* name;
        QByteArray bytes; // none: the file is not written
        QStringList versions;
    } cases[] = {
        {"missing", {}, {}},
        {"not an array", R"({"version": "1.0", "date": "2025-01-07"})", {}},
        {"not JSON", "[{", {}},
        {"an entry without a date", R"([{"version": "1.0"}])", {}},
        {"empty", "[]", {}},
        {"valid",
         R"([{"version": "1.9.0", "date": "2025-01-07", "fixed": ["x"]},
             {"version": "1.10.0", "date": "2025-02-01", "new": ["y"]}])",
         {QStringLiteral("1.10.0"), QStringLiteral("1.9.0")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reads a path named after the case, so the "missing" case finds no file at all.
        const QString path = root.path() + QLatin1Char('/') + QString::fromLatin1(c.name);
        // Only the "missing" case has no bytes; "empty" writes "[]".
        if (!c.bytes.isEmpty()) {
            test::put(path, c.bytes);
        }
        QStringList versions;
        for (const ChangelogEntry& entry : ReleaseNotes::read(path)) {
            versions << entry.version;
        }
        EXPECT_EQ(versions, c.versions);
    }
    // Unreadable: a folder where the file belongs.
    EXPECT_TRUE(ReleaseNotes::read(folder).isEmpty());
}

TEST(ReleaseNotes, DecodedOnceWhateverHappensToTheFileLater)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/Changelog.json");
    test::put(path, R"([{"version": "2.0", "date": "2026-01-01"}])");
    const ReleaseNotes::Once notes(path);
    const QList<ChangelogEntry>& first = notes.all();
    ASSERT_EQ(first.size(), 1);

    test::put(path, "[]");
    // The same list is returned by reference, so rewriting the file does not make the notes read
    // it again.
    EXPECT_EQ(&notes.all(), &first);
    EXPECT_EQ(notes.all().size(), 1);
}

TEST(ReleaseNotes, TheProgramCarriesNotesForItsOwnVersion)
{
    const QList<ChangelogEntry>& notes = ReleaseNotes::all();
    ASSERT_FALSE(notes.isEmpty());
    // Repeated calls return the same list, so the built-in notes are decoded once.
    EXPECT_EQ(&ReleaseNotes::all(), &notes);
    const std::optional<QString> version = ReleaseNotes::currentVersion();
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(notes.first().version, *version) << "the newest notes are this build's";
    for (const ChangelogEntry& entry : notes) {
        // Every entry's date must parse under the system calendar.
        EXPECT_TRUE(entry.releaseDate(Calendar::system()).has_value())
            << entry.version.toStdString();
    }
}
