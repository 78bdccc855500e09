/*
 * Reads, writes, checks and merges the backup document. decode parses once and reads the format
 * tag and schema version first, so a foreign or newer file is reported as such; it then reads the
 * contents and runs validate, which throws for the first rule broken. Every rejection leaves as a
 * Problem whose description is the text shown to the user. encoded writes members in a fixed key
 * order and sorts setting keys by code point, so its output does not depend on the map's order.
 * merged adds the document's sessions and tasks whose ids the current data lacks.
 */
#include "core/storage/PendrilBackup.h"

#include "core/json/LossyArray.h"
#include "core/json/StrictJson.h"
#include "core/text/TextRules.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pendril {

namespace {

// Label passed to every ObjectReader in this file.
const QString what = QStringLiteral("backup");

constexpr qsizetype maxAppVersionLength = 40;
constexpr qsizetype maxAppTextLength = 300;
// One day in seconds; it caps a session's actual and planned lengths and each app's time.
constexpr double maxSessionSeconds = 86'400;
constexpr qint64 earliestStartMSecs = 946'684'800'000; // 2000-01-01T00:00:00Z
// Upper bounds for a task's counts: estimates up to 1,000 and completed pomodoros up to 100,000,
// both inclusive.
constexpr qint64 maxEstimate = 1'000;
constexpr qint64 maxCompleted = 100'000;

bool within(double value, double low, double high)
{
    // Both bounds are inclusive, so 0 and exactly 86,400 pass. NaN and both infinities are
    // rejected.
    return !std::isnan(value) && value >= low && value <= high;
}

// Counting characters is costly; a text of no more code units than the limit cannot exceed it.
bool atMostCharacters(const QString& text, qsizetype limit)
{
    // Example with a limit of 300: a 120-unit text passes without counting, while a 400-unit text
    // is counted and passes only if it holds at most 300 characters.
    return text.size() <= limit || TextRules::characterCount(text) <= limit;
}

// Each rule in turn; the first that fails decides the reason.
void validate(const PendrilBackup& backup, const QDateTime& now)
{
    // Duplicates are looked for within sessions and within tasks separately, so a session and a
    // task may share an id.
    QSet<QUuid> ids;
    ids.reserve(backup.sessions.size());
    for (const FocusSession& session : backup.sessions) {
        if (ids.contains(session.id)) {
            throw PendrilBackup::Problem::invalid(QStringLiteral("repeated sessions"));
        }
        ids.insert(session.id);
    }
    ids.clear();
    ids.reserve(backup.tasks.items().size());
    for (const TaskItem& task : backup.tasks.items()) {
        if (ids.contains(task.id)) {
            throw PendrilBackup::Problem::invalid(QStringLiteral("repeated tasks"));
        }
        ids.insert(task.id);
    }

    const qint64 nowMSecs = now.toMSecsSinceEpoch();
    const qint64 aheadMSecs = 86'400'000;
    // Clamps rather than adds when now lies within a day of the qint64 maximum, so the sum cannot
    // overflow; otherwise the bound is now plus 86,400,000 ms.
    const qint64 latestMSecs = nowMSecs > std::numeric_limits<qint64>::max() - aheadMSecs
                                   ? std::numeric_limits<qint64>::max()
                                   : nowMSecs + aheadMSecs;
    for (const FocusSession& session : backup.sessions) {
        // A start must be no earlier than earliestStartMSecs and no later than one day past now,
        // and the end must lie between the start and that bound. Example: with now at 10:00, a
        // start at 09:00 the next day passes, but one at 11:00 fails.
        const qint64 start = session.start.toMSecsSinceEpoch();
        const qint64 end = session.end.toMSecsSinceEpoch();
        // The end is held to the start's bound too: a session cannot end far in the future.
        const bool timesOk = start >= earliestStartMSecs && start <= latestMSecs && end >= start &&
                             end <= latestMSecs &&
                             within(session.actualSeconds, 0, maxSessionSeconds) &&
                             within(session.plannedSeconds, 0, maxSessionSeconds);
        if (!timesOk) {
            throw PendrilBackup::Problem::invalid(
                QStringLiteral("a session with impossible times"));
        }
        // A session without app records skips the app checks.
        if (!session.apps) {
            continue;
        }
        for (const AppUsage& usage : *session.apps) {
            if (!within(usage.seconds, 0, maxSessionSeconds) ||
                !atMostCharacters(usage.bundleID, maxAppTextLength) ||
                !atMostCharacters(usage.name, maxAppTextLength)) {
                throw PendrilBackup::Problem::invalid(
                    QStringLiteral("a session with impossible app times"));
            }
        }
    }

    for (const TaskItem& task : backup.tasks.items()) {
        // A title of only spaces trims to empty and fails. The length limit counts the characters
        // of the untrimmed title.
        if (TextRules::trimmed(task.title).isEmpty() ||
            !atMostCharacters(task.title, TaskList::maxTitleLength)) {
            throw PendrilBackup::Problem::invalid(QStringLiteral("a task without a valid title"));
        }
        if (task.estimatedPomodoros < 0 || task.estimatedPomodoros > maxEstimate ||
            task.completedPomodoros < 0 || task.completedPomodoros > maxCompleted) {
            throw PendrilBackup::Problem::invalid(QStringLiteral("a task with impossible counts"));
        }
    }
}

} // namespace

