/*
 * Keeps one domain's defaults in memory, as typed values plus raw JSON entries of kinds it cannot
 * read, in front of a JSONStore that reads the file once in the constructor and rewrites it whole.
 * Each change marks the object pending and then takes one of three paths: it tells the owner set
 * through deferSaves, it writes at once when there is no application, or it starts a zero-interval
 * single-shot timer so that all changes in one turn of the event loop cost one write. save, flush
 * and takeSave all clear the pending mark. Before the store serializes through Entries::toJson,
 * writable drops non-finite doubles. When a damaged file could not be set aside, m_writable is
 * false and each write is logged and skipped.
 */
#include "DefaultsFile.h"

#include "core/base/Log.h"
#include "core/json/StrictJson.h"
#include "core/storage/SettingValue.h"
#include "core/text/TextRules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pendril {

namespace {

// True only for a non-empty name of ASCII letters, digits, '.', '-' and '_' not starting with '.'.
// For example, "work-1" passes, while "../x" and "a/b" fail, so the result cannot leave the config
// folder.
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

// True only when the variant holds a double that is NaN or infinite; every other kind gives false.
bool isNonFinite(const DefaultsValue& value)
{
    const auto* number = std::get_if<double>(&value);
    return number && !std::isfinite(*number);
}

} // namespace

void DefaultsFile::Entries::toJson(JsonWriter& json) const
{
    // The maps order their keys by UTF-16 unit; the file wants code-point order. A value read
    // wins over a foreign entry of the same key.
    QStringList keys = values.keys() + foreign.keys();
    std::sort(keys.begin(), keys.end(), TextRules::codePointLess);
    // std::unique drops only adjacent repeats, which the sort makes of any key present in both
    // maps, so each key is written once.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    json.beginObject();
    for (const QString& key : keys) {
        json.key(key);
        const auto value = values.constFind(key);
        if (value != values.cend()) {
            // Wrapping in SettingValue writes the kind along with the value, the form fromJson
            // reads back.
            json.value(SettingValue(*value));
        } else {
            // This dereference needs no check: every key in the list came from one of the two
            // maps.
            json.value(*foreign.constFind(key));
        }
    }
    json.endObject();
}

DefaultsFile::Entries DefaultsFile::Entries::fromJson(const JsonValue& json)
{
    const JsonValue object = StrictJson::toObject(json, QStringLiteral("the defaults"));
    Entries entries;
    // Of a repeated key the last one counts, whichever kind it is.
    for (const JsonValue::Member& entry : object.members()) {
        const QString key = entry.keyText();
        try {
            // A JsonError from parsing or from defaultsValue marks a kind this store cannot read,
            // and the catch keeps the entry as raw JSON instead.
            entries.values.insert(key, SettingValue::fromJson(entry.value).defaultsValue());
            entries.foreign.remove(key);
        } catch (const JsonError&) {
            entries.values.remove(key);
            entries.foreign.insert(key, entry.value);
        }
    }
    return entries;
}

DefaultsFile::DefaultsFile(QString path, const FileSystem& files, Clock clock, Calendar calendar)
    : m_store(std::move(path), files, std::move(clock), std::move(calendar),
              JSONStoreBase::FileAccess::ownerOnly,
              {maxFileSize, QStringLiteral("a settings file")})
{
    // A write cut short by a crash leaves its temporary file; no other process writes here.
    try {
        const QFileInfo file(m_store.url());
        // Clean-up is best effort; a failure is swallowed here.
        files.removeStrayTemporaries(file.absolutePath(), file.fileName());
    } catch (const FileError&) {
        // The read says what is wrong with the folder.
    }
    const auto result = m_store.read();
    if (const auto* loaded = result.loaded()) {
        m_entries = loaded->value;
    }
    // A loaded file sets the entries; an unreadable or missing one leaves them empty, and only a
    // damaged file that could be neither moved nor copied forbids later writes.
    m_writable = !result.mustNotOverwrite();
    if (const auto* unreadable = result.unreadable()) {
        // Only file names are kept for unreadableAtOpening: that of the copy the damaged file went
        // to, if any, and the file's own.
        m_unreadable = Unreadable{unreadable->movedTo
                                      ? std::optional(QFileInfo(*unreadable->movedTo).fileName())
                                      : std::nullopt,
                                  unreadable->unreachable, QFileInfo(m_store.url()).fileName()};
    }

    m_saveTimer.setSingleShot(true);
    // A zero interval fires on the next turn of the event loop, after every change made in this
    // one.
    m_saveTimer.setInterval(0);
    QObject::connect(&m_saveTimer, &QTimer::timeout, &m_saveTimer, [this] { flush(); });
    if (const QCoreApplication* application = QCoreApplication::instance()) {
        // Using the timer as context ends this connection when the object is destroyed, so the
        // lambda never runs on a dead `this`.
        QObject::connect(application, &QCoreApplication::aboutToQuit, &m_saveTimer, [this] {
            // An owner writes at quit itself.
            if (!m_onChange) {
                flush();
            }
        });
    }
}

