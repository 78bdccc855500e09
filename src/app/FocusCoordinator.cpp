#include "FocusCoordinator.h"

#include "core/base/Log.h"
#include "core/timer/SessionFit.h"
#include "core/timer/TimerEngine.h"
#include "settings/AppSettings.h"

#include <QPointer>

#include <algorithm>

namespace pendril {

FocusCoordinator::FocusCoordinator(TimerEngine& engine, AppSettings& settings, FocusAids* aids,
                                   Notifier& notifier, Clock clock, CurrentTask currentTask,
                                   QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_settings(settings)
    , m_aids(aids)
    , m_notifier(notifier)
    , m_clock(std::move(clock))
    , m_currentTask(std::move(currentTask))
{
    wireSettings();
    wireFocusGuard();
}

void FocusCoordinator::scheduleFocusModeSync()
{
    // One synchronization per turn of the event loop, seeing the state after every event of
    // that turn (a finish, the phase change and the next start arrive together).
    if (m_focusModeSyncPending) {
        return;
    }
    m_focusModeSyncPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_focusModeSyncPending = false;
            syncFocusMode();
        },
        Qt::QueuedConnection);
}

void FocusCoordinator::syncFocusMode()
{
    if (!m_aids) {
        return;
    }
    const bool on = m_engine.isRunning() &&
                    (m_engine.phase() == Phase::focus || m_settings.keepFocusModeDuringBreaks());
    m_aids->setFocusMode(on);
}

void FocusCoordinator::warnAboutMeeting(const QDateTime& end)
{
    if (!m_aids || !m_settings.calendarEnabled() || !m_settings.notificationsEnabled()) {
        return;
    }
    m_aids->refreshCalendar();
    const std::optional<FocusAids::Event> known = m_aids->nextEvent();
    if (known && known->start < end) {
        m_notifier.scheduleMeetingHeadsUp(known->title, known->start, meetingLeadSeconds);
    }
    // The refresh answers later, from a read off the main thread; while the same phase runs, a
    // different answer moves the heads-up.
    const QPointer<FocusCoordinator> self(this);
    m_aids->afterCalendarRefresh([self, end, known] {
        if (!self || !self->m_aids || !self->m_settings.calendarEnabled() ||
            !self->m_settings.notificationsEnabled() || self->m_engine.phase() != Phase::focus ||
            self->m_engine.status() != TimerEngine::Status(TimerEngine::Running{end})) {
            return;
        }
        const std::optional<FocusAids::Event> next = self->m_aids->nextEvent();
        if (next == known) {
            return;
        }
        if (next && next->start < end) {
            self->m_notifier.scheduleMeetingHeadsUp(next->title, next->start, meetingLeadSeconds);
        } else {
            self->m_notifier.cancelMeetingHeadsUp();
        }
    });
}

double FocusCoordinator::fittedDuration(Phase phase, double seconds)
{
    if (!m_aids || phase != Phase::focus || !m_settings.calendarEnabled() ||
        !m_settings.fitSessionsToCalendar()) {
        return seconds;
    }
    // The timer never waits for a calendar read: the phase is fitted to the event known now,
    // which the calendar's change reports keep current.
    m_aids->refreshCalendar();
    const std::optional<FocusAids::Event> next = m_aids->nextEvent();
    const SessionFit fit =
        SessionFit::evaluate(m_clock(), seconds, next ? std::optional(next->start) : std::nullopt,
                             static_cast<double>(m_settings.meetingBufferMinutes()) * 60.0);
    return fit.kind() == SessionFit::Kind::shorten ? fit.seconds() : seconds;
}

bool FocusCoordinator::sessionWasShortened() const
{
    if (m_engine.isIdle() || m_engine.phase() != Phase::focus) {
        return false;
    }
    const double configured =
        std::max(static_cast<double>(m_engine.config().focusMinutes), 1.0 / 60.0) * 60.0;
    return m_engine.currentDuration() < configured - 1.0;
}