PendrilBackup::Problem::Problem(Kind kind, qint64 schemaVersion, QString reason)
    : m_kind(kind)
    , m_schemaVersion(schemaVersion)
    , m_reason(std::move(reason))
{
    // Built once, so that what() can return a pointer that stays valid for as long as the Problem
    // exists.
    m_what = description().toUtf8();
}

PendrilBackup::Problem PendrilBackup::Problem::newerVersion(qint64 schemaVersion)
{
    return Problem(Kind::newerVersion, schemaVersion, {});
}

PendrilBackup::Problem PendrilBackup::Problem::invalid(const QString& reason)
{
    return Problem(Kind::invalid, 0, reason);
}

PendrilBackup::Problem PendrilBackup::Problem::tooLarge()
{
    return Problem(Kind::tooLarge, 0, {});
}

PendrilBackup::Problem PendrilBackup::Problem::notABackup()
{
    return Problem(Kind::notABackup, 0, {});
}

QString PendrilBackup::Problem::description() const
{
    switch (m_kind) {
    case Kind::newerVersion:
        return QStringLiteral("This backup was made by a newer version of Pendril. Update "
                              "Pendril, then try again.");
    case Kind::invalid:
        return QStringLiteral("This backup is damaged (") + m_reason + QStringLiteral(").");
    case Kind::tooLarge:
        return QStringLiteral("This file is too large to be a Pendril backup.");
    case Kind::notABackup:
        break;
    }
    // Reached for notABackup and for any Kind value outside the enum.
    return QStringLiteral("This file isn't a Pendril backup.");
}

PendrilBackup::PendrilBackup(QString appVersion, QDateTime exportedAt, TaskList tasks,
                             QList<FocusSession> sessions, std::optional<QUuid> currentTaskID,
                             QMap<QString, SettingValue> settings)
    : appVersion(std::move(appVersion))
    , exportedAt(std::move(exportedAt))
    , tasks(std::move(tasks))
    , sessions(std::move(sessions))
    , currentTaskID(std::move(currentTaskID))
    , settings(std::move(settings))
{
}

QByteArray PendrilBackup::encoded() const
{
    // Members are written by hand in alphabetical key order, giving the sorted-key form that
    // encoded promises.
    JsonWriter json;
    json.beginObject();
    json.member("appVersion", appVersion);
    json.member("currentTaskID", currentTaskID);
    json.member("exportedAt", exportedAt);
    json.member("format", format);
    json.member("schemaVersion", schemaVersion);
    json.member("sessions", sessions);
    json.key("settings");
    // The map orders its keys by UTF-16 unit, which differs from code-point order above U+D7FF.
    QStringList keys = settings.keys();
    // Example: U+FF01 and U+1F600 swap places, since the UTF-16 form of U+1F600 starts with
    // 0xD83D, which is below 0xFF01.
    std::sort(keys.begin(), keys.end(), TextRules::codePointLess);
    json.beginObject();
    for (const QString& key : keys) {
        json.key(key);
        // constFind cannot miss, because every key came from this map.
        json.value(*settings.constFind(key));
    }
    json.endObject();
    json.member("tasks", tasks);
    json.endObject();
    return json.finish();
}

