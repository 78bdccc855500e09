/*
 * Keeps typed defaults in one JSON object whose entries each have the form {"type", "value"}. The
 * constructor reads the file once: entries of a kind this store knows go into m_values, and every
 * other entry goes into m_foreign untouched. Each setValue or remove changes memory and then save
 * rewrites the whole file: the foreign entries, with the encoded values laid over them, replace
 * the old file in one step, and then the folder is synced. A file that cannot be opened, read or
 * parsed is moved or copied aside under a stamped name; when both fail, saving stays off for the
 * object's life.
 */
#include "DefaultsFile.h"

#include "core/Log.h"
#include "core/StrictJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pendril {

namespace {

const QString typeKey = QStringLiteral("type");
const QString valueKey = QStringLiteral("value");

QString fileError(const QFileDevice& file)
{
    // Gives both Qt's error code and its text, for the log line.
    return QStringLiteral("file error %1: %2").arg(file.error()).arg(file.errorString());
}

QString systemError(const QString& what, int code)
{
    return QStringLiteral("%1: errno %2: %3")
        .arg(what)
        .arg(code)
        .arg(QString::fromLocal8Bit(std::strerror(code)));
}

// The value in the file's entry form, the same as a settings value in a backup:
// {"type": kind, "value": payload}. None for a double that JSON cannot carry.
std::optional<QJsonObject> entryJson(const DefaultsValue& value)
{
    const auto entry = [](const char* type, const QJsonValue& payload) {
        return QJsonObject{{typeKey, QLatin1StringView(type)}, {valueKey, payload}};
    };
    if (const auto* flag = std::get_if<bool>(&value)) {
        return entry("bool", *flag);
    }
    if (const auto* integer = std::get_if<qint64>(&value)) {
        return entry("int", *integer);
    }
    if (const auto* number = std::get_if<double>(&value)) {
        // NaN and the infinities have no JSON form; save logs such a key and leaves it out of the
        // file.
        if (!std::isfinite(*number)) {
            return std::nullopt;
        }
        return entry("double", *number);
    }
    if (const auto* text = std::get_if<QString>(&value)) {
        return entry("string", *text);
    }
    // Any value that is none of the four kinds above is read here as a list of texts.
    return entry("strings", QJsonArray::fromStringList(std::get<QStringList>(value)));
}

// The value of one entry, or none when the entry is not of a kind this store reads.
std::optional<DefaultsValue> entryValue(const QJsonValue& json)
{
    if (!json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject entry = json.toObject();
    const QJsonValue type = entry.value(typeKey);
    const QJsonValue payload = entry.value(valueKey);
    // A type field that is missing or not a string matches none of these names, so the entry ends
    // up foreign.
    if (type == QLatin1StringView("bool") && payload.isBool()) {
        return payload.toBool();
    }
    // JSON numbers arrive as doubles; StrictJson::toInteger decides whether this one is an
    // integer. A JsonError it throws makes only this entry foreign instead of failing the whole
    // load.
    if (type == QLatin1StringView("int") && payload.isDouble()) {
        try {
            return StrictJson::toInteger(payload, typeKey);
        } catch (const JsonError&) {
            return std::nullopt;
        }
    }
    if (type == QLatin1StringView("double") && payload.isDouble()) {
        return payload.toDouble();
    }
    if (type == QLatin1StringView("string") && payload.isString()) {
        return payload.toString();
    }
    if (type == QLatin1StringView("strings") && payload.isArray()) {
        QStringList texts;
        // A single item that is not a text makes the whole list unreadable, so the entry is kept
        // as it is in the file.
        for (const QJsonValue item : payload.toArray()) {
            if (!item.isString()) {
                return std::nullopt;
            }
            texts.append(item.toString());
        }
        return texts;
    }
    return std::nullopt;
}

// Creates the folder and any missing folder above it, each owner-only; existing folders keep
// their permissions.
std::optional<QString> makeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir()) {
        return std::nullopt;
    }
    // For a folder path, absolutePath is its parent. At the root the parent equals the path
    // itself, which ends the recursion.
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath()) {
        if (auto error = makeFolder(parent)) {
            return error;
        }
    }
    // errno is read right after the failed mkdir, before another call can change it.
    if (!QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return systemError(QStringLiteral("cannot create the folder ") + folder, errno);
    }
    return std::nullopt;
}

// Makes the folder's entry for a just-replaced file durable, so a power cut cannot leave the
// old name pointing at nothing.
std::optional<QString> syncFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    // O_CLOEXEC keeps the descriptor out of any child process started while it is open.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        return systemError(QStringLiteral("cannot open the folder to sync it"), errno);
    }
    const int result = ::fsync(descriptor);
    // errno is saved before close, which may change it.
    const int code = errno;
    ::close(descriptor);
    if (result != 0) {
        return systemError(QStringLiteral("cannot sync the folder"), code);
    }
    return std::nullopt;
}

// Replaces the file in one step with the bytes, readable by its owner only.
std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (auto error = makeFolder(folder)) {
        return error;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return fileError(file);
    }
    // The owner-only permissions are set before any byte is written and before the commit puts the
    // file in place.
    if (!file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
        return fileError(file);
    }
    if (file.write(bytes) != bytes.size()) {
        return fileError(file);
    }
    if (!file.commit()) {
        return fileError(file);
    }
    // A commit that worked is followed by a folder sync, so the rename itself lasts.
    return syncFolder(folder);
}

