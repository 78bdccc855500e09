/*
 * Describes, for the journal, how a data file differs from what the program held. Tasks and
 * sessions are both matched by id: records only held are added, records only in the file are
 * removed, and records in both whose stored encodings differ are changed. Each nonempty group
 * becomes one part, and the parts are joined by "; ". When the file could not be read, the whole
 * held data is described instead. Tasks are named by quoted, cut titles; sessions are summed up by
 * count and time span on the calendar's wall clock.
 */
#include "SaveLoss.h"

#include "core/json/StrictJson.h"
#include "core/text/TextRules.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace pendril {

namespace {

// Whether the file holds the record as the program holds it. The file keeps moments to the
// second, so a record made or changed in this run differs from what was saved of it in its
// milliseconds alone: compared in their stored form, they are the same.
template <typename Record> bool storedAlike(const Record& stored, const Record& held)
{
    // Plain equality is tried first, so only unequal records pay for two encodings.
    if (stored == held) {
        return true;
    }
    try {
        return StrictJson::encode(stored) == StrictJson::encode(held);
    } catch (const JsonError&) {
        // A record that cannot be encoded counts as changed.
        return false;
    }
}

QString quotedTitles(const QList<TaskItem>& items)
{
    QStringList titles;
    // For example, 13 items name the first 10 titles and end with " and 3 more".
    for (const TaskItem& item : items.first(std::min(items.size(), SaveLoss::namedTitles))) {
        QString title = TextRules::leftCharacters(item.title, SaveLoss::titleLength);
        // The ellipsis shows only when the cut actually shortened the title.
        if (title.size() < item.title.size()) {
            title += u'…';
        }
        titles << u'"' + title + u'"';
    }
    QString text = titles.join(QStringLiteral(", "));
    if (items.size() > SaveLoss::namedTitles) {
        text += QStringLiteral(" and ") + QString::number(items.size() - SaveLoss::namedTitles) +
                QStringLiteral(" more");
    }
    return text;
}

QString count(qsizetype number, const QString& one, const QString& many)
{
    // 1 gives "1 task"; 0 and 2 give "0 tasks" and "2 tasks".
    return QString::number(number) + u' ' + (number == 1 ? one : many);
}

QString minute(const QDateTime& moment, const Calendar& calendar)
{
    return calendar.local(moment).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// "3 sessions from 2026-03-14 09:00 to 10:15" (the second date only when it differs).
QString span(const QList<FocusSession>& sessions, const Calendar& calendar)
{
    // The list must not be empty, because both searches dereference their result; every caller
    // passes a nonempty list. The start and the end may come from different sessions: the earliest
    // start and the latest end.
    const QDateTime start = std::min_element(sessions.cbegin(), sessions.cend(),
                                             [](const FocusSession& a, const FocusSession& b) {
                                                 return a.start < b.start;
                                             })
                                ->start;
    const QDateTime end =
        std::max_element(sessions.cbegin(), sessions.cend(),
                         [](const FocusSession& a, const FocusSession& b) { return a.end < b.end; })
            ->end;
    const QString from = minute(start, calendar);
    QString to = minute(end, calendar);
    // The first 10 characters of "yyyy-MM-dd HH:mm" are the date. So "2026-03-14 09:00" to
    // "2026-03-14 10:15" gives "10:15", since mid(11) drops the date and the space.
    if (to.left(10) == from.left(10)) {
        to = to.mid(11);
    }
    return count(sessions.size(), QStringLiteral("session"), QStringLiteral("sessions")) +
           QStringLiteral(" from ") + from + QStringLiteral(" to ") + to;
}

} // namespace

QString SaveLoss::tasks(const std::optional<TaskList>& onDisk, const TaskList& held)
{
    if (!onDisk) {
        // An empty held list loses nothing, so the result is empty.
        return held.items().isEmpty() ? QString()
                                      : QStringLiteral("the whole task list as it stood: ") +
                                            count(held.items().size(), QStringLiteral("task"),
                                                  QStringLiteral("tasks")) +
                                            QStringLiteral(", ") + quotedTitles(held.items());
    }
    // If the file holds duplicate ids, insert keeps the last of them.
    QHash<QUuid, TaskItem> saved;
    for (const TaskItem& item : onDisk->items()) {
        saved.insert(item.id, item);
    }
    QList<TaskItem> added;
    QList<TaskItem> changed;
    QSet<QUuid> kept;
    // Walks the held list so that added and changed keep the held order; kept collects every held
    // id for the removal pass.
    for (const TaskItem& item : held.items()) {
        const auto found = saved.constFind(item.id);
        if (found == saved.cend()) {
            added << item;
        } else if (!storedAlike(*found, item)) {
            changed << item;
        }
        kept.insert(item.id);
    }
    QList<TaskItem> removed;
    // Removed tasks keep the file's order.
    for (const TaskItem& item : onDisk->items()) {
        if (!kept.contains(item.id)) {
            removed << item;
        }
    }
    QStringList parts;
    if (!added.isEmpty()) {
        parts << QStringLiteral("added ") + quotedTitles(added);
    }
    if (!changed.isEmpty()) {
        parts << QStringLiteral("changed ") + quotedTitles(changed);
    }
    if (!removed.isEmpty()) {
        parts << QStringLiteral("removed ") + quotedTitles(removed);
    }
    // The same tasks, each as saved: only their order can differ.
    const auto sameId = [](const TaskItem& a, const TaskItem& b) { return a.id == b.id; };
    // Order is checked only when nothing else differs. For example, a file [A, B] and a held list
    // [B, A] give "the order of the tasks".
    if (parts.isEmpty() && !std::equal(onDisk->items().cbegin(), onDisk->items().cend(),
                                       held.items().cbegin(), held.items().cend(), sameId)) {
        parts << QStringLiteral("the order of the tasks");
    }
    return parts.join(QStringLiteral("; "));
}

QString SaveLoss::sessions(const std::optional<QList<FocusSession>>& onDisk,
                           const QList<FocusSession>& held, const Calendar& calendar)
{
    if (!onDisk) {
        return held.isEmpty()
                   ? QString()
                   : QStringLiteral("the whole history as it stood: ") + span(held, calendar);
    }
    // Ids map to positions in the file's list, so no session is copied into the hash.
    QHash<QUuid, qsizetype> saved;
    for (qsizetype i = 0; i < onDisk->size(); ++i) {
        saved.insert(onDisk->at(i).id, i);
    }
    QList<FocusSession> added;
    qsizetype changed = 0;
    QSet<QUuid> kept;
    for (const FocusSession& session : held) {
        const auto found = saved.constFind(session.id);
        if (found == saved.cend()) {
            added << session;
        } else if (!storedAlike(onDisk->at(*found), session)) {
            // Changed sessions are only counted; no span is given for them.
            ++changed;
        }
        kept.insert(session.id);
    }
    QList<FocusSession> removed;
    for (const FocusSession& session : *onDisk) {
        if (!kept.contains(session.id)) {
            removed << session;
        }
    }
    QStringList parts;
    if (!added.isEmpty()) {
        parts << QStringLiteral("added ") + span(added, calendar);
    }
    if (changed > 0) {
        parts << QStringLiteral("changed ") +
                     count(changed, QStringLiteral("session"), QStringLiteral("sessions"));
    }
    if (!removed.isEmpty()) {
        parts << QStringLiteral("removed ") + span(removed, calendar);
    }
    // Unlike tasks, sessions report no difference in order.
    return parts.join(QStringLiteral("; "));
}

} // namespace pendril
