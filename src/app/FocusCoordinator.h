#pragma once

#include "app/FocusAids.h"
#include "app/Notifier.h"
#include "core/records/Phase.h"
#include "core/records/TaskItem.h"
#include "core/time/Clock.h"

#include <QDateTime>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace pendril {

class AppSettings;
class TimerEngine;

// Keeps the focus aids in step with the timer and the settings: Do Not Disturb while a phase
// runs, the heads-up before a meeting inside a focus phase, a focus phase fitted before the next
// calendar event, the settings' changes passed on to the services, and the drift notifications
// with their buttons.
class FocusCoordinator : public QObject {
    Q_OBJECT

public:
    // The task a focus phase counts toward, none when there is none; named in a drift's
    // notification.
    using CurrentTask = std::function<std::optional<TaskItem>()>;

    // How long before a meeting its heads-up shows.
    static constexpr double meetingLeadSeconds = 120;
    static constexpr double snoozeMinutes = 5;

    // Everything given must outlive the coordinator; `aids` may be null (no focus services), and
    // then only the notifier's buttons are wired, to do nothing. Sets the settings' callbacks
    // for the music, the focus guard, Do Not Disturb and the calendar, and the guard's and the
    // notifier's callbacks.
    FocusCoordinator(TimerEngine& engine, AppSettings& settings, FocusAids* aids,
                     Notifier& notifier, Clock clock, CurrentTask currentTask,
                     QObject* parent = nullptr);

    // Brings Do Not Disturb in line with the timer on the next turn of the event loop, once for
    // every call until then.
    void scheduleFocusModeSync();
    // Schedules the heads-up for the next calendar event when it starts before `end`, and
    // follows the calendar's later answer while the same phase runs.
    void warnAboutMeeting(const QDateTime& end);
    // The timer's duration hook: a focus phase ends before the next calendar event, with the
    // meeting buffer, when the settings say so.
    double fittedDuration(Phase phase, double seconds);
    // Whether the running focus phase was shortened to end before a calendar event.
    bool sessionWasShortened() const;

private:
    void syncFocusMode();
    void wireSettings();
    void wireFocusGuard();

    TimerEngine& m_engine;
    AppSettings& m_settings;
    FocusAids* m_aids;
    Notifier& m_notifier;
    Clock m_clock;
    CurrentTask m_currentTask;
    bool m_focusModeSyncPending = false;
    // Whether the drift notification on screen says the app was hidden, so it stays after the
    // drift ends.
    bool m_driftHidden = false;
    // The reasons a hide failed that the journal was told, each once.
    QSet<QString> m_toldHideFailures;
};

} // namespace pendril
