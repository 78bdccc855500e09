// The Goals pane's starting points: a history with automatic backups of every kind, and a data
// file the launch had to set aside.

#include "ViewRegistry.h"
#include "core/records/FocusSession.h"
#include "core/records/TaskList.h"
#include "core/storage/PendrilBackup.h"

#include <QUuid>

namespace pendril::viewshot {

namespace {

// One fixed moment for every fixture here, so backup stamps and session days come out the same in
// each shot.
const QDateTime fixtureNow(QDate(2026, 3, 14), QTime(15, 0), Qt::UTC);

TaskItem fixtureTask(const QString& title)
{
    TaskItem item;
    item.id = QUuid::createUuid();
    item.title = title;
    item.createdAt = fixtureNow.addDays(-3);
    return item;
}

// Makes one completed 25-minute session per day for `days` days, oldest first. With days = 3 the
// sessions end 3, 2 and 1 days before fixtureNow, each starting 1500 s before its end. Zero days
// gives an empty history.
QList<FocusSession> fixtureHistory(int days)
{
    QList<FocusSession> sessions;
    for (int day = days; day >= 1; --day) {
        FocusSession session;
        session.id = QUuid::createUuid();
        session.start = fixtureNow.addDays(-day).addSecs(-1500);
        session.end = fixtureNow.addDays(-day);
        session.plannedSeconds = 1500;
        session.actualSeconds = 1500;
        session.completed = true;
        sessions << session;
    }
    return sessions;
}

// The bytes of a backup holding `tasks` new tasks, named "Task 1" upward, and a `days`-day
// history, stamped exportedAt.
QByteArray backupBytes(int tasks, int days, const QDateTime& exportedAt)
{
    QList<TaskItem> items;
    for (int index = 0; index < tasks; ++index) {
        items << fixtureTask(QStringLiteral("Task %1").arg(index + 1));
    }
    return PendrilBackup(QStringLiteral("1.4"), exportedAt, TaskList(items), fixtureHistory(days),
                         std::nullopt, {})
        .encoded();
}

} // namespace

void registerGoalsViews(ViewRegistry& registry)
{
    registry.addPaneFixture(
        {QStringLiteral("backups"), [](PaneSetup& setup) {
             const struct {
                 const char* name;
                 int tasks;
                 int days;
                 // A file's export stamp is fixtureNow minus this many hours. For example, 30
                 // gives 09:00 on the day before.
                 int hoursAgo;
             } files[] = {
                 {"daily-2026-03-14.json", 3, 12, 6},
                 {"daily-2026-03-13.json", 3, 11, 30},
                 {"pre-update-1.3-2026-03-10.json", 2, 8, 100},
                 {"before-import-2026-03-12-094500.json", 1, 9, 53},
                 {"before-restore-2026-03-12-095010.json", 4, 10, 52},
                 {"before-reset-2026-03-11-201500.json", 1, 1, 67},
                 {"kept-by-hand.json", 0, 0, 200},
             };
             for (const auto& file : files) {
                 // Each entry is keyed by its path under Backups/. The zero-task, zero-day file
                 // gives a backup with nothing in it.
                 setup.dataFiles.insert(
                     QStringLiteral("Backups/") + QLatin1String(file.name),
                     backupBytes(file.tasks, file.days, fixtureNow.addSecs(-3600 * file.hoursAgo)));
             }
         }});
    // The stored tasks.json stops inside an unterminated array, so it cannot parse as JSON.
    registry.addPaneFixture({QStringLiteral("recovery"), [](PaneSetup& setup) {
                                 setup.dataFiles.insert(QStringLiteral("tasks.json"),
                                                        QByteArrayLiteral("{\"items\": ["));
                             }});
}

} // namespace pendril::viewshot
