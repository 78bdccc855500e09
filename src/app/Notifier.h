#pragma once

#include "core/records/Phase.h"
#include "core/time/Clock.h"
#include "platform/NotificationCenter.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// Posts and withdraws the program's notifications (phase end, meeting heads-up, drift, data
// notice) and hands a chosen drift button back on the main thread. Without a notification
// centre every operation does nothing.
class Notifier : public QObject {
    Q_OBJECT

public:
    // The drift notification's buttons; the raw value is the action identifier.
    enum class Action { snooze, hideApp };
    // What a drift notification is about.
    enum class DriftStyle { nudge, hidden, site };

    static inline const QString phaseEndIdentifier = QStringLiteral("pendril.phase-end");
    static inline const QString meetingIdentifier = QStringLiteral("pendril.meeting");
    static inline const QString driftIdentifier = QStringLiteral("pendril.drift");
    static inline const QString dataIdentifier = QStringLiteral("pendril.data");
    static inline const QString settingsIdentifier = QStringLiteral("pendril.settings");
    static inline const QString saveIdentifier = QStringLiteral("pendril.save");
    static inline const QString backupIdentifier = QStringLiteral("pendril.backup");

    // center: none when the desktop offers no notification centre.
    Notifier(std::unique_ptr<NotificationCenter> center, Clock clock, QObject* parent = nullptr);

    // Whether the notifier has taken the centre's responses and registered its categories.
    bool didSetDelegate() const { return m_didSetDelegate; }

    // Called on the main thread, after the response arrived, with a chosen drift button.
    std::function<void(Action)> onAction;

    void requestAuthorization();
    void schedule(Phase phase, const QDateTime& end);
    // lead: seconds before the start at which the heads-up shows.
    void scheduleMeetingHeadsUp(const QString& title, const QDateTime& start, double lead);
    // name: the app or the matched site rule; task: the current task's title, if any.
    void notifyDrift(const QString& name, const std::optional<QString>& task, DriftStyle style);
    void notifyDataNotice(const QString& title, const QString& body);
    // The settings file could not be read at start; body: what became of it.
    void notifySettingsNotice(const QString& body);
    // The daily backup could not be written; withdrawn once a later one is.
    void notifyBackupProblem(const QString& problem);
    void withdrawBackupProblem();
    // Changes could not be saved: the problem as the data section shows it, and whether the
    // program keeps trying.
    void notifySaveProblem(const QString& problem, bool retrying);
    // What could not be saved is saved now; takes the place of the problem's notification.
    void notifySavedAfterAll();
    void cancelPhaseEnd();
    void cancelMeetingHeadsUp();
    void withdrawDrift();
    // After the machine wakes: shows the notifications that fell due while it slept.
    void systemDidWake();

    // The three drift categories with their buttons.
    static QList<NotificationCategory> categories();
    static QString categoryIdentifier(DriftStyle style);

private:
    NotificationCenter* center();
    void respond(const QString& actionIdentifier);

    std::unique_ptr<NotificationCenter> m_center;
    Clock m_clock;
    bool m_didSetDelegate = false;
};

QString rawValue(Notifier::Action action);
std::optional<Notifier::Action> notifierActionFromRawValue(QStringView text);
// "Allow 5 min", "Hide App".
QString title(Notifier::Action action);

} // namespace pendril
