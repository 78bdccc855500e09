/*
 * Implements the focus aids over four member services (music, focus guard, Do Not Disturb and the
 * calendar), each built from parts of the sources handed in. Nearly every call forwards to one of
 * these services. The guard's drift reports are turned into the aids' own Drift and passed on to
 * the callbacks the model sets after construction.
 */
#include "FocusServices.h"

#include "settings/AppSettings.h"

namespace pendril {

// This relies on m_sources being initialized before the services, since they read from it and move
// parts out of it. Pieces moved out here (the players, the browser and the calendar store) must
// not be used through m_sources afterwards.
FocusServices::FocusServices(AppSettings& settings, Sources sources)
    : m_sources(std::move(sources))
    , m_music(settings, *m_sources.scheduler, m_sources.makeAudioOutput,
              std::move(m_sources.appleMusic), std::move(m_sources.spotify))
    , m_guard(settings, *m_sources.frontApps, *m_sources.systemEvents, *m_sources.scheduler,
              m_sources.clock, std::move(m_sources.browser))
    , m_focusMode(settings, m_sources.shortcuts)
    , m_calendar(settings, std::move(m_sources.calendarStore), *m_sources.scheduler,
                 m_sources.clock)
{
    // The guard calls back on the main thread; the model sets its own callbacks on this object
    // after creation, so they are looked up at each call.
    m_guard.onDrift = [this](const FocusGuard::Drift& drift) {
        if (onDrift) {
            onDrift(driftOf(drift));
        }
    };
    m_guard.onDriftEnded = [this](const FocusGuard::Drift& drift) {
        if (onDriftEnded) {
            onDriftEnded(driftOf(drift));
        }
    };
}

FocusServices::~FocusServices()
{
    // The guard's callbacks refer to this object, which is going.
    m_guard.onDrift = nullptr;
    // Clearing both callbacks keeps the guard from calling into a destroyed object if it reports
    // during or after teardown.
    m_guard.onDriftEnded = nullptr;
}

FocusAids::Drift FocusServices::driftOf(const FocusGuard::Drift& drift)
{
    // An app drift carries the running app and an empty site. A site drift carries no app and the
    // matched rule.
    return drift.isApp() ? Drift{drift.runningApp(), QString()} : Drift{nullptr, drift.rule()};
}

void FocusServices::focusStarted()
{
    m_guard.focusStarted();
}

void FocusServices::focusPaused()
{
    m_guard.focusPaused();
}

std::optional<QList<AppUsage>> FocusServices::finishFocus()
{
    return m_guard.finish();
}

void FocusServices::focusGuardSettingsChanged()
{
    m_guard.settingsChanged();
}

void FocusServices::snooze(double minutes)
{
    m_guard.snooze(minutes);
}

std::optional<FocusAids::Drift> FocusServices::drifting() const
{
    if (const std::optional<FocusGuard::Drift>& drift = m_guard.drifting()) {
        return driftOf(*drift);
    }
    return std::nullopt;
}

void FocusServices::setFocusMode(bool on)
{
    m_focusMode.set(on);
}

void FocusServices::refreshCalendar()
{
    m_calendar.refresh();
}

void FocusServices::afterCalendarRefresh(std::function<void()> done)
{
    m_calendar.afterRefresh(std::move(done));
}

std::optional<FocusAids::Event> FocusServices::nextEvent() const
{
    if (const std::optional<CalendarWatcher::Event>& event = m_calendar.nextEvent()) {
        // Only the title and start are copied, which is all that the aids' Event compares.
        return Event{event->title, event->start};
    }
    return std::nullopt;
}

bool FocusServices::calendarHasAccess() const
{
    return m_calendar.hasAccess();
}

void FocusServices::enableCalendar()
{
    m_calendar.enable();
}

void FocusServices::disableCalendar()
{
    m_calendar.stop();
}

void FocusServices::playMusic()
{
    m_music.play();
}

void FocusServices::pauseMusic()
{
    m_music.pause();
}

void FocusServices::syncMusicSettings()
{
    m_music.syncSettings();
}

} // namespace pendril
