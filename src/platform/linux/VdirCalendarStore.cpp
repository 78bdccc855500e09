/*
 * Reads calendars from a vdir tree and serves their events. scan() walks the tree to a fixed depth
 * and makes a calendar of each folder that holds items, a displayname file, or nothing; its id is
 * the folder's path relative to the root. events() parses each wanted calendar's .ics files
 * through a cache keyed by path and checked by size and modification time, then expands
 * occurrences within a time budget per file. Once a change handler is set, every scanned folder is
 * watched; a change restarts a settle timer, whose timeout redoes the watch list and then calls
 * the handler.
 */
#include "VdirCalendarStore.h"

#include "core/base/Log.h"
#include "core/text/TextRules.h"
#include "core/text/Utf8Text.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace pendril {
namespace {

// Root, account, sub-account, calendar: deeper folders are not looked at.
constexpr int maxDepth = 3;
// Only the first line of displayname is used; a larger file is not read and the folder name stands
// in.
constexpr qint64 maxTitleBytes = 4096;

QStringList sortedEntries(const QDir& dir, const QStringList& patterns, QDir::Filters filters)
{
    // Symbolic links are left out, so a link to a folder is never followed and the walk cannot
    // cycle.
    QStringList names = dir.entryList(patterns, filters | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return TextRules::codePointLess(a, b); });
    return names;
}

QStringList subfolders(const QString& path)
{
    return sortedEntries(QDir(path), {}, QDir::Dirs);
}

QStringList itemFiles(const QString& path)
{
    return sortedEntries(QDir(path), {QStringLiteral("*.ics")}, QDir::Files);
}

} // namespace

VdirCalendarStore::VdirCalendarStore(QString root, QStringList userAddresses, Calendar local,
                                     const FileSystem& files, int expansionMilliseconds,
                                     QObject* parent)
    : QObject(parent)
    , m_root(std::move(root))
    , m_userAddresses(std::move(userAddresses))
    , m_local(std::move(local))
    , m_files(files)
    , m_expansionMilliseconds(expansionMilliseconds)
{
    // Single-shot and restarted by each folder change, so changes less than 300 ms apart give one
    // report, 300 ms after the last.
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        // Folders may have appeared or gone, so the watch list is rebuilt before the handler reads
        // the store again.
        watch();
        if (m_handler) {
            m_handler();
        }
    });
}

QString VdirCalendarStore::standardRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/calendars");
}

CalendarStore::Authorization VdirCalendarStore::authorizationStatus() const
{
    const QFileInfo info(m_root);
    if (!info.exists()) {
        return Authorization::notDetermined;
    }
    // Listing a folder needs read and entering it needs execute permission; a root that is a plain
    // file is denied.
    return info.isDir() && info.isReadable() && info.isExecutable() ? Authorization::fullAccess
                                                                    : Authorization::denied;
}

void VdirCalendarStore::requestFullAccess(std::function<void(bool granted)> done)
{
    done(authorizationStatus() == Authorization::fullAccess);
}

QList<CalendarStore::CalendarInfo> VdirCalendarStore::calendars()
{
    QStringList folders;
    QList<CalendarInfo> infos;
    for (const Folder& folder : scan(&folders)) {
        infos << folder.info;
    }
    return infos;
}

QList<CalendarStore::Event> VdirCalendarStore::events(const QStringList& calendarIds,
                                                      const QDateTime& from, const QDateTime& to)
{
    QStringList folders;
    QHash<QString, QString> pathById;
    QList<CalendarInfo> order;
    for (const Folder& folder : scan(&folders)) {
        pathById.insert(folder.info.id, folder.path);
        order << folder.info;
    }
    // Events come out calendar by calendar in the order sortCalendars gives, and within a calendar
    // in file-name order.
    sortCalendars(order);

    const QSet<QString> wanted(calendarIds.begin(), calendarIds.end());
    QStringList cutShort;
    QHash<QString, CachedFile> kept;
    QList<Event> events;
    for (const CalendarInfo& calendar : order) {
        if (!wanted.contains(calendar.id)) {
            continue;
        }
        const QString folder = pathById.value(calendar.id);
        for (const QString& name : itemFiles(folder)) {
            const QString path = folder + u'/' + name;
            if (const std::optional<IcsFile> file = parsed(path, kept)) {
                bool cut = false;
                // The deadline starts anew for each file, so with the default 100 ms every file
                // gets its own 100 ms however long an earlier one took.
                events << file->occurrences(from, to, QDeadlineTimer(m_expansionMilliseconds),
                                            &cut);
                if (cut) {
                    cutShort << QDir(m_root).relativeFilePath(path);
                }
            }
        }
    }
    // Files no longer there, or in calendars no longer asked for, are dropped.
    m_cache = std::move(kept);
    if (!cutShort.isEmpty()) {
        Log::line(QStringLiteral("calendar recurrence rules took too long in ") +
                  cutShort.join(QStringLiteral(", ")) +
                  QStringLiteral("; some of their events were left out"));
    }
    return events;
}

void VdirCalendarStore::setChangeHandler(ChangeHandler handler)
{
    m_handler = std::move(handler);
    // Made with the first handler and kept; a later handler replaces the earlier one on the same
    // watcher.
    if (m_watcher == nullptr) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle,
                qOverload<>(&QTimer::start));
    }
    watch();
}

