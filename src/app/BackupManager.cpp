/*
 * Writes backup documents into one folder under names that mark their family, prunes the families
 * after each successful write, and lists the folder's readable backups. The entry points
 * `writePreUpdate` and `writeSafety` derive a name from the clock and calendar, then go through
 * `write`, which logs, and `tryWrite`, which checks the name, writes the file and prunes. Pruning
 * asks `BackupRotation` which names are stale and removes those files. `readEntries` is static and
 * uses only its arguments, so it reads any folder without a manager.
 */
#include "BackupManager.h"

#include "core/base/Log.h"
#include "core/json/JsonError.h"
#include "core/storage/BackupRotation.h"

#include <QFileInfo>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace pendril {

namespace {

// Counts only the characters kept from the build; skipped ones do not use up the limit.
constexpr qsizetype maxBuildCharacters = 20;

// A name that stays inside the folder it is appended to.
bool isBareName(const QString& name)
{
    // Rejecting "/" and NUL keeps a name such as "../x" from becoming a path elsewhere, and keeps
    // a NUL from cutting the path short.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

// Whether a user-perceived character counts as a letter or a number: by its first code point.
bool isLetterOrNumber(QStringView character)
{
    // `value(0)` gives 0 for an empty view, which is not a letter; a character made of "e" and a
    // combining accent counts by its "e".
    const char32_t first = character.toUcs4().value(0);
    return QChar::isLetterOrNumber(first) || character == u".";
}

} // namespace

QString rawValue(BackupManager::SafetyReason reason)
{
    // Each reason has its own case; the empty return only covers a value outside the enum.
    switch (reason) {
    case BackupManager::SafetyReason::import:
        return QStringLiteral("import");
    case BackupManager::SafetyReason::restore:
        return QStringLiteral("restore");
    case BackupManager::SafetyReason::reset:
        return QStringLiteral("reset");
    }
    return {};
}

QString BackupManager::Entry::kind() const
{
    return BackupManager::kind(QFileInfo(path).fileName());
}

BackupManager::BackupManager(QString directory, Clock clock, Calendar calendar,
                             const FileSystem& files)
    : m_directory(std::move(directory))
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
    , m_files(files)
{
}

QString BackupManager::kind(const QString& fileName)
{
    // The first matching prefix wins, so the order of the table decides the label when prefixes
    // overlap.
    static const std::pair<QString, QString> kinds[] = {
        {BackupRotation::dailyPrefix, QStringLiteral("Daily")},
        {BackupRotation::preUpdatePrefix, QStringLiteral("Before update")},
        {QStringLiteral("before-reset"), QStringLiteral("Before reset")},
        {QStringLiteral("before-import"), QStringLiteral("Before import")},
        {QStringLiteral("before-restore"), QStringLiteral("Before restore")},
    };
    for (const auto& [prefix, label] : kinds) {
        if (fileName.startsWith(prefix)) {
            return label;
        }
    }
    return QStringLiteral("Backup");
}

// Walks the build one grapheme at a time. For "1.2 (beta)" it keeps "1", ".", "2", drops the space
// and the brackets, and keeps "beta", giving "1.2beta".
QString BackupManager::preUpdateName(const QString& build, const QDate& date)
{
    QString kept;
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, build);
    qsizetype start = 0;
    while (count < maxBuildCharacters && finder.toNextBoundary() != -1) {
        // The text between the previous boundary and this one is exactly one grapheme.
        const QStringView character = QStringView(build).sliced(start, finder.position() - start);
        start = finder.position();
        if (isLetterOrNumber(character)) {
            kept += character;
            ++count;
        }
    }
    // The C locale keeps the date's digits ASCII whatever the user's locale is.
    return BackupRotation::preUpdatePrefix + kept + QLatin1Char('-') +
           QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".json");
}

QString BackupManager::safetyName(SafetyReason reason, const QDateTime& localTime)
{
    return BackupRotation::safetyPrefix + rawValue(reason) + QLatin1Char('-') +
           QLocale::c().toString(localTime, QStringLiteral("yyyy-MM-dd-HHmmss")) +
           QStringLiteral(".json");
}

