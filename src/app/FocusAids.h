#pragma once

#include "core/records/AppUsage.h"
#include "platform/RunningApp.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace pendril {

class AppCatalog;
class CalendarWatcher;
class FocusGuard;
class FocusModeController;
class FrontAppSource;
class MusicController;

// The model's side of the focus and music services (focus guard, Do Not Disturb, calendar,
// music): the calls it makes on timer events and settings changes, and the drift callbacks it
// sets. Made once, with the settings, after the timer; the services read the settings
// themselves and never call the model.
class FocusAids {
public:
    // What the user drifted to: an app that stayed in front, or a listed site.
    struct Drift {
        // None for a site.
        RunningAppPtr app;
        // The matched site rule, for a site.
        QString site;
    };
    // The next calendar event that blocks time.
    struct Event {
        QString title;
        QDateTime start;
        friend bool operator==(const Event&, const Event&) = default;
    };

    virtual ~FocusAids() = default;

    // Focus guard.
    virtual void focusStarted() = 0;
    virtual void focusPaused() = 0;
    // Closes the guard's usage session; none when it had nothing.
    virtual std::optional<QList<AppUsage>> finishFocus() = 0;
    virtual void focusGuardSettingsChanged() = 0;
    virtual void snooze(double minutes) = 0;
    virtual std::optional<Drift> drifting() const = 0;
    // Called on the main thread when a drift is reported and when it ends.
    std::function<void(const Drift&)> onDrift;
    std::function<void(const Drift&)> onDriftEnded;

    // Do Not Disturb; the controller adds its own switch and ignores a repeated state.
    virtual void setFocusMode(bool on) = 0;

    // Calendar: a refresh recomputes nextEvent() from a read that answers later; `done` runs on
    // the main thread once the latest refresh has its answer (at once when none is under way).
    virtual void refreshCalendar() = 0;
    virtual void afterCalendarRefresh(std::function<void()> done) = 0;
    virtual std::optional<Event> nextEvent() const = 0;
    virtual bool calendarHasAccess() const = 0;
    // Asks for access when never asked, then connects; finishes later on the main thread.
    virtual void enableCalendar() = 0;
    virtual void disableCalendar() = 0;

    // Music.
    virtual void playMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void syncMusicSettings() = 0;

    // The services themselves, for the views; null where a stand-in takes the calls.
    virtual MusicController* music() { return nullptr; }
    virtual FocusGuard* focusGuard() { return nullptr; }
    virtual FocusModeController* focusMode() { return nullptr; }
    virtual CalendarWatcher* calendar() { return nullptr; }
    // The installed apps, as the guard and the usage records name them.
    virtual AppCatalog* appCatalog() { return nullptr; }
    // The apps on the desktop, as the guard sees them.
    virtual FrontAppSource* frontApps() { return nullptr; }

protected:
    FocusAids() = default;
    FocusAids(const FocusAids&) = default;
    FocusAids& operator=(const FocusAids&) = default;
};

} // namespace pendril
