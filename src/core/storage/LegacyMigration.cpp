/*
 * Moves an older install's data folder into place and copies chosen settings keys across, guarded
 * by a boolean marker in the user's defaults. migrateOnce is the entry point. It returns at once
 * when the marker is a true bool. Otherwise it moves the folder, then copies the keys from the
 * store that source.openDefaults yields, then sets the marker even if a step failed. The folder
 * move refuses a missing source and an occupied target, and it logs only the failures of the move
 * itself.
 */
#include "core/storage/LegacyMigration.h"

#include "core/base/Log.h"
#include "core/storage/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

namespace pendril::LegacyMigration {

namespace {

// Joins both absolute paths and the text that describeErrno gives for the code into a single log
// line.
void logFailure(const QString& from, const QString& to, int code)
{
    Log::line(QStringLiteral("couldn't move ") + from + QStringLiteral(" to ") + to +
              QStringLiteral(": ") + describeErrno(code));
}

} // namespace

bool moveDataDirectory(const QString& from, const QString& to)
{
    if (!QFileInfo::exists(from)) {
        return false;
    }
    // A dangling link counts as something in the way, too.
    const QFileInfo target(to);
    // QFileInfo::exists follows links, so a link whose target is gone reports false; isSymLink is
    // what catches it.
    if (target.exists() || target.isSymLink()) {
        return false;
    }
    const QString fromPath = QFileInfo(from).absoluteFilePath();
    const QString toPath = target.absoluteFilePath();

    std::error_code error;
    // Only the parent of the target is created, because the target itself must still be absent for
    // the rename below.
    std::filesystem::create_directories(
        std::filesystem::path(QFile::encodeName(target.absolutePath()).toStdString()), error);
    if (error) {
        logFailure(fromPath, toPath, error.value());
        return false;
    }
    // RENAME_NOREPLACE makes the check above race-free: a folder that appeared since then is
    // left alone and the move fails.
    if (::renameat2(AT_FDCWD, QFile::encodeName(fromPath).constData(), AT_FDCWD,
                    QFile::encodeName(toPath).constData(), RENAME_NOREPLACE) != 0) {
        logFailure(fromPath, toPath, errno);
        return false;
    }
    return true;
}

qsizetype copyDefaults(const QStringList& keys, const Defaults& from, Defaults& to)
{
    qsizetype copied = 0;
    for (const QString& key : keys) {
        if (to.contains(key)) {
            continue;
        }
        // A key that the old store lacks is skipped and not counted.
        if (const auto value = from.value(key)) {
            to.setValue(key, *value);
            ++copied;
        }
    }
    return copied;
}

bool isDone(const Defaults& defaults)
{
    const std::optional<DefaultsValue> done = defaults.value(doneKey);
    // Only a stored bool true counts, so an int 1 or the string "true" leaves the migration
    // undone.
    return done && std::holds_alternative<bool>(*done) && std::get<bool>(*done);
}

void moveDataUnlessDone(const Source& source, const QString& dataDirectory,
                        const Defaults& defaults)
{
    if (!isDone(defaults)) {
        moveDataDirectory(source.dataDirectory, dataDirectory);
    }
}

void migrateOnce(const Source& source, const QString& dataDirectory, const QStringList& keys,
                 Defaults& defaults)
{
    if (isDone(defaults)) {
        return;
    }
    moveDataUnlessDone(source, dataDirectory, defaults);
    if (source.openDefaults) {
        if (const std::unique_ptr<Defaults> old = source.openDefaults()) {
            copyDefaults(keys, *old, defaults);
        }
    }
    defaults.setValue(doneKey, true);
}

} // namespace pendril::LegacyMigration
