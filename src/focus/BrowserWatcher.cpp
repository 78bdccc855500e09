/*
 * Polls one watched browser at a time. A coarse timer fires, the backoff decides whether this fire
 * polls, poll posts a blocking query to the serial worker, and the result returns to the main
 * thread through a queued call to received. Each answer is checked against the browser watched
 * now, so answers for a browser left behind are dropped.
 */
#include "focus/BrowserWatcher.h"

#include "core/text/SiteRule.h"

#include <QMetaObject>

#include <cmath>

namespace pendril {

BrowserWatcher::BrowserWatcher(Setup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
    // Example: the default 3.0 seconds gives a 3000 ms interval.
    m_timer.setInterval(static_cast<int>(std::lround(m_setup.pollInterval * 1000)));
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_backoff.fire()) {
            poll();
        }
    });
}

BrowserWatcher::~BrowserWatcher()
{
    m_worker.stop();
}

std::optional<QString> BrowserWatcher::watchedBrowser() const
{
    return m_browser ? std::optional<QString>(m_browser->appID) : std::nullopt;
}

void BrowserWatcher::watch(const RunningAppPtr& app)
{
    const bool supported = app && app->appID() && isSupported(*app->appID());
    const RunningAppPtr browser = supported ? app : nullptr;
    // Watching the same app again keeps the timer, last host and backoff as they are.
    if (sameApp(browser, m_app)) {
        return;
    }
    m_app = browser;
    m_browser.reset();
    if (browser) {
        m_browser = BrowserQuery::Browser{*browser->appID(), browser->processID(),
                                          m_setup.supported.value(*browser->appID()),
                                          browser->displayName().value_or(QString())};
    }
    m_timer.stop();
    // Forgetting the last host makes the first answer for the new browser report its host even if
    // it matches the old one.
    m_lastHost.reset();
    m_backoff.reset();
    if (m_browser) {
        poll();
        m_timer.start();
    }
}

void BrowserWatcher::poll()
{
    // A query still running for the browser watched before holds the next one back until the
    // next fire.
    if (!m_browser || !m_setup.query || m_inFlight) {
        return;
    }
    m_inFlight = true;
    // The job captures the query, browser and deadline by value, so the worker thread reads no
    // members; only the queued call back touches this.
    m_worker.post([this, query = m_setup.query, browser = *m_browser,
                   deadline = m_setup.queryDeadline](const std::atomic<bool>& cancelled) {
        const AskResult result = ask(*query, browser, deadline, cancelled);
        QMetaObject::invokeMethod(
            this, [this, result, browser] { received(result, browser); }, Qt::QueuedConnection);
    });
}

bool BrowserWatcher::isWatching(const BrowserQuery::Browser& browser) const
{
    return m_browser && m_browser->appID == browser.appID &&
           m_browser->processID == browser.processID;
}

void BrowserWatcher::received(const AskResult& result, const BrowserQuery::Browser& browser)
{
    // Cleared before the watch check, so a stale answer still makes way for the next poll.
    m_inFlight = false;
    if (!isWatching(browser)) {
        return;
    }
    const QString& appID = browser.appID;
    m_backoff.answered(result == AskResult(AskError::absurd));
    if (const auto* host = std::get_if<std::optional<QString>>(&result)) {
        // Any real answer, even no page, takes the browser off the denied list.
        if (m_deniedBrowsers.remove(appID)) {
            emit deniedBrowsersChanged();
        }
        if (*host == m_lastHost) {
            return;
        }
        m_lastHost = *host;
        if (onHostChange) {
            onHostChange(*host);
        }
        return;
    }
    // Other errors change nothing, so the last host reported stands.
    if (std::get<AskError>(result) == AskError::notAllowed) {
        if (!m_deniedBrowsers.contains(appID)) {
            m_deniedBrowsers.insert(appID);
            emit deniedBrowsersChanged();
        }
        // A refusal reports no host once, so a host seen before the refusal does not linger.
        if (m_lastHost) {
            m_lastHost.reset();
            if (onHostChange) {
                onHostChange(std::nullopt);
            }
        }
    }
}

BrowserWatcher::AskResult BrowserWatcher::ask(BrowserQuery& query,
                                              const BrowserQuery::Browser& browser, double deadline,
                                              const std::atomic<bool>& cancel)
{
    const BrowserQuery::Answer answer = query.ask(browser, deadline, cancel);
    if (const auto* page = std::get_if<std::optional<QString>>(&answer)) {
        // An address maps to its host; no page in front gives none.
        return *page ? SiteRule::host(**page) : std::nullopt;
    }
    return std::get<AskError>(answer);
}

} // namespace pendril
