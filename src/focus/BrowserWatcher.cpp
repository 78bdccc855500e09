#include "focus/BrowserWatcher.h"

#include "core/text/SiteRule.h"

#include <QMetaObject>
#include <QStringDecoder>

#include <cmath>

namespace pendril {

BrowserWatcher::Setup BrowserWatcher::Setup::system()
{
    return Setup{};
}

BrowserWatcher::BrowserWatcher(Setup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_runner(m_setup.scriptRunner, m_setup.timing)
{
    m_timer.setInterval(static_cast<int>(std::lround(m_setup.pollInterval * 1000)));
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &BrowserWatcher::poll);
}

BrowserWatcher::~BrowserWatcher()
{
    m_worker.stop();
}

void BrowserWatcher::watch(const std::optional<QString>& appID)
{
    const std::optional<QString> browser =
        appID && isSupported(*appID) ? appID : std::optional<QString>();
    if (browser == m_browser) {
        return;
    }
    m_browser = browser;
    m_timer.stop();
    m_lastHost.reset();
    if (m_browser) {
        poll();
        m_timer.start();
    }
}

void BrowserWatcher::poll()
{
    // A query still running for the browser watched before holds the next one back until the
    // next fire.
    if (!m_browser || !isSupported(*m_browser) || m_inFlight) {
        return;
    }
    m_inFlight = true;
    m_worker.post([this, runner = m_runner, appID = *m_browser,
                   expression = m_setup.supported.value(*m_browser),
                   deadline = m_setup.queryDeadline](const std::atomic<bool>& cancelled) {
        const AskResult result = ask(runner, appID, expression, deadline, &cancelled);
        QMetaObject::invokeMethod(
            this, [this, result, appID] { received(result, appID); }, Qt::QueuedConnection);
    });
}

void BrowserWatcher::received(const AskResult& result, const QString& appID)
{
    m_inFlight = false;
    if (!m_browser || *m_browser != appID) {
        return;
    }
    if (const auto* host = std::get_if<std::optional<QString>>(&result)) {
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
    if (std::get<AskError>(result) == AskError::notAllowed) {
        if (!m_deniedBrowsers.contains(appID)) {
            m_deniedBrowsers.insert(appID);
            emit deniedBrowsersChanged();
        }
        if (m_lastHost) {
            m_lastHost.reset();
            if (onHostChange) {
                onHostChange(std::nullopt);
            }
        }
    }
}

QString BrowserWatcher::script(const QString& appID, const QString& expression)
{
    const QString id = u'"' + appID + u'"';
    return QStringList{
        QStringLiteral("if application id ") + id + QStringLiteral(" is running then"),
        QStringLiteral("    with timeout of 2 seconds"),
        QStringLiteral("        tell application id ") + id + QStringLiteral(" to return ") +
            expression,
        QStringLiteral("    end timeout"),
        QStringLiteral("end if"),
        QStringLiteral("return \"\""),
    }
        .join(u'\n');
}

BrowserWatcher::AskResult BrowserWatcher::ask(const ProcessRunner& runner, const QString& appID,
                                              const QString& expression, double deadline,
                                              const std::atomic<bool>* cancel)
{
    const ProcessResult result =
        runner.run({QStringLiteral("-e"), script(appID, expression)}, deadline, cancel);
    if (result.outcome != ProcessResult::Outcome::exited) {
        return AskError::other;
    }
    // Undecodable output counts as empty.
    const auto decode = [](const QByteArray& bytes) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        return decoder.hasError() ? QString() : text;
    };
    if (result.exitStatus == 0) {
        return SiteRule::host(decode(result.standardOutput));
    }
    if (decode(result.standardError).contains(QStringLiteral("-1743"))) {
        return AskError::notAllowed;
    }
    return AskError::other;
}

} // namespace pendril
