#pragma once

#include "platform/BrowserQuery.h"
#include "platform/linux/work/CpuClock.h"

#include <QDBusConnection>
#include <QList>
#include <QMap>
#include <QString>

namespace pendril {

// The front tab's address read over the desktop's accessibility bus: the browser's application
// found by its process id (where the desktop names none, by its program, its toolkit and its
// name), its active window, the first showing web document in that window and the document's
// address. Every call has a short timeout of its own inside the query's deadline. Nothing is
// switched on here: while the bus is off, or the browser is not on it, the answer is notAllowed.
// Everything a browser answers is checked for its type before it is read, and one query reads
// only so much: more windows or applications than a desktop has, a longer address than a page
// has, or more processor time than a query needs make the answer absurd.
class AtspiBrowserQuery : public BrowserQuery {
public:
    struct Timing {
        // The longest one call may take; a browser that hangs costs at most this per call.
        double callTimeout = 1.0;
    };

    // What one query reads at most.
    struct Limits {
        qsizetype windows = 100;
        qsizetype applications = 256;
        // Characters of the page's address.
        qsizetype address = 64 * 1024;
        // Processor time of the querying thread.
        CpuClock::Duration cpu = std::chrono::milliseconds(250);
    };

    // The browsers that answer this way, by the desktop-file ids their packages install.
    static const QMap<QString, Engine>& supportedBrowsers();

    // On the session bus, connected at the first query. Touches no bus until then.
    AtspiBrowserQuery();
    AtspiBrowserQuery(const QDBusConnection& sessionBus, Timing timing);
    // `cpu` measures what a query costs; it must outlive the query.
    AtspiBrowserQuery(const QDBusConnection& sessionBus, Timing timing, Limits limits,
                      const CpuClock& cpu);
    ~AtspiBrowserQuery() override;
    AtspiBrowserQuery(const AtspiBrowserQuery&) = delete;
    AtspiBrowserQuery& operator=(const AtspiBrowserQuery&) = delete;

    Answer ask(const Browser& browser, double deadline, const std::atomic<bool>& cancel) override;

private:
    class Calls;

    // The accessibility bus, connected once and again when its address changes.
    QDBusConnection accessibilityBus(const QString& address);
    std::variant<QString, Error> application(Calls& calls, const QDBusConnection& bus,
                                             const Browser& browser);
    // The application on the bus that is the browser, told by its program, else by its toolkit
    // and its name; for a browser whose process the desktop does not name.
    struct Listed {
        QString name;
        qint64 processID;
    };
    std::variant<QString, Error> applicationOf(Calls& calls, const QDBusConnection& bus,
                                               const Browser& browser,
                                               const QList<Listed>& applications);

    std::optional<QDBusConnection> m_session;
    Timing m_timing;
    Limits m_limits;
    const CpuClock* m_cpu = &CpuClock::thread();
    QString m_connectionName;
    QString m_address;
    // The application found last and for which browser, so that the next query asks one name
    // for its process id rather than every application on the bus.
    QString m_knownBrowser;
    qint64 m_knownProcess = 0;
    QString m_knownName;
};

} // namespace pendril
