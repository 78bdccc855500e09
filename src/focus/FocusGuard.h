#pragma once

#include "core/records/AppUsage.h"
#include "core/stats/AppUsageRecorder.h"
#include "core/time/Clock.h"
#include "focus/BrowserWatcher.h"
#include "platform/FrontAppSource.h"
#include "platform/RunningApp.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

class AppSettings;
class SystemEvents;

// Watches, during a focus phase, which app (and which listed site in the front browser) is in
// front, records where the time went with time away counted apart, and in the modes that react
// reports a drift to a distracting app or site once it stayed in front past the grace period.
class FocusGuard : public QObject {
    Q_OBJECT

public:
    // What the user drifted to: a running app, or a matched site rule.
    class Drift {
    public:
        static Drift app(RunningAppPtr app) { return Drift(std::move(app), QString()); }
        static Drift site(QString rule) { return Drift(nullptr, std::move(rule)); }

        bool isApp() const { return m_app != nullptr; }
        const RunningAppPtr& runningApp() const { return m_app; }
        const QString& rule() const { return m_rule; }
        // The site's rule; the app's name, else its id, else "Unknown app".
        QString name() const;

        // Sites by their rule, apps by identity; an app never equals a site.
        friend bool operator==(const Drift& a, const Drift& b)
        {
            return a.isApp() == b.isApp() &&
                   (a.isApp() ? *a.m_app == *b.m_app : a.m_rule == b.m_rule);
        }

    private:
        Drift(RunningAppPtr app, QString rule)
            : m_app(std::move(app))
            , m_rule(std::move(rule))
        {
        }
        RunningAppPtr m_app;
        QString m_rule;
    };

    // The sources must outlive the guard; it owns the browser watcher (one that asks no browser
    // when none is given).
    FocusGuard(AppSettings& settings, FrontAppSource& frontApps, SystemEvents& systemEvents,
               Scheduler& scheduler, Clock clock, std::unique_ptr<BrowserWatcher> browser,
               QObject* parent = nullptr);
    ~FocusGuard() override;

    // Called once when a drift is reported, and once when that drift ends; they alternate.
    std::function<void(const Drift&)> onDrift;
    std::function<void(const Drift&)> onDriftEnded;

    // The name of what the user drifts to while a drift is reported.
    const std::optional<QString>& driftAppName() const { return m_driftAppName; }
    // Usage of the guard session that closed last; none when it recorded nothing.
    const std::optional<QList<AppUsage>>& lastUsage() const { return m_lastUsage; }
    const std::optional<Drift>& drifting() const { return m_drifting; }
    BrowserWatcher& browserWatcher() { return *m_browser; }
    // Whether the desktop tells which app is in front. Where it doesn't, a phase records no app
    // and no website and reports no drift.
    bool seesFrontApp() const;

    // Every start and resume of a focus phase.
    void focusStarted();
    void focusPaused();
    // The session's usage when a focus phase finishes or is interrupted; none when nothing was
    // recorded.
    std::optional<QList<AppUsage>> finish();
    // After a change of the mode or the distracting apps or sites.
    void settingsChanged();
    // No drift reactions for that many minutes ("Allow 5 min").
    void snooze(double minutes);
    // Stops a grace period and ends a reported drift.
    void clearDrift();

signals:
    void driftAppNameChanged();
    void lastUsageChanged();

private:
    bool away() const { return m_systemAsleep || m_displayAsleep || m_locked; }
    bool isThisProcess(const RunningApp& app) const;
    RunningAppPtr currentFrontmost() const;
    void appActivated(const RunningAppPtr& app);
    void frontCleared();
    void setAway(bool& flag, bool value);
    // Returns whether anything is known to be in front.
    bool pointRecorderAtFront(const QDateTime& at);
    void updateBrowserWatch();
    void hostChanged(const std::optional<QString>& host);
    std::optional<Drift> currentDistraction() const;
    void evaluateDrift();
    void cancelGrace();
    void setDriftAppName(const std::optional<QString>& name);
    void setLastUsage(const std::optional<QList<AppUsage>>& usage);

    AppSettings& m_settings;
    FrontAppSource& m_frontApps;
    SystemEvents& m_systemEvents;
    Scheduler& m_scheduler;
    Clock m_clock;
    std::unique_ptr<BrowserWatcher> m_browser;
    AppUsageRecorder m_recorder;

    std::optional<QString> m_driftAppName;
    std::optional<QList<AppUsage>> m_lastUsage;
    Scheduler::Token m_driftTask = 0;
    std::optional<QDateTime> m_snoozedUntil;
    RunningAppPtr m_frontmost;
    // Held while the guard records: the desktop's apps are followed only then.
    FrontAppSource::Interest m_following;
    std::optional<Drift> m_drifting;
    std::optional<QString> m_currentSite;
    bool m_sessionOpen = false;
    bool m_active = false;
    bool m_systemAsleep = false;
    bool m_displayAsleep = false;
    bool m_locked = false;
    bool m_toldFrontAppUnseen = false;
};

} // namespace pendril