void FocusCoordinator::wireSettings()
{
    AppSettings& settings = m_settings;
    const QPointer<FocusCoordinator> self(this);
    settings.onMusicSettingsChange = [self] {
        if (self && self->m_aids) {
            self->m_aids->syncMusicSettings();
        }
    };
    settings.onFocusGuardChange = [self] {
        if (!self) {
            return;
        }
        if (self->m_aids) {
            self->m_aids->focusGuardSettingsChanged();
        }
        if (reactsToDrift(self->m_settings.focusGuardMode())) {
            self->m_notifier.requestAuthorization();
        }
    };
    settings.onFocusModeChange = [self] {
        if (self) {
            self->syncFocusMode();
        }
    };
    settings.onCalendarChange = [self] {
        if (!self || !self->m_aids) {
            return;
        }
        FocusAids& aids = *self->m_aids;
        if (!self->m_settings.calendarEnabled()) {
            aids.disableCalendar();
        } else if (aids.calendarHasAccess()) {
            aids.refreshCalendar();
        } else {
            // Asking for access may wait on the user; never inside the setting's change.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self->m_aids) {
                        self->m_aids->enableCalendar();
                    }
                },
                Qt::QueuedConnection);
        }
    };
}

void FocusCoordinator::wireFocusGuard()
{
    const QPointer<FocusCoordinator> self(this);
    if (m_aids) {
        m_aids->onDrift = [self](const FocusAids::Drift& drift) {
            if (!self) {
                return;
            }
            const std::optional<TaskItem> current = self->m_currentTask();
            const std::optional<QString> task =
                current ? std::optional(current->title) : std::nullopt;
            if (!drift.app) {
                self->m_driftHidden = false;
                self->m_notifier.notifyDrift(drift.site, task, Notifier::DriftStyle::site);
                return;
            }
            const RunningAppPtr app = drift.app;
            const QString name =
                app->displayName().value_or(app->appID().value_or(QStringLiteral("Unknown app")));
            self->m_driftHidden = false;
            if (self->m_settings.focusGuardMode() != FocusGuardMode::hide) {
                self->m_notifier.notifyDrift(name, task, Notifier::DriftStyle::nudge);
                return;
            }
            // Say the app was hidden only when hiding worked: window managers may refuse it,
            // some compositors ignore it. The desktop may answer later; by then a hidden app has
            // usually ended the drift itself, and the notice that it was hidden still shows.
            app->hide([self, app, name, task](bool hidden, const QString& whyNot) {
                if (!self) {
                    return;
                }
                // Said once for each reason: a desktop that never hides would fill the journal.
                if (!hidden && !self->m_toldHideFailures.contains(whyNot)) {
                    self->m_toldHideFailures.insert(whyNot);
                    Log::line(QStringLiteral("the focus guard couldn't hide ") + name +
                              QStringLiteral(": ") + whyNot +
                              QStringLiteral("; its drift notification nudges instead"));
                }
                const std::optional<FocusAids::Drift> now =
                    self->m_aids ? self->m_aids->drifting() : std::nullopt;
                if (!hidden && !(now && now->app == app)) {
                    return;
                }
                self->m_driftHidden = hidden;
                self->m_notifier.notifyDrift(name, task,
                                             hidden ? Notifier::DriftStyle::hidden
                                                    : Notifier::DriftStyle::nudge);
            });
        };
        m_aids->onDriftEnded = [self](const FocusAids::Drift& drift) {
            if (!self) {
                return;
            }
            // The notice that an app was hidden stays: it tells the user where the app went.
            if (drift.app && self->m_driftHidden &&
                self->m_settings.focusGuardMode() == FocusGuardMode::hide) {
                return;
            }
            self->m_notifier.withdrawDrift();
        };
    }
    m_notifier.onAction = [self](Notifier::Action action) {
        if (!self || !self->m_aids) {
            return;
        }
        switch (action) {
        case Notifier::Action::snooze:
            self->m_aids->snooze(snoozeMinutes);
            break;
        case Notifier::Action::hideApp:
            if (const auto drift = self->m_aids->drifting(); drift && drift->app) {
                drift->app->hide({});
            }
            break;
        }
    };
}

} // namespace pendril
