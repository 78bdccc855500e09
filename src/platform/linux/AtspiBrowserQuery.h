#pragma once

#include "platform/BrowserQuery.h"

#include <QDBusConnection>
#include <QMap>
#include <QString>

namespace pendril {

// The front tab's address read over the desktop's accessibility bus: the browser's application
// found by its process id, its active window, the first showing web document in that window and
// the document's address. Every call has a short timeout of its own inside the query's deadline.
// Nothing is switched on here: while the bus is off, or the browser is not on it, the answer is
// notAllowed. Everything a browser answers is checked for its type before it is read.
class AtspiBrowserQuery : public BrowserQuery {
public:
    struct Timing {
        // The longest one call may take; a browser that hangs costs at most this per call.
        double callTimeout = 1.0;
    };

    // The browsers that answer this way, by the desktop-file ids their packages install.
    static const QMap<QString, Engine>& supportedBrowsers();

    // On the session bus, connected at the first query. Touches no bus until then.
    AtspiBrowserQuery();
    AtspiBrowserQuery(const QDBusConnection& sessionBus, Timing timing);
    ~AtspiBrowserQuery() override;
    AtspiBrowserQuery(const AtspiBrowserQuery&) = delete;
    AtspiBrowserQuery& operator=(const AtspiBrowserQuery&) = delete;

    Answer ask(const Browser& browser, double deadline, const std::atomic<bool>& cancel) override;

private:
    class Calls;

    // The accessibility bus, connected once and again when its address changes.
    QDBusConnection accessibilityBus(const QString& address);
    std::variant<QString, Error> application(Calls& calls, const QDBusConnection& bus,
                                             qint64 processID);

    std::optional<QDBusConnection> m_session;
    Timing m_timing;
    QString m_connectionName;
    QString m_address;
    // The application found last, so that the next query asks one name for its process id
    // rather than every application on the bus.
    qint64 m_knownProcess = 0;
    QString m_knownName;
};

} // namespace pendril