// Letters, digits and '.', '-', '_' in ASCII only, with no leading dot. "work" passes; "a/b",
// "../x" and ".hidden" fail, so a suite name cannot leave the config folder.
bool isPlainIdentifier(QStringView name)
{
    if (name.isEmpty() || name.startsWith(u'.')) {
        return false;
    }
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                             (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'_';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

DefaultsFile::FileMoves DefaultsFile::FileMoves::real()
{
    // Takes a QFile member pointer so rename and copy share the same error report. Both leave an
    // existing destination alone and fail instead.
    const auto attempt = [](bool (QFile::*operation)(const QString&), const QString& from,
                            const QString& to) -> std::optional<QString> {
        QFile file(from);
        if ((file.*operation)(to)) {
            return std::nullopt;
        }
        return fileError(file);
    };
    return {
        [attempt](const QString& from, const QString& to) {
            return attempt(&QFile::rename, from, to);
        },
        [attempt](const QString& from, const QString& to) {
            return attempt(&QFile::copy, from, to);
        },
    };
}

DefaultsFile::DefaultsFile(QString path, Clock clock, FileMoves moves)
    : m_path(std::move(path))
    , m_clock(std::move(clock))
    , m_moves(std::move(moves))
{
    // The only read of the file: later changes to it from outside are not seen by this object.
    load();
}

QString DefaultsFile::standardPath()
{
    return configFolder() + QStringLiteral("/Pendril/defaults.json");
}

std::optional<QString> DefaultsFile::suitePath(QStringView suite)
{
    if (!isPlainIdentifier(suite)) {
        return std::nullopt;
    }
    return configFolder() + u'/' + suite.toString() + QStringLiteral("/defaults.json");
}

std::unique_ptr<DefaultsFile> DefaultsFile::openSuite(QStringView suite, Clock clock)
{
    const auto path = suitePath(suite);
    // Null both for a name that is not a plain identifier and for a missing file, so opening a
    // suite never creates its file.
    if (!path || !QFileInfo::exists(*path)) {
        return nullptr;
    }
    return std::make_unique<DefaultsFile>(*path, std::move(clock));
}

std::optional<DefaultsValue> DefaultsFile::value(const QString& key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend()) {
        return std::nullopt;
    }
    return *found;
}

void DefaultsFile::setValue(const QString& key, const DefaultsValue& value)
{
    // A key lives in only one of the two maps. Without this, a foreign entry for the key would
    // stay in the file whenever the new value cannot be encoded.
    m_foreign.remove(key);
    m_values.insert(key, value);
    save();
}

void DefaultsFile::remove(const QString& key)
{
    // Removing from m_foreign too is what lets remove delete a key the store could not read, since
    // save starts from m_foreign.
    m_foreign.remove(key);
    m_values.remove(key);
    save();
}

void DefaultsFile::load()
{
    QFile file(m_path);
    // No file means empty defaults; nothing is set aside and nothing is created until the first
    // change.
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        setAside(fileError(file));
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        setAside(fileError(file));
        return;
    }
    QJsonObject entries;
    try {
        // The whole file must decode as one JSON object, otherwise it is set aside and the
        // defaults start empty.
        entries = StrictJson::toObject(StrictJson::decode(bytes), QStringLiteral("the defaults"));
    } catch (const JsonError& error) {
        setAside(error.message());
        return;
    }
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (const auto value = entryValue(entry.value())) {
            m_values.insert(entry.key(), *value);
        } else {
            m_foreign.insert(entry.key(), entry.value());
        }
    }
}

void DefaultsFile::setAside(const QString& readError)
{
    const QFileInfo info(m_path);
    // The name reads like defaults.corrupt-<yyyyMMdd-HHmmss>-<six hex characters>.json. The random
    // part keeps two set-asides within the same second from clashing, since neither move nor copy
    // replaces an existing file.
    const QString stamp = m_clock().toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                          u'-' +
                          QUuid::createUuid().toString(QUuid::WithoutBraces).left(6).toUpper();
    const QString targetName =
        info.completeBaseName() + QStringLiteral(".corrupt-") + stamp + QStringLiteral(".json");
    const QString target = info.absolutePath() + u'/' + targetName;
    const QString opening = QStringLiteral("couldn't read ") + info.fileName() +
                            QStringLiteral(" (") + readError + QStringLiteral("); ");

    // Moving comes first. When it fails, a copy leaves the original in place, and because
    // m_writable stays true the next save replaces it.
    const auto moveError = m_moves.move(m_path, target);
    if (!moveError) {
        Log::line(opening + QStringLiteral("moved it to ") + targetName);
        return;
    }
    // The copy's own error is not kept; the log line below reports the move's error.
    if (!m_moves.copy(m_path, target)) {
        Log::line(opening + QStringLiteral("copied it to ") + targetName);
        return;
    }
    // The damaged file is the only copy of what it holds: leave it alone for the rest of the run.
    m_writable = false;
    Log::line(QStringLiteral("couldn't read or back up ") + info.fileName() + QStringLiteral(": ") +
              *moveError);
}

void DefaultsFile::save() const
{
    const QString name = QFileInfo(m_path).fileName();
    if (!m_writable) {
        Log::line(QStringLiteral("didn't save ") + name +
                  QStringLiteral(": it could not be read or backed up"));
        return;
    }
    // The foreign entries form the base, so kinds this store cannot read go back to the file
    // unchanged.
    QJsonObject entries = m_foreign;
    for (auto value = m_values.cbegin(); value != m_values.cend(); ++value) {
        if (const auto entry = entryJson(value.value())) {
            entries.insert(value.key(), *entry);
        } else {
            Log::line(QStringLiteral("left ") + value.key() + QStringLiteral(" out of ") + name +
                      QStringLiteral(": not a finite number"));
        }
    }
    // A failed write is only logged: the values stay set in memory, so value() still returns them
    // for the rest of the run.
    if (const auto error = writeAtomically(m_path, StrictJson::encode(entries))) {
        Log::line(QStringLiteral("couldn't save ") + name + QStringLiteral(": ") + *error);
    }
}

} // namespace pendril