QList<VdirCalendarStore::Folder> VdirCalendarStore::scan(QStringList* folders) const
{
    QList<Folder> found;
    if (!QFileInfo(m_root).isDir()) {
        return found;
    }
    // The root itself is watched so that a new account or calendar folder directly under it is
    // seen.
    folders->append(m_root);
    const std::function<void(const QString&, const QString&, int)> visit =
        [&](const QString& path, const QString& relative, int depth) {
            for (const QString& name : subfolders(path)) {
                const QString folder = path + u'/' + name;
                const QString id = relative.isEmpty() ? name : relative + u'/' + name;
                folders->append(folder);
                const QStringList inner = subfolders(folder);
                const bool holdsItems = !itemFiles(folder).isEmpty() ||
                                        QFileInfo::exists(folder + QStringLiteral("/displayname"));
                // A folder with items or a displayname is a calendar even when it has subfolders,
                // and an empty folder is one too, so a new calendar shows before its first item; a
                // folder holding only folders is an account and is only descended into.
                if (holdsItems || inner.isEmpty()) {
                    found << Folder{{id, titleOf(folder, name), relative}, folder};
                }
                // visit at depth d lists folders d levels below the root; at d = 3 their
                // subfolders are not visited, so "account/sub/calendar" is the deepest id.
                if (depth < maxDepth && !inner.isEmpty()) {
                    visit(folder, id, depth + 1);
                }
            }
        };
    visit(m_root, QString(), 1);
    // Stable sort into one code-point order by id, as calendars() promises.
    std::stable_sort(found.begin(), found.end(), [](const Folder& a, const Folder& b) {
        return TextRules::codePointLess(a.info.id, b.info.id);
    });
    return found;
}

QString VdirCalendarStore::titleOf(const QString& path, const QString& fallback) const
{
    const QString file = path + QStringLiteral("/displayname");
    if (!QFileInfo::exists(file)) {
        return fallback;
    }
    try {
        const std::optional<QByteArray> bytes = m_files.read(file, maxTitleBytes);
        if (bytes) {
            // A byte order mark in front of the file is skipped; a U+FEFF after it is kept.
            constexpr QByteArrayView mark("\xEF\xBB\xBF");
            const QByteArrayView text(*bytes);
            const QString title =
                TextRules::trimmed(utf8Text(text.startsWith(mark) ? text.sliced(mark.size()) : text)
                                       .section(u'\n', 0, 0));
            if (!title.isEmpty()) {
                return title;
            }
        }
    } catch (const FileError&) {
        // An unreadable title is no reason to hide the calendar.
    }
    return fallback;
}

std::optional<IcsFile> VdirCalendarStore::parsed(const QString& path,
                                                 QHash<QString, CachedFile>& kept)
{
    const QFileInfo info(path);
    const auto cached = m_cache.constFind(path);
    // Both size and modification time must match for a hit; otherwise the file is read and parsed
    // again.
    if (cached != m_cache.constEnd() && cached->size == info.size() &&
        cached->modified == info.lastModified()) {
        kept.insert(path, *cached);
        return cached->parsed;
    }

    CachedFile entry{info.size(), info.lastModified(), std::nullopt};
    const QString name = QDir(m_root).relativeFilePath(path);
    try {
        const std::optional<QByteArray> bytes = m_files.read(path, maxFileBytes);
        if (!bytes) {
            Log::line(QStringLiteral("skipped calendar file ") + name +
                      QStringLiteral(": larger than 4 MB"));
        } else {
            QString error;
            entry.parsed = IcsFile::parse(*bytes, m_userAddresses, m_local, &error);
            if (!entry.parsed) {
                Log::line(QStringLiteral("skipped calendar file ") + name + QStringLiteral(": ") +
                          error);
            }
        }
    } catch (const FileError& error) {
        Log::line(QStringLiteral("skipped calendar file ") + name + QStringLiteral(": ") +
                  error.message());
    }
    // Stored whatever the outcome, so a broken file is logged once and not read again until it
    // changes.
    kept.insert(path, entry);
    return entry.parsed;
}

void VdirCalendarStore::watch()
{
    if (m_watcher == nullptr) {
        return;
    }
    QStringList folders;
    scan(&folders);
    const QSet<QString> wanted(folders.begin(), folders.end());
    // Only the difference is applied: folders gone from the tree are removed and new ones added,
    // while the rest stay watched.
    const QStringList current = m_watcher->directories();
    for (const QString& folder : current) {
        if (!wanted.contains(folder)) {
            m_watcher->removePath(folder);
        }
    }
    const QSet<QString> watched(current.begin(), current.end());
    QStringList added;
    for (const QString& folder : folders) {
        if (!watched.contains(folder)) {
            added << folder;
        }
    }
    if (!added.isEmpty()) {
        m_watcher->addPaths(added);
    }
}

std::unique_ptr<CalendarStore> makeSystemCalendarStore(const Defaults& defaults, Calendar local)
{
    QStringList addresses;
    if (const std::optional<DefaultsValue> value =
            defaults.value(QStringLiteral("calendarUserAddresses"))) {
        // A value of another type is ignored and leaves the address list empty.
        if (const auto* list = std::get_if<QStringList>(&*value)) {
            addresses = *list;
        }
    }
    return std::make_unique<VdirCalendarStore>(VdirCalendarStore::standardRoot(), addresses,
                                               std::move(local));
}

} // namespace pendril
