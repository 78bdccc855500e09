#pragma once

#include "app/FocusAids.h"
#include "core/time/Clock.h"
#include "focus/BrowserWatcher.h"
#include "focus/CalendarWatcher.h"
#include "focus/FocusGuard.h"
#include "focus/FocusModeController.h"
#include "music/MusicController.h"
#include "platform/AppCatalog.h"
#include "platform/CalendarStore.h"
#include "platform/ExternalPlayer.h"
#include "platform/FrontAppSource.h"
#include "platform/Scheduler.h"
#include "platform/SystemEvents.h"

#include <memory>

namespace pendril {

class AppSettings;

// The focus and music services the model drives: the music controller, the focus guard, the
// Do Not Disturb controller and the calendar watcher, made in that order on one settings store
// and kept together with the desktop sources they stand on.
class FocusServices : public FocusAids {
public:
    // What the services stand on. The shared sources may also serve others (the catalog the
    // settings panes, the system events the model's wake handling).
    struct Sources {
        Clock clock = systemClock();
        std::shared_ptr<Scheduler> scheduler;
        std::shared_ptr<AppCatalog> catalog;
        std::shared_ptr<FrontAppSource> frontApps;
        std::shared_ptr<SystemEvents> systemEvents;
        MusicController::AudioOutputFactory makeAudioOutput;
        std::unique_ptr<ExternalPlayer> appleMusic;
        std::unique_ptr<ExternalPlayer> spotify;
        std::unique_ptr<CalendarStore> calendarStore;
        FocusModeController::Setup shortcuts;
        // None: a watcher that asks no browser.
        std::unique_ptr<BrowserWatcher> browser;
    };

    // `settings` must outlive the services.
    FocusServices(AppSettings& settings, Sources sources);
    ~FocusServices() override;
    FocusServices(const FocusServices&) = delete;
    FocusServices& operator=(const FocusServices&) = delete;

    MusicController* music() override { return &m_music; }
    FocusGuard* focusGuard() override { return &m_guard; }
    FocusModeController* focusMode() override { return &m_focusMode; }
    CalendarWatcher* calendar() override { return &m_calendar; }
    AppCatalog* appCatalog() override { return m_sources.catalog.get(); }
    FrontAppSource* frontApps() override { return m_sources.frontApps.get(); }

    void focusStarted() override;
    void focusPaused() override;
    std::optional<QList<AppUsage>> finishFocus() override;
    void focusGuardSettingsChanged() override;
    void snooze(double minutes) override;
    std::optional<Drift> drifting() const override;
    void setFocusMode(bool on) override;
    void refreshCalendar() override;
    void afterCalendarRefresh(std::function<void()> done) override;
    std::optional<Event> nextEvent() const override;
    bool calendarHasAccess() const override;
    void enableCalendar() override;
    void disableCalendar() override;
    void playMusic() override;
    void pauseMusic() override;
    void syncMusicSettings() override;

    static Drift driftOf(const FocusGuard::Drift& drift);

private:
    // First, so the sources outlive every service made on them.
    Sources m_sources;
    MusicController m_music;
    FocusGuard m_guard;
    FocusModeController m_focusMode;
    CalendarWatcher m_calendar;
};

} // namespace pendril
