/*
 * Tracks which app, and which listed site in the front browser, is in front during a focus phase,
 * and feeds an AppUsageRecorder with where the time went, counting system sleep, screen sleep and
 * lock as away. Front-app, system and browser signals each update m_frontmost, m_currentSite or an
 * away flag. They then call pointRecorderAtFront to switch the recorded segment and evaluateDrift
 * to restart the grace timer. focusStarted opens the recorder session and holds the source's
 * follow interest, focusPaused suspends it and drops the interest, and finish closes the session
 * and publishes its usage. A drift reaches onDrift only if the same distraction is still in front
 * when the grace task runs, and clearDrift ends it with onDriftEnded.
 */
#include "focus/FocusGuard.h"

#include "core/base/Log.h"
#include "core/text/SiteRule.h"
#include "platform/FrontAppSource.h"
#include "platform/SystemEvents.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>
#include <utility>

namespace pendril {

namespace {

const QString unknownApp = QStringLiteral("Unknown app");
const QString awayName = QStringLiteral("Away");

// The usage id of an app: its app id, else "pid." + its process id.
QString usageID(const RunningApp& app)
{
    // An app with no app id is told apart by process id, so process 4021 is counted as "pid.4021".
    return app.appID().value_or(QStringLiteral("pid.") + QString::number(app.processID()));
}

// Falls back from the display name to the app id to "Unknown app", so a record always carries some
// name.
QString usageName(const RunningApp& app)
{
    return app.displayName().value_or(app.appID().value_or(unknownApp));
}

} // namespace

QString FocusGuard::Drift::name() const
{
    return isApp() ? usageName(*m_app) : m_rule;
}

FocusGuard::FocusGuard(AppSettings& settings, FrontAppSource& frontApps, SystemEvents& systemEvents,
                       Scheduler& scheduler, Clock clock, std::unique_ptr<BrowserWatcher> browser,
                       QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_frontApps(frontApps)
    , m_systemEvents(systemEvents)
    , m_scheduler(scheduler)
    , m_clock(std::move(clock))
    , m_browser(browser ? std::move(browser)
                        : std::make_unique<BrowserWatcher>(BrowserWatcher::Setup{}))
{
    // Starts from what is already in front, so a first phase can credit it without waiting for an
    // activation; currentFrontmost gives null when this process is in front.
    m_frontmost = currentFrontmost();
    connect(&frontApps, &FrontAppSource::appActivated, this, &FocusGuard::appActivated);
    connect(&frontApps, &FrontAppSource::frontCleared, this, &FocusGuard::frontCleared);
    // Each away cause has its own flag, so waking the system while the screen is still locked
    // keeps the time counted as away.
    connect(&systemEvents, &SystemEvents::willSleep, this,
            [this] { setAway(m_systemAsleep, true); });
    connect(&systemEvents, &SystemEvents::didWake, this,
            [this] { setAway(m_systemAsleep, false); });
    connect(&systemEvents, &SystemEvents::screensDidSleep, this,
            [this] { setAway(m_displayAsleep, true); });
    connect(&systemEvents, &SystemEvents::screensDidWake, this,
            [this] { setAway(m_displayAsleep, false); });
    connect(&systemEvents, &SystemEvents::screenLocked, this, [this] { setAway(m_locked, true); });
    connect(&systemEvents, &SystemEvents::screenUnlocked, this,
            [this] { setAway(m_locked, false); });
    // The QPointer makes a host report that comes after the guard is gone do nothing; the
    // destructor also clears the callback.
    m_browser->onHostChange = [guard = QPointer<FocusGuard>(this)](const auto& host) {
        if (guard) {
            guard->hostChanged(host);
        }
    };
}

FocusGuard::~FocusGuard()
{
    // Screens are watched only while the guard is active, so the watch is given back only then.
    if (m_active) {
        m_systemEvents.setScreensWatched(false);
    }
    cancelGrace();
    m_browser->onHostChange = nullptr;
}

bool FocusGuard::seesFrontApp() const
{
    return m_frontApps.available();
}

bool FocusGuard::isThisProcess(const RunningApp& app) const
{
    return app.processID() == QCoreApplication::applicationPid();
}

RunningAppPtr FocusGuard::currentFrontmost() const
{
    RunningAppPtr app = m_frontApps.frontmost();
    return app && !isThisProcess(*app) ? app : nullptr;
}

bool FocusGuard::pointRecorderAtFront(const QDateTime& at)
{
    // Away comes before any site or app, so locking the screen with a distracting site open
    // records away time.
    if (away()) {
        m_recorder.activate(AppUsage::away, awayName, at);
    } else if (m_currentSite) {
        // A matched site is credited instead of the browser app that shows it.
        m_recorder.activate(AppUsage::siteID(*m_currentSite), *m_currentSite, at);
    } else if (m_frontmost) {
        m_recorder.activate(usageID(*m_frontmost), usageName(*m_frontmost), at);
    } else {
        // Nothing known in front (no app's window, back from away before any app was seen, or
        // a desktop that cannot tell): the time is nobody's, rather than counted as away.
        m_recorder.suspend(at);
        return false;
    }
    // A segment closed for want of a known front reopens once something is known.
    if (m_active) {
        m_recorder.resume(at);
    }
    return true;
}

void FocusGuard::focusStarted()
{
    // With the guard off, a start neither watches the screens nor opens a recorder session.
    if (m_settings.focusGuardMode() == FocusGuardMode::off) {
        return;
    }
    // Said once, so a phase with nothing recorded has its reason in the journal.
    if (!seesFrontApp() && !std::exchange(m_toldFrontAppUnseen, true)) {
        Log::line(QStringLiteral("this desktop doesn't tell which app is in front: the focus "
                                 "guard records no apps or websites"));
    }
    // The screens' sleep counts as away only while the guard records, so it is watched only
    // then; the watch first brings the away flags up to date.
    m_systemEvents.setScreensWatched(true);
    if (!m_following) {
        // A source that stopped following while the guard did not record knows again what is
        // in front now, or tells it when it learns it.
        m_following = m_frontApps.follow();
        m_frontmost = currentFrontmost();
    }
    const QDateTime now = m_clock();
    // A resume after a pause keeps the session open, so every stretch of the phase lands in one
    // usage list; only the opening start clears the last usage.
    if (!m_sessionOpen) {
        m_sessionOpen = true;
        setLastUsage(std::nullopt);
        m_recorder.begin(std::nullopt, QString(), now);
    }
    // m_active is still false here, so pointRecorderAtFront did not resume; this resume does it,
    // and only when something is known in front.
    if (pointRecorderAtFront(now)) {
        m_recorder.resume(now);
    }
    // Set before updateBrowserWatch and evaluateDrift, which both treat an inactive guard as
    // having nothing to watch or report.
    m_active = true;
    updateBrowserWatch();
    evaluateDrift();
}

void FocusGuard::focusPaused()
{
    if (!m_active) {
        return;
    }
    m_active = false;
    m_systemEvents.setScreensWatched(false);
    m_recorder.suspend(m_clock());
    updateBrowserWatch();
    clearDrift();
    m_following.reset();
}

std::optional<QList<AppUsage>> FocusGuard::finish()
{
    // A second finish, or one with no session open, gives nothing and leaves lastUsage as it was.
    if (!m_sessionOpen) {
        return std::nullopt;
    }
    m_sessionOpen = false;
    m_active = false;
    m_systemEvents.setScreensWatched(false);
    updateBrowserWatch();
    clearDrift();
    m_following.reset();
    const QList<AppUsage> usage = m_recorder.finish(m_clock());
    // An empty session leaves lastUsage as none, which it was set to when the session opened.
    if (usage.isEmpty()) {
        return std::nullopt;
    }
    setLastUsage(usage);
    return usage;
}

void FocusGuard::appActivated(const RunningAppPtr& app)
{
    // Activations of this process are ignored, so bringing the program's own window forward keeps
    // crediting the app before it.
    if (!app || isThisProcess(*app)) {
        return;
    }
    m_frontmost = app;
    // A site belongs to the browser that was in front, so any new app clears it;
    // updateBrowserWatch then points the watcher at the new app.
    m_currentSite.reset();
    // While away, the recorder stays on away; the new front is taken up when setAway leaves away.
    if (m_active && !away()) {
        pointRecorderAtFront(m_clock());
    }
    updateBrowserWatch();
    evaluateDrift();
}

void FocusGuard::frontCleared()
{
    // The bare desktop is in front: nobody is credited, and a drift ends as it would with another
    // app in front, so the app's return (after a hide, say) is a new stay with its own grace.
    if (!m_frontmost && !m_currentSite) {
        // Nothing in front already: a repeated clear does not restart the grace period.
        return;
    }
    m_frontmost.reset();
    m_currentSite.reset();
    if (m_active && !away()) {
        pointRecorderAtFront(m_clock());
    }
    updateBrowserWatch();
    evaluateDrift();
}

void FocusGuard::setAway(bool& flag, bool value)
{
    // Only a change of the combined away state moves the recorder; locking while the display
    // already sleeps records nothing new.
    const bool wasAway = away();
    flag = value;
    updateBrowserWatch();
    if (m_active && away() != wasAway) {
        pointRecorderAtFront(m_clock());
    }
    evaluateDrift();
}

void FocusGuard::updateBrowserWatch()
{
    // Sites are watched only while recording, not away, with the guard on and at least one site
    // listed.
    if (m_active && !away() && m_settings.focusGuardMode() != FocusGuardMode::off &&
        !m_settings.distractingSites().isEmpty()) {
        m_browser->watch(m_frontmost);
        // A supported browser in front keeps its current site, which its host reports keep up to
        // date.
        if (m_frontmost && m_frontmost->appID() && m_browser->isSupported(*m_frontmost->appID())) {
            return;
        }
    } else {
        m_browser->watch(nullptr);
    }
    // Any other case drops a site left from a browser no longer watched, so the app is credited
    // again.
    if (m_currentSite) {
        hostChanged(std::nullopt);
    }
}

void FocusGuard::hostChanged(const std::optional<QString>& host)
{
    std::optional<QString> rule;
    if (host) {
        rule = SiteRule::match(*host, m_settings.distractingSites());
        // Same rule as before: moving between two pages of one listed site keeps the segment and
        // leaves the grace period running.
        if (rule && rule == m_currentSite) {
            return;
        }
    }
    // No site before and none now: the app segment is left alone.
    if (!rule && !m_currentSite) {
        return;
    }
    m_currentSite = rule;
    if (m_active && !away()) {
        pointRecorderAtFront(m_clock());
    }
    evaluateDrift();
}

void FocusGuard::settingsChanged()
{
    // Turning the guard off mid-phase closes the session and publishes its usage at once.
    if (m_sessionOpen && m_settings.focusGuardMode() == FocusGuardMode::off) {
        finish();
    }
    // A site whose rule was taken off the list stops being credited.
    if (m_currentSite && !m_settings.distractingSites().contains(*m_currentSite)) {
        hostChanged(std::nullopt);
    }
    updateBrowserWatch();
    evaluateDrift();
}

std::optional<FocusGuard::Drift> FocusGuard::currentDistraction() const
{
    if (m_currentSite) {
        return Drift::site(*m_currentSite);
    }
    // App ids come from other programs: compared as text only.
    if (m_frontmost && m_frontmost->appID() &&
        m_settings.distractingApps().contains(*m_frontmost->appID(), Qt::CaseSensitive)) {
        return Drift::app(m_frontmost);
    }
    return std::nullopt;
}

void FocusGuard::evaluateDrift()
{
    // Every call starts the grace anew, so the grace counts from the last change of what is in
    // front.
    cancelGrace();
    const std::optional<Drift> distraction = currentDistraction();
    if (!m_active || away() || !reactsToDrift(m_settings.focusGuardMode()) || !distraction) {
        clearDrift();
        return;
    }
    // While snoozed no grace starts; snooze schedules a re-evaluation just after the snooze runs
    // out.
    if (m_snoozedUntil && *m_snoozedUntil > m_clock()) {
        return;
    }
    // The distraction already reported keeps its report, so onDrift is not called twice for it.
    if (m_drifting && *m_drifting == *distraction) {
        return;
    }
    // Switching to another distraction ends the old report before the new grace starts, so onDrift
    // and onDriftEnded keep alternating.
    clearDrift();
    const double grace = std::max<double>(m_settings.driftGraceSeconds(), 0);
    m_driftTask = m_scheduler.schedule(grace, this, [this, captured = *distraction] {
        // The task has run, so zeroing the token keeps cancelGrace from cancelling it again.
        m_driftTask = 0;
        const std::optional<Drift> now = currentDistraction();
        if (!now || !(*now == captured) || !m_active || away()) {
            return;
        }
        m_drifting = captured;
        setDriftAppName(captured.name());
        if (onDrift) {
            onDrift(captured);
        }
    });
}

void FocusGuard::cancelGrace()
{
    if (m_driftTask != 0) {
        m_scheduler.cancel(m_driftTask);
        m_driftTask = 0;
    }
}

void FocusGuard::clearDrift()
{
    cancelGrace();
    if (!m_drifting) {
        return;
    }
    const Drift ended = *m_drifting;
    m_drifting.reset();
    setDriftAppName(std::nullopt);
    if (onDriftEnded) {
        onDriftEnded(ended);
    }
}

void FocusGuard::snooze(double minutes)
{
    // NaN or negative minutes snooze for no time, which still ends a reported drift.
    if (std::isnan(minutes) || minutes < 0) {
        minutes = 0;
    }
    // Capped at a million minutes so the millisecond count fits qint64; 5 minutes gives 300 s and
    // a deadline 300000 ms away.
    const double seconds = std::min(minutes, 1e6) * 60;
    m_snoozedUntil = m_clock().addMSecs(static_cast<qint64>(std::llround(seconds * 1000)));
    const std::optional<Drift> kept = m_drifting;
    clearDrift();
    // In hide mode the drifting app is unhidden and brought to the front, since the user chose to
    // allow it.
    if (m_settings.focusGuardMode() == FocusGuardMode::hide && kept && kept->isApp()) {
        kept->runningApp()->unhideAndActivate();
    }
    // Half a second past the deadline, so the check finds the snooze over, as the deadline test
    // needs it strictly later; the token is not kept, so cancelGrace leaves this task alone.
    m_scheduler.schedule(seconds + 0.5, this, [this] { evaluateDrift(); });
}

void FocusGuard::setDriftAppName(const std::optional<QString>& name)
{
    if (name != m_driftAppName) {
        m_driftAppName = name;
        emit driftAppNameChanged();
    }
}

void FocusGuard::setLastUsage(const std::optional<QList<AppUsage>>& usage)
{
    if (usage != m_lastUsage) {
        m_lastUsage = usage;
        emit lastUsageChanged();
    }
}

} // namespace pendril
