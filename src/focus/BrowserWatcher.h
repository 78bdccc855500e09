#pragma once

#include "focus/PollBackoff.h"
#include "platform/BrowserQuery.h"
#include "platform/RunningApp.h"
#include "core/base/SerialQueue.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace pendril {

// Finds out which site the front browser shows: while told to watch a browser it can ask, asks
// it for its front tab's address at once and then every few seconds (on a worker thread), and
// reports the page's host whenever it changes. Also keeps the browsers that refused to answer,
// for the settings to show. A browser whose answers are absurd (too costly to read) is asked
// ever less often, down to once in 16 polls, until it answers sanely again.
class BrowserWatcher : public QObject {
    Q_OBJECT

public:
    using AskError = BrowserQuery::Error;
    // The page's host (none: no http or https page, or no page in front), or why the query
    // failed.
    using AskResult = std::variant<std::optional<QString>, AskError>;

    struct Setup {
        // Asks the browsers; the browsers it can ask, by app id, with the way each lays out its
        // pages. Without a query nothing is asked.
        std::shared_ptr<BrowserQuery> query;
        QMap<QString, BrowserQuery::Engine> supported;
        double pollInterval = 3.0;
        double queryDeadline = 4.0;
    };

    explicit BrowserWatcher(Setup setup, QObject* parent = nullptr);
    ~BrowserWatcher() override;

    // App ids of the browsers that refused to answer; one leaves with its next answer.
    const QSet<QString>& deniedBrowsers() const { return m_deniedBrowsers; }
    const QMap<QString, BrowserQuery::Engine>& supported() const { return m_setup.supported; }
    bool isSupported(const QString& appID) const { return m_setup.supported.contains(appID); }
    // The app id of the browser being watched; none when not watching.
    std::optional<QString> watchedBrowser() const;

    // Called on the main thread with the new host, or none, only when it changed for the
    // watched browser.
    std::function<void(const std::optional<QString>&)> onHostChange;

    // Starts, switches or stops watching the app in front; an app outside the table counts as
    // none. Another process of the same browser is another browser.
    void watch(const RunningAppPtr& app);

    // One query, blocking (never on the main thread): the front tab's host.
    static AskResult ask(BrowserQuery& query, const BrowserQuery::Browser& browser, double deadline,
                         const std::atomic<bool>& cancel);

signals:
    void deniedBrowsersChanged();

private:
    void poll();
    void received(const AskResult& result, const BrowserQuery::Browser& browser);
    bool isWatching(const BrowserQuery::Browser& browser) const;

    Setup m_setup;
    QSet<QString> m_deniedBrowsers;
    RunningAppPtr m_app;
    std::optional<BrowserQuery::Browser> m_browser;
    QTimer m_timer;
    bool m_inFlight = false;
    std::optional<QString> m_lastHost;
    PollBackoff m_backoff{16};
    // Last, so it stops before anything its jobs report back to goes away.
    SerialQueue m_worker{"pendril.browser-watcher", SerialQueue::StopPolicy::dropPending};
};

} // namespace pendril
