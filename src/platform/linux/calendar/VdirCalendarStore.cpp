/*
 * Lists the calendar folders under a root, gathers the occurrences of their iCalendar files within
 * a CPU and byte budget, and reports changes through a folder watch. Each call of calendars() or
 * events() walks the tree again through scan(), which queues watch() on the object's thread with
 * every folder it looked at. events() reads the wanted calendars' files in calendar order through
 * parsed(), which reuses an m_cache entry while its size and modification time match; the entries
 * a search touches become the whole cache afterwards. Watch reports on the root's parent go to
 * rootMayHaveChanged(), the rest restart the settle timer, whose timeout calls the change handler.
 */
#include "VdirCalendarStore.h"

#include "core/base/Log.h"
#include "core/text/TextRules.h"
#include "core/text/Utf8Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <sys/stat.h>

namespace pendril {
namespace {

// Root, account, sub-account, calendar: deeper folders are not looked at.
constexpr int maxDepth = 3;
// Most bytes read from a displayname file; when the read gives no bytes the folder name stays the
// title.
constexpr qint64 maxTitleBytes = 4096;

// Symbolic links are never listed, so the walk never follows one. Sorting by code point gives the
// same order whatever the locale.
QStringList sortedEntries(const QDir& dir, const QStringList& patterns, QDir::Filters filters)
{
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

// The folder a path leads to, links followed: device and inode; none when there is no folder.
std::optional<std::pair<quint64, quint64>> identityOf(const QString& path)
{
    // stat, unlike lstat, follows links, so a root that is a link is known by the folder it leads
    // to.
    struct stat status {};
    // A missing path, a failing stat and a path that is no folder all give none.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return std::pair<quint64, quint64>(status.st_dev, status.st_ino);
}

} // namespace

VdirCalendarStore::VdirCalendarStore(QString root, QStringList userAddresses, Calendar local,
                                     const FileSystem& files, CalendarSearchBudget budget,
                                     const CpuClock& cpu, std::unique_ptr<FolderWatch> watch,
                                     QObject* parent)
    : QObject(parent)
    , m_root(std::move(root))
    , m_userAddresses(std::move(userAddresses))
    , m_local(std::move(local))
    , m_files(files)
    , m_budget(budget)
    , m_cpu(cpu)
    , m_watch(watch ? std::move(watch) : makeSystemFolderWatch())
{
    // Each start restarts the interval, so a burst of reports less than 300 ms apart gives one
    // handler call, 300 ms after the last.
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMilliseconds);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        if (m_handler) {
            m_handler();
        }
    });
    // The root's parent is watched too, and it reports changes to any of its entries; those
    // reports go through the identity check rather than straight to the timer.
    m_watch->setChangeHandler([this](const QString& path) {
        if (path == QFileInfo(m_root).absolutePath()) {
            rootMayHaveChanged();
        } else {
            m_settle.start();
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
        return Authorization::fullAccess;
    }
    // Execute permission is needed as well as read, or the folder's entries cannot be opened.
    return info.isDir() && info.isReadable() && info.isExecutable() ? Authorization::fullAccess
                                                                    : Authorization::denied;
}

void VdirCalendarStore::requestFullAccess(std::function<void(bool granted)> done)
{
    // Answers at once, before returning.
    done(authorizationStatus() == Authorization::fullAccess);
}

QList<CalendarStore::CalendarInfo> VdirCalendarStore::calendars()
{
    QList<CalendarInfo> infos;
    for (const Folder& folder : scan()) {
        infos << folder.info;
    }
    return infos;
}

QList<CalendarStore::Event> VdirCalendarStore::events(const QStringList& calendarIds,
                                                      const QDateTime& from, const QDateTime& to)
{
    // m_stop is atomic and handed to the deadline, so stopReading() can end a running search at
    // its next check.
    const CpuDeadline search(m_budget.cpu, &m_stop, m_cpu);
    QHash<QString, QString> pathById;
    QList<CalendarInfo> order;
    for (const Folder& folder : scan()) {
        pathById.insert(folder.info.id, folder.path);
        order << folder.info;
    }
    // Events follow this calendar order, not the order of calendarIds.
    sortCalendars(order);

    // Ids that the scan did not find are ignored, and a repeated id counts once.
    const QSet<QString> wanted(calendarIds.begin(), calendarIds.end());
    const QDir root(m_root);
    LeftOut leftOut;
    QHash<QString, CachedFile> kept;
    qint64 bytes = 0;
    QList<Event> events;
    for (const CalendarInfo& calendar : order) {
        if (!wanted.contains(calendar.id)) {
            continue;
        }
        const QString folder = pathById.value(calendar.id);
        for (const QString& fileName : itemFiles(folder)) {
            const QString path = folder + u'/' + fileName;
            const QString name = root.relativeFilePath(path);
            // Every remaining file is still walked, so that the log names each one left out.
            if (search.expired()) {
                // Parsed before and still the same: kept for a later search.
                if (const auto cached = m_cache.constFind(path); cached != m_cache.constEnd()) {
                    kept.insert(path, *cached);
                }
                leftOut.outOfTime << name;
                continue;
            }
            // A larger file is refused before it is read, and costs nothing.
            const qint64 size = QFileInfo(path).size();
            // Cached files count too, so the bytes held are bounded. With 32 MB allowed and files
            // of 4 MB: the eighth gives 28 + 4 = 32, which fits; the ninth gives 36 and is left
            // out, and its cache entry is dropped with it.
            if (size <= maxFileBytes) {
                if (bytes + size > m_budget.bytes) {
                    leftOut.outOfBytes << name;
                    continue;
                }
                bytes += size;
            }
            // One deadline per file, derived from the search deadline and the per-file share; it
            // covers both the parse and the expansion.
            const CpuDeadline file = search.within(m_budget.fileCpu);
            CachedFile* entry = parsed(path, search, file, kept);
            // Nothing was kept for this file, so it is parsed afresh next time.
            if (entry == nullptr) {
                leftOut.outOfTime << name;
                continue;
            }
            // Kept in the cache, so it is skipped without parsing again until its size or
            // modification time changes.
            if (entry->overBudget) {
                leftOut.overBudget << name;
                continue;
            }
            // Unreadable or unparsable files were logged when first met; they stay cached, so they
            // are not logged again until they change.
            if (!entry->parsed) {
                continue;
            }
            bool cut = false;
            events << entry->parsed->occurrences(from, to, file, &cut);
            if (!cut) {
                continue;
            }
            // What was found still counts.
            if (search.expired()) {
                leftOut.outOfTime << name;
            } else {
                entry->overBudget = true;
                entry->parsed.reset();
                leftOut.overBudget << name;
            }
        }
    }
    // Files no longer there, in calendars no longer asked for, or beyond the bytes a search may
    // keep are dropped.
    m_cache = std::move(kept);
    log(leftOut);
    return events;
}

void VdirCalendarStore::setChangeHandler(ChangeHandler handler)
{
    // Only the first handler records the root's identity; a replaced handler keeps comparing with
    // what was seen before.
    const bool watching = static_cast<bool>(m_handler);
    m_handler = std::move(handler);
    if (!m_handler) {
        // Nobody listens any more: no watch is kept, so no change wakes the program.
        m_watch->clear();
        m_unwatchable.clear();
        m_settle.stop();
        return;
    }
    if (!watching) {
        m_rootIdentity = identityOf(m_root);
    }
    // The folders inside are watched once a listing or search has found them.
    QStringList folders{m_root};
    // Folders already watched are passed on so that watch() keeps them; `false` because no listing
    // has just found them.
    folders += m_watch->folders();
    watch(folders, false);
}

void VdirCalendarStore::stopReading()
{
    m_stop = true;
}

QList<VdirCalendarStore::Folder> VdirCalendarStore::scan()
{
    QList<Folder> found;
    QStringList folders;
    if (QFileInfo(m_root).isDir()) {
        folders << m_root;
        const std::function<void(const QString&, const QString&, int)> visit =
            [&](const QString& path, const QString& relative, int depth) {
                for (const QString& name : subfolders(path)) {
                    const QString folder = path + u'/' + name;
                    const QString id = relative.isEmpty() ? name : relative + u'/' + name;
                    folders << folder;
                    const QStringList inner = subfolders(folder);
                    const bool holdsItems =
                        !itemFiles(folder).isEmpty() ||
                        QFileInfo::exists(folder + QStringLiteral("/displayname"));
                    // A folder is a calendar when it holds items or a displayname file, or has no
                    // subfolders (an empty calendar); one with both items and subfolders is a
                    // calendar and is also walked.
                    if (holdsItems || inner.isEmpty()) {
                        found << Folder{{id, titleOf(folder, name), relative}, folder};
                    }
                    if (depth < maxDepth && !inner.isEmpty()) {
                        visit(folder, id, depth + 1);
                    }
                }
            };
        visit(m_root, QString(), 1);
        // Walk order differs from id order: "a", "a/x", "a-b" are found in this order but sorted
        // as "a", "a-b", "a/x", since '-' comes before '/'.
        std::stable_sort(found.begin(), found.end(), [](const Folder& a, const Folder& b) {
            return TextRules::codePointLess(a.info.id, b.info.id);
        });
    }
    // The watch is the main thread's; it follows what this listing found.
    QMetaObject::invokeMethod(
        this, [this, folders] { watch(folders, true); }, Qt::QueuedConnection);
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

VdirCalendarStore::CachedFile* VdirCalendarStore::parsed(const QString& path,
                                                         const CpuDeadline& search,
                                                         const CpuDeadline& deadline,
                                                         QHash<QString, CachedFile>& kept)
{
    const QFileInfo info(path);
    const auto cached = m_cache.constFind(path);
    // Both size and time must match. The entry is copied into `kept`; IcsFile holds a shared
    // pointer, so the copy shares the parsed data.
    if (cached != m_cache.constEnd() && cached->size == info.size() &&
        cached->modified == info.lastModified()) {
        return &*kept.insert(path, *cached);
    }

    CachedFile entry{info.size(), info.lastModified(), std::nullopt, false};
    const QString name = QDir(m_root).relativeFilePath(path);
    try {
        const std::optional<QByteArray> bytes = m_files.read(path, maxFileBytes);
        // A file over the limit is cached with no parse, so it is logged once and skipped until it
        // changes.
        if (!bytes) {
            Log::line(QStringLiteral("skipped calendar file ") + name +
                      QStringLiteral(": larger than 4 MB"));
        } else {
            IcsFile::Parsed outcome = IcsFile::parse(*bytes, m_userAddresses, m_local, deadline);
            if (outcome.cutShort && search.expired()) {
                // The search ran out, not the file: it is read whole next time.
                return nullptr;
            }
            // What a file that ran out of time says of itself may be wrong; only its cut is told.
            if (!outcome.cutShort) {
                for (const QString& note : outcome.notes) {
                    Log::line(QStringLiteral("calendar file ") + name + QStringLiteral(": ") +
                              note);
                }
            }
            entry.parsed = std::move(outcome.file);
            // A cut while the search still had time means the file alone used up its share.
            entry.overBudget = outcome.cutShort;
            if (!entry.parsed && !entry.overBudget) {
                Log::line(QStringLiteral("skipped calendar file ") + name + QStringLiteral(": ") +
                          outcome.error);
            }
        }
    } catch (const FileError& error) {
        // The failing file is still cached, so it is not read again until its size or time
        // changes.
        Log::line(QStringLiteral("skipped calendar file ") + name + QStringLiteral(": ") +
                  error.message());
    }
    return &*kept.insert(path, entry);
}

void VdirCalendarStore::log(const LeftOut& leftOut) const
{
    // One log line per kind of left-out file, names joined by commas, none when the list is empty.
    const auto line = [](const QStringList& names, const QString& head, const QString& tail) {
        if (!names.isEmpty()) {
            Log::line(head + names.join(QStringLiteral(", ")) + tail);
        }
    };
    line(leftOut.overBudget, QStringLiteral("calendar files took too long to read: "),
         QStringLiteral("; they are left out until they change"));
    line(leftOut.outOfTime, QStringLiteral("the calendar search ran out of time before "),
         QStringLiteral("; they are left out of this search"));
    line(leftOut.outOfBytes, QStringLiteral("the calendar files hold more than a search reads; "),
         QStringLiteral(" are left out"));
}

void VdirCalendarStore::watch(const QStringList& folders, bool found)
{
    // Without a handler, setChangeHandler has already cleared every watch, and a queued call from
    // an earlier scan must not add any back.
    if (!m_handler) {
        return;
    }
    // The parent shows the root appear, go or be replaced.
    QStringList wanted = folders;
    wanted << QFileInfo(m_root).absolutePath();
    const QSet<QString> wantedSet(wanted.begin(), wanted.end());
    const QStringList current = m_watch->folders();
    for (const QString& folder : current) {
        if (!wantedSet.contains(folder)) {
            // Watches on folders no longer found are dropped.
            m_watch->remove(folder);
        }
    }
    // A folder that is gone is tried afresh when it comes back.
    m_unwatchable.intersect(wantedSet);
    // Starting from the folders already watched means none of them is added twice.
    QSet<QString> tried(current.begin(), current.end());
    bool added = false;
    for (const QString& folder : wanted) {
        if (tried.contains(folder) || m_unwatchable.contains(folder) ||
            !QFileInfo(folder).isDir()) {
            continue;
        }
        tried.insert(folder);
        if (m_watch->add(folder)) {
            added = true;
            continue;
        }
        // Trying again after every listing would make each try a change, and each change
        // another listing.
        m_unwatchable.insert(folder);
        Log::line(QStringLiteral("cannot watch ") + folder +
                  QStringLiteral(" for calendar changes (") + m_watch->lastError() +
                  QStringLiteral("); changes there show at the next refresh"));
    }
    // A sync tool may have written into a new folder between the listing and now.
    if (added && found) {
        // A folder that only setChangeHandler re-lists is not counted, so setting a handler gives
        // no immediate change report.
        m_settle.start();
    }
}

void VdirCalendarStore::rootMayHaveChanged()
{
    // The parent also changes for files that have nothing to do with calendars.
    const std::optional<std::pair<quint64, quint64>> identity = identityOf(m_root);
    // Device and inode differ when the root is created, removed or replaced by another folder;
    // changes to other entries of the parent leave them equal.
    if (identity != m_rootIdentity) {
        m_rootIdentity = identity;
        m_settle.start();
    }
}

std::unique_ptr<CalendarStore> makeSystemCalendarStore(const Defaults& defaults, Calendar local)
{
    QStringList addresses;
    if (const std::optional<DefaultsValue> value =
            defaults.value(QStringLiteral("calendarUserAddresses"))) {
        // Any value that is not a string list leaves the address list empty.
        if (const auto* list = std::get_if<QStringList>(&*value)) {
            addresses = *list;
        }
    }
    return std::make_unique<VdirCalendarStore>(VdirCalendarStore::standardRoot(), addresses,
                                               std::move(local));
}

} // namespace pendril
