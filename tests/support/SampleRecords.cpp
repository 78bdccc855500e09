/*
 * Builds FocusSession values for tests: one-minute sessions with fresh random ids, and a long
 * history in which every id, time, phase and app list comes from the loop counter.
 */
#include "SampleRecords.h"

namespace pendril::test {

FocusSession minuteSession(int minute)
{
    FocusSession s;
    s.id = QUuid::createUuid();
    // A minute outside 0 to 59 gives an invalid QTime.
    s.start = QDateTime(QDate(2025, 3, 14), QTime(9, minute), Qt::UTC);
    s.end = s.start.addSecs(60);
    s.plannedSeconds = 60;
    s.actualSeconds = 60;
    s.completed = true;
    return s;
}

QList<FocusSession> longHistory()
{
    // Ids from a counter, so the written bytes are the same at every call.
    const auto idOf = [](quint32 kind, quint32 n) {
        // The counter goes into the first field and its high 16 bits into the third, and the kind
        // into the second, so ids of kind 1 and kind 2 never collide.
        return QUuid(n, quint16(kind), quint16(n >> 16), 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
                     quint8(n % 251));
    };
    const QString names[] = {
        QStringLiteral("Editor"),
        QStringLiteral("Caf\u00E9 \u201CQuotes\u201D \U0001F600"),
        QStringLiteral("Tab\tand \"quote\" and \\ and /"),
        QStringLiteral("Away"),
        QStringLiteral("news.example.com"),
        QStringLiteral("A name long enough to need more than one pass of any copy loop: ") +
            QString(200, u'x'),
    };
    const QString ids[] = {
        QStringLiteral("org.example.Editor"),
        QStringLiteral("org.example.Caf\u00E9"),
        QStringLiteral("pid.4242"),
        AppUsage::away,
        AppUsage::siteID(QStringLiteral("news.example.com")),
        QStringLiteral("org.example.Long"),
    };
    QList<FocusSession> sessions;
    sessions.reserve(30'000);
    const QDateTime first(QDate(2015, 1, 1), QTime(8, 0), Qt::UTC);
    for (quint32 i = 0; i < 30'000; ++i) {
        FocusSession session;
        session.id = idOf(1, i);
        // Starts are 10,500 s apart, so 30,000 sessions span 315,000,000 s, about ten years.
        session.start = first.addSecs(qint64(i) * 10'500);
        // One in three is a break (i = 2, 5, 8...), and one break in four is long (i = 11, 23...).
        session.phase =
            i % 3 == 2 ? (i % 12 == 11 ? Phase::longBreak : Phase::shortBreak) : Phase::focus;
        session.plannedSeconds = session.phase == Phase::focus ? 1500 : 300;
        // Every multiple of 7, i = 0 included, is interrupted.
        session.completed = i % 7 != 0;
        // Interrupted sessions ran a fraction of their length.
        session.actualSeconds =
            session.completed ? session.plannedSeconds : session.plannedSeconds * (i % 97) / 97.0;
        session.end = session.start.addMSecs(qint64(session.actualSeconds * 1000));
        if (session.phase == Phase::focus) {
            if (i % 5 != 0) {
                // Nine consecutive sessions share a task id, and one in five has none.
                session.taskID = idOf(2, i / 9);
            }
            QList<AppUsage> apps;
            for (quint32 app = 0; app < 5 && i % 11 != 0; ++app) {
                // Because 7 ≡ 1 mod 6, the five picks are (i + app) % 6, so they are five distinct
                // apps.
                const quint32 which = (i + app * 7) % 6;
                // The first app has 300 s. The others have between 0 and 599.999 s, in
                // thousandths.
                apps.append({ids[which], names[which],
                             app == 0 ? 300.0 : 1e-3 * ((i * 7919 + app * 104729) % 600'000)});
            }
            session.apps = apps;
        }
        sessions.append(session);
    }
    return sessions;
}

} // namespace pendril::test
