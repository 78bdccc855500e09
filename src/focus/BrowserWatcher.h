#pragma once

#include "platform/ProcessRunner.h"
#include "platform/linux/SerialQueue.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <variant>

namespace pendril {

// Finds out which site the front browser shows: while told to watch a browser that answers
// scripted queries, asks it for its front tab's address at once and then every few seconds (in
// a child process on a worker thread), and reports the page's host whenever it changes. Also
// keeps the browsers that refused to answer, for the settings to show.
class BrowserWatcher : public QObject {
    Q_OBJECT

public:
    enum class AskError {
        notAllowed, // the browser refused automation
        other,      // could not start, overran its deadline or failed otherwise
    };
    // The page's host (none: no http or https page, or the browser is not running), or why the
    // query failed.
    using AskResult = std::variant<std::optional<QString>, AskError>;

    struct Setup {
        // The script runner, and the browsers it can ask: app id -> the expression that yields
        // the address of the front tab.
        QString scriptRunner;
        QMap<QString, QString> supported;
        double pollInterval = 3.0;
        double queryDeadline = 4.0;
        ProcessRunner::Timing timing;

        // No browser on this system answers such queries, so the table is empty: nothing is
        // ever polled and sites are not watched.
        static Setup system();
    };

    explicit BrowserWatcher(Setup setup, QObject* parent = nullptr);
    ~BrowserWatcher() override;

    // App ids of the browsers that refused automation; one leaves with its next answer.
    const QSet<QString>& deniedBrowsers() const { return m_deniedBrowsers; }
    const QMap<QString, QString>& supported() const { return m_setup.supported; }
    bool isSupported(const QString& appID) const { return m_setup.supported.contains(appID); }
    // The browser being watched; none when not watching.
    const std::optional<QString>& watchedBrowser() const { return m_browser; }

    // Called on the main thread with the new host, or none, only when it changed for the
    // watched browser.
    std::function<void(const std::optional<QString>&)> onHostChange;

    // Starts, switches or stops watching; an app id outside the table counts as none.
    void watch(const std::optional<QString>& appID);

    // The query script for a browser: six lines, no line feed at the end.
    static QString script(const QString& appID, const QString& expression);
    // One query, blocking (never on the main thread).
    static AskResult ask(const ProcessRunner& runner, const QString& appID,
                         const QString& expression, double deadline,
                         const std::atomic<bool>* cancel = nullptr);

signals:
    void deniedBrowsersChanged();

private:
    void poll();
    void received(const AskResult& result, const QString& appID);

    Setup m_setup;
    ProcessRunner m_runner;
    QSet<QString> m_deniedBrowsers;
    std::optional<QString> m_browser;
    QTimer m_timer;
    bool m_inFlight = false;
    std::optional<QString> m_lastHost;
    // Last, so it stops before anything its jobs report back to goes away.
    SerialQueue m_worker{"pendril.browser-watcher", SerialQueue::StopPolicy::dropPending};
};

} // namespace pendril
