/*
 * Builds the one synthetic history the benchmarks share, and writes it with a task list into a
 * folder through the same JSON stores the program reads. Every call gives the same times, phases
 * and apps. The ids are new UUIDs each call, so two histories never share an id.
 */
#include "TenYears.h"

#include "core/records/TaskList.h"
#include "core/storage/JSONStore.h"

#include <QDir>

namespace pendril::bench {

QList<FocusSession> tenYears()
{
    QList<FocusSession> sessions;
    sessions.reserve(30'000);
    const QDateTime first = QDateTime(QDate(2015, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < 30'000; ++i) {
        FocusSession session;
        session.id = QUuid::createUuid();
        // Sessions start 10,500 s (2 h 55 min) apart, so 30,000 of them span 315,000,000 s, about
        // 3,646 days, just under ten years from the first start.
        session.start = first.addSecs(qint64(i) * 10'500);
        // Every third session (i = 2, 5, 8, ...) is a short break, which gives 10,000 breaks and
        // 20,000 focus sessions. Only the focus sessions get apps and a task id.
        session.phase = i % 3 == 2 ? Phase::shortBreak : Phase::focus;
        session.plannedSeconds = session.phase == Phase::focus ? 1500 : 300;
        session.actualSeconds = session.plannedSeconds;
        session.end = session.start.addSecs(qint64(session.plannedSeconds));
        session.completed = true;
        if (session.phase == Phase::focus) {
            QList<AppUsage> apps;
            for (int app = 0; app < 5; ++app) {
                apps.append({QStringLiteral("org.example.App%1").arg(app),
                             QStringLiteral("Application %1").arg(app), 300});
            }
            session.apps = apps;
            session.taskID = QUuid::createUuid();
        }
        sessions.append(session);
    }
    return sessions;
}

void writeDataFolder(const QString& folder)
{
    QDir().mkpath(folder);
    JSONStore<QList<FocusSession>>(folder + QStringLiteral("/sessions.json")).save(tenYears());
    TaskList tasks;
    for (int i = 0; i < 200; ++i) {
        // The tasks are stamped with the wall clock, so tasks.json differs from run to run even
        // though the history's times do not.
        tasks.add(QStringLiteral("Task number %1").arg(i), QDateTime::currentDateTimeUtc());
    }
    JSONStore<TaskList>(folder + QStringLiteral("/tasks.json")).save(tasks);
}

} // namespace pendril::bench