DefaultsFile::~DefaultsFile()
{
    // flush logs a failure instead of throwing, so the destructor never throws from a failed
    // write.
    flush();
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

std::unique_ptr<DefaultsFile> DefaultsFile::openSuite(QStringView suite)
{
    const auto path = suitePath(suite);
    // A suite whose file does not exist gets no object, so opening never creates a file.
    if (!path || !QFileInfo::exists(*path)) {
        return nullptr;
    }
    return std::make_unique<DefaultsFile>(*path);
}

std::optional<DefaultsValue> DefaultsFile::value(const QString& key) const
{
    // Only typed values are returned; a foreign entry makes contains true, yet value gives none.
    const auto found = m_entries.values.constFind(key);
    if (found == m_entries.values.cend()) {
        return std::nullopt;
    }
    return *found;
}

bool DefaultsFile::contains(const QString& key) const
{
    return m_entries.values.contains(key) || m_entries.foreign.contains(key);
}

void DefaultsFile::setValue(const QString& key, const DefaultsValue& value)
{
    // Removing from foreign first keeps each key in at most one map.
    m_entries.foreign.remove(key);
    m_entries.values.insert(key, value);
    changed();
}

void DefaultsFile::remove(const QString& key)
{
    m_entries.foreign.remove(key);
    m_entries.values.remove(key);
    // This runs even for an absent key, so removing nothing still schedules a write.
    changed();
}

void DefaultsFile::deferSaves(std::function<void(const QString& fileName)> changed)
{
    m_onChange = std::move(changed);
    if (m_onChange) {
        // While an owner decides, the timer must not write behind its back.
        m_saveTimer.stop();
    } else if (m_pending) {
        // Handing control back with pending changes schedules them again through the ordinary
        // path.
        this->changed();
    }
}

void DefaultsFile::save()
{
    if (!m_pending) {
        return;
    }
    m_saveTimer.stop();
    write();
    // The pending mark is cleared only after write returns, so a thrown FileError leaves the
    // changes pending.
    m_pending = false;
}

void DefaultsFile::flush()
{
    try {
        save();
    } catch (const std::runtime_error& error) {
        // Any std::runtime_error from the write is logged and swallowed, and the changes stay
        // pending.
        Log::line(QString::fromStdString(error.what()));
    }
}

void DefaultsFile::changed()
{
    m_pending = true;
    if (m_onChange) {
        // The owner is given the file name, not the full path.
        m_onChange(QFileInfo(path()).fileName());
    } else if (!QCoreApplication::instance()) {
        // With no application there is no event loop to wait for.
        flush();
    } else if (!m_saveTimer.isActive()) {
        // The isActive check keeps a single queued save however many changes come in one turn.
        m_saveTimer.start();
    }
}

void DefaultsFile::write() const
{
    if (!m_writable) {
        Log::line(QStringLiteral("didn't save ") + QFileInfo(path()).fileName() +
                  QStringLiteral(": it could not be read or backed up"));
        return;
    }
    m_store.save(writable());
}

std::function<void()> DefaultsFile::takeSave()
{
    if (!m_pending) {
        return {};
    }
    m_saveTimer.stop();
    // Pending is cleared before the returned closure runs, so a failure inside it leaves nothing
    // pending here.
    m_pending = false;
    if (!m_writable) {
        return [name = QFileInfo(path()).fileName()] {
            Log::line(QStringLiteral("didn't save ") + name +
                      QStringLiteral(": it could not be read or backed up"));
        };
    }
    // The closure captures its own copy of the store and a snapshot of the entries, so changes
    // made later do not alter what it writes.
    return [store = m_store, entries = writable()] { store.save(entries); };
}

DefaultsFile::Entries DefaultsFile::writable() const
{
    // JSON has no form for NaN or an infinity: such a value lives in memory only, and one of
    // them must not keep every other change from being saved.
    const QString name = QFileInfo(path()).fileName();
    // Foreign entries go back into the file unchanged.
    Entries saved{{}, m_entries.foreign};
    for (auto entry = m_entries.values.cbegin(); entry != m_entries.values.cend(); ++entry) {
        // A NaN value is logged and left out of the file but stays in m_entries, so value() still
        // returns it until the process ends.
        if (isNonFinite(entry.value())) {
            Log::line(QStringLiteral("left ") + entry.key() + QStringLiteral(" out of ") + name +
                      QStringLiteral(": not a finite number"));
        } else {
            saved.values.insert(entry.key(), entry.value());
        }
    }
    return saved;
}

} // namespace pendril