void BackupManager::writePreUpdate(const PendrilBackup& backup, const QString& fromBuild) const
{
    // The date comes from the calendar, so the name follows the user's day rather than the clock's
    // raw instant.
    write(backup, preUpdateName(fromBuild, m_calendar.date(m_clock())));
}

bool BackupManager::writeSafety(const PendrilBackup& backup, SafetyReason reason) const
{
    return write(backup, safetyName(reason, m_calendar.local(m_clock())));
}

bool BackupManager::write(const PendrilBackup& backup, const QString& name) const
{
    if (const std::optional<Failure> failure = tryWrite(backup, name)) {
        Log::line(QStringLiteral("couldn't write backup ") + name + QStringLiteral(": ") +
                  failure->detail);
        return false;
    }
    return true;
}

std::optional<BackupManager::Failure> BackupManager::tryWrite(const PendrilBackup& backup,
                                                              const QString& name) const
{
    try {
        // Thrown as a FileError, a bad name takes the same path and gives the same Failure as a
        // disk error.
        if (!isBareName(name)) {
            throw FileError(QStringLiteral("not a file name inside the backups folder"));
        }
        write(backup, m_directory + QLatin1Char('/') + name, m_files);
    } catch (const FileError& error) {
        return Failure{error.message(), error.detail()};
    } catch (const JsonError& error) {
        // A JsonError has only a message, so that message fills both fields.
        return Failure{error.message(), error.message()};
    }
    // Pruning runs only after a successful write, so a failed write never removes an older backup.
    prune();
    return std::nullopt;
}

void BackupManager::write(const PendrilBackup& backup, const QString& path, const FileSystem& files)
{
    files.makeFolder(QFileInfo(path).absolutePath());
    files.writePrivate(path, backup.encoded());
}

void BackupManager::prune() const
{
    // A failure leaves the stale files for the next prune; the backup itself was written.
    QList<FileEntry> files;
    try {
        files = m_files.listFiles(m_directory);
    } catch (const FileError& error) {
        Log::line(QStringLiteral("couldn't prune the backups: ") + error.detail());
        return;
    }
    QStringList names;
    for (const FileEntry& file : files) {
        names.append(file.name);
    }
    // Every listed name, links included, is passed to the rotation so that each family is judged
    // whole.
    const QStringList stale = BackupRotation::namesToDelete(names);
    std::optional<QString> failure;
    for (const FileEntry& file : files) {
        // A link is not ours to remove, though its name counts in its family.
        if (file.link || !stale.contains(file.name)) {
            continue;
        }
        const QString path = m_directory + QLatin1Char('/') + file.name;
        try {
            m_files.remove(path);
        } catch (const FileError& error) {
            // One file that won't go keeps none of the others; one already gone (taken by hand
            // since the listing) is what pruning wanted.
            if (!failure && !isGone(path)) {
                failure = error.detail();
            }
        }
    }
    if (failure) {
        Log::line(QStringLiteral("couldn't prune the backups: ") + *failure);
    }
}

bool BackupManager::isGone(const QString& path) const
{
    try {
        return !m_files.exists(path);
    } catch (const FileError&) {
        // When existence cannot be checked, the file counts as still present, so the removal
        // failure is reported.
        return false;
    }
}

QList<BackupManager::Entry> BackupManager::readEntries(const QString& folder,
                                                       const FileSystem& files, const Clock& clock)
{
    QList<FileEntry> listing;
    try {
        listing = files.listFiles(folder);
    } catch (const FileError& error) {
        Log::line(QStringLiteral("couldn't list the backups: ") + error.detail());
        return {};
    }
    QList<Entry> entries;
    for (const FileEntry& file : listing) {
        // Files without the ".json" ending are never opened.
        if (!file.name.endsWith(QStringLiteral(".json"))) {
            continue;
        }
        const QString path = folder + QLatin1Char('/') + file.name;
        try {
            entries.append({path, PendrilBackup::decodeFile(path, files, clock)});
        } catch (const PendrilBackup::Problem&) {
        } catch (const FileError&) {
        }
    }
    // A stable sort keeps the listing's order among backups with the same export time.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.backup.exportedAt > b.backup.exportedAt;
    });
    return entries;
}

} // namespace pendril