PendrilBackup PendrilBackup::decode(const QByteArray& bytes, const Clock& clock)
{
    if (bytes.size() > maxFileSize) {
        throw Problem::tooLarge();
    }

    // The header and the contents are two readings of one parse.
    JsonValue top;
    PendrilBackup backup;
    try {
        // Any JsonError here, including a missing or mistyped format or schemaVersion, means the
        // file is not a backup at all.
        top = StrictJson::decode(bytes);
        const StrictJson::ObjectReader header(top, what);
        backup.format = header.string("format");
        backup.schemaVersion = header.integer("schemaVersion");
    } catch (const JsonError&) {
        throw Problem::notABackup();
    }
    // The tag is compared exactly, so any other spelling is treated as not a backup.
    if (backup.format != formatName) {
        throw Problem::notABackup();
    }
    // A schema equal to or older than the current one is read by this reader; only a greater
    // number is refused.
    if (backup.schemaVersion > currentSchema) {
        throw Problem::newerVersion(backup.schemaVersion);
    }

    try {
        const StrictJson::ObjectReader raw(top, what);
        // An over-long app version is cut to 40 characters rather than rejected.
        backup.appVersion =
            TextRules::leftCharacters(raw.string("appVersion"), maxAppVersionLength);
        backup.exportedAt = raw.date("exportedAt");
        backup.tasks = TaskList::fromJson(raw.value("tasks"));
        backup.sessions = LossyArray<FocusSession>::fromJson(raw.value("sessions"),
                                                             QStringLiteral("backup \"sessions\""))
                              .elements;
        // currentTaskID and settings may be absent and then stay empty. If present but malformed,
        // they make the contents unreadable.
        if (raw.has("currentTaskID")) {
            backup.currentTaskID = raw.id("currentTaskID");
        }
        if (raw.has("settings")) {
            // Of a repeated key the last one stays.
            for (const JsonValue::Member& entry : raw.object("settings").members()) {
                backup.settings.insert(entry.keyText(), SettingValue::fromJson(entry.value));
            }
        }
    } catch (const JsonError&) {
        // Errors in the contents are reported as damage, not as a foreign file, because the tag
        // and version have already matched.
        throw Problem::invalid(QStringLiteral("unreadable contents"));
    }

    // The clock is read once, so every session is judged against the same now.
    validate(backup, clock());
    return backup;
}

PendrilBackup PendrilBackup::decodeFile(const QString& path, const FileSystem& files,
                                        const Clock& clock)
{
    // An empty result is reported as tooLarge. decode still checks the size of the bytes it
    // receives.
    const auto bytes = files.read(path, maxFileSize);
    if (!bytes) {
        throw Problem::tooLarge();
    }
    return decode(*bytes, clock);
}

PendrilBackup::Merged PendrilBackup::merged(const TaskList& currentTasks,
                                            const QList<FocusSession>& currentSessions) const
{
    Merged result;

    // The same set is cleared and reused for task ids once the sessions are done.
    QSet<QUuid> ids;
    ids.reserve(currentSessions.size());
    for (const FocusSession& session : currentSessions) {
        ids.insert(session.id);
    }
    result.sessions = currentSessions;
    result.sessions.reserve(currentSessions.size() + sessions.size());
    // A document session whose id is already current is dropped, so the current copy wins.
    for (const FocusSession& session : sessions) {
        if (!ids.contains(session.id)) {
            result.sessions.append(session);
        }
    }
    // Stable, so that among equal starts the current sessions stay before the added ones.
    std::stable_sort(
        result.sessions.begin(), result.sessions.end(),
        [](const FocusSession& a, const FocusSession& b) { return a.start < b.start; });

    ids.clear();
    for (const TaskItem& task : currentTasks.items()) {
        ids.insert(task.id);
    }
    QList<TaskItem> items = currentTasks.items();
    for (const TaskItem& task : tasks.items()) {
        if (!ids.contains(task.id)) {
            items.append(task);
        }
    }
    // The list holds the current tasks first, then the added ones in the document's order, before
    // normalize runs on the whole list.
    result.tasks = TaskList(std::move(items));
    result.tasks.normalize();
    return result;
}

QString PendrilBackup::summary() const
{
    const qsizetype taskCount = tasks.items().size();
    // Only Phase::focus sessions count, while every task counts. The singular is used only for
    // exactly 1, so zero gives "0 tasks".
    const auto focusCount =
        std::count_if(sessions.cbegin(), sessions.cend(),
                      [](const FocusSession& session) { return session.phase == Phase::focus; });
    return QString::number(taskCount) +
           (taskCount == 1 ? QStringLiteral(" task") : QStringLiteral(" tasks")) +
           QStringLiteral(" \u00B7 ") + QString::number(focusCount) +
           (focusCount == 1 ? QStringLiteral(" session") : QStringLiteral(" sessions"));
}

bool operator==(const PendrilBackup& a, const PendrilBackup& b)
{
    // Texts compare canonically, so equivalent Unicode spellings are equal; the other members use
    // their own equality.
    return TextRules::canonicallyEqual(a.format, b.format) && a.schemaVersion == b.schemaVersion &&
           TextRules::canonicallyEqual(a.appVersion, b.appVersion) &&
           a.exportedAt == b.exportedAt && a.tasks == b.tasks && a.sessions == b.sessions &&
           a.currentTaskID == b.currentTaskID && a.settings == b.settings;
}

} // namespace pendril
