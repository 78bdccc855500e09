/*
 * Follows whether the desktop's tray really shows the item. It watches the owner of the
 * StatusNotifierWatcher name, registers the item with each new owner, and after confirmSeconds,
 * then again after each of lateChecks, reads the watcher's list to decide between shown and
 * refused, retrying a refused item while retries are left. Every registration or loss of the
 * watcher starts a new round; each asynchronous reply and scheduled wait carries the round it
 * began in and is ignored once it differs. Host quirks are chosen from the watcher's process name.
 * Under the Ayatana service, the service's own application list decides instead of the watcher's.
 */
#include "StatusNotifierRegistration.h"

#include "core/base/Log.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>
#include <QRegularExpression>

namespace pendril {

StatusNotifierRegistration::StatusNotifierRegistration(const QDBusConnection& bus,
                                                       QString itemService, QString itemPath,
                                                       Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_itemService(std::move(itemService))
    , m_itemPath(std::move(itemPath))
    , m_scheduler(scheduler)
{
    // An owner change covers a watcher that comes after none, goes, or replaces another without
    // a gap (one panel taking over from another).
    m_watcher = new QDBusServiceWatcher(watcherService, m_bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    // An empty new owner means the watcher left the bus.
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerChanged(newOwner);
            });
    // A host or item registering later triggers a new look at the list; check ignores these until
    // the first deadline of the round has passed.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierItemRegistered"}) {
        m_bus.connect(watcherService, watcherPath, watcherService, QLatin1String(signal), this,
                      SLOT(check()));
    }
    m_bus.connect(watcherService, watcherPath, watcherService,
                  QStringLiteral("StatusNotifierItemUnregistered"), this,
                  SLOT(itemUnregistered(QString)));
    // Once the owner has had the chance to hear of the host and finish the item; until then the
    // item is as good as waiting for the tray.
    const auto watcherOnBus = [this] {
        // The interface can be null, for example on a bus that is not connected.
        return m_bus.interface() != nullptr &&
               m_bus.interface()->isServiceRegistered(watcherService);
    };
    // With a watcher already present the state is waiting from the start, before the queued
    // registration runs.
    if (watcherOnBus()) {
        m_state = State::waiting;
    }
    // Registration waits for the event loop; m_round is 0 only when no owner change registered the
    // item first, so the item is never registered twice for one start.
    QMetaObject::invokeMethod(
        this,
        [this, watcherOnBus] {
            if (m_round == 0 && watcherOnBus()) {
                registerItem();
            } else if (m_round == 0) {
                setState(State::noWatcher);
            }
        },
        Qt::QueuedConnection);
}

// A blocking call of up to 2000 ms; false when the bus is down, no watcher is on it, the call
// fails, or the watcher reports no host.
bool StatusNotifierRegistration::trayOnBus(const QDBusConnection& bus)
{
    if (!bus.isConnected() || bus.interface() == nullptr ||
        !bus.interface()->isServiceRegistered(watcherService)) {
        return false;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, 2000);
    return reply.isValid() && reply.value().variant().toBool();
}

// Process names are compared whole; /proc comm holds at most 15 characters, hence the cut name.
bool StatusNotifierRegistration::showsLabels(const QString& processName)
{
    // GNOME Shell's AppIndicator extension; the Ayatana indicator service
    // (ayatana-indicator-application-service), which hands labels to XFCE's indicator plugin and
    // MATE's indicator applet.
    static const QStringList drawn{QStringLiteral("gnome-shell"),
                                   QStringLiteral("ayatana-indicat")};
    return drawn.contains(processName);
}

// Example: a plugin process named "panel-7-systray" matches, as the regex only needs its prefix
// "systra".
bool StatusNotifierRegistration::readsWholeItem(const QString& processName)
{
    static const QRegularExpression plugin(QStringLiteral("^panel-\\d+-(sntray|systra)"));
    return processName == QLatin1String("xfce4-panel") || plugin.match(processName).hasMatch();
}

bool StatusNotifierRegistration::readsLabelWithIcon(const QString& processName)
{
    return processName == QLatin1String("ayatana-indicat");
}

// Example: ":1.42/StatusNotifierItem" is cut to ":1.42", which matches when it is the item's
// service or this connection's base name.
bool StatusNotifierRegistration::lists(const QStringList& items, const QStringList& itemNames)
{
    for (const QString& item : items) {
        // A bus name holds neither '/' nor '@': whatever follows one of them is the path.
        qsizetype end = item.size();
        for (const QChar separator : {u'/', u'@'}) {
            const qsizetype at = item.indexOf(separator);
            if (at >= 0 && at < end) {
                end = at;
            }
        }
        if (itemNames.contains(item.left(end))) {
            return true;
        }
    }
    return false;
}

bool StatusNotifierRegistration::wantsPictures(const QString& processName)
{
    // MATE's notification area applet, its name cut to 15 characters by the kernel.
    static const QStringList hosts{QStringLiteral("notification-ar"), QStringLiteral("mate-panel"),
                                   QStringLiteral("lxqt-panel")};
    return hosts.contains(processName);
}

// Any failure (no pid, unreadable comm) gives an empty name, which no quirk list contains.
QString StatusNotifierRegistration::watcherProcessName() const
{
    const QDBusReply<uint> pid = m_bus.interface()->servicePid(watcherService);
    if (!pid.isValid()) {
        return {};
    }
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
    if (!comm.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(comm.read(64)).trimmed();
}

void StatusNotifierRegistration::ownerChanged(const QString& newOwner)
{
    // Bumping the round makes every reply still in flight stale; the retry budget stays spent
    // until a new owner appears.
    if (newOwner.isEmpty()) {
        cancelWaits();
        ++m_round;
        m_hostProcess.clear();
        setState(State::noWatcher);
        return;
    }
    // Each new watcher owner gets the full retry budget.
    m_retriesLeft = retries;
    registerItem();
}

void StatusNotifierRegistration::registerItem()
{
    // Waits of the previous round are cancelled and the round advances before anything
    // asynchronous starts.
    cancelWaits();
    m_retryPending = false;
    const quint64 round = ++m_round;
    // Until the first scheduled check, signals reaching check are ignored.
    m_deadlinePassed = false;
    m_hostProcess = watcherProcessName();
    m_hostShowsLabels = showsLabels(m_hostProcess);
    m_hostReadsWholeItem = readsWholeItem(m_hostProcess);
    m_hostReadsLabelWithIcon = readsLabelWithIcon(m_hostProcess);
    m_hostWantsPictures = wantsPictures(m_hostProcess);
    // The Ayatana service keeps every registered item in the watcher's list, also those it
    // drops: what its panels get is in its own list. It holds the two names on two connections.
    QDBusConnectionInterface* bus = m_bus.interface();
    // The two names are held on two connections, so the Ayatana case is told by both having the
    // same process id.
    const QDBusReply<uint> watcherPid = bus->servicePid(watcherService);
    const QDBusReply<uint> ayatanaPid = bus->servicePid(ayatanaService);
    m_ayatana =
        watcherPid.isValid() && ayatanaPid.isValid() && watcherPid.value() == ayatanaPid.value();
    // Emitted before the registration call, so the button can re-export the item to suit this host
    // before the host reads it.
    emit hostFound();
    setState(State::waiting);

    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, watcherPath, watcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call << m_itemService;
    // Only an error of the current round matters here; success leaves the verdict to the scheduled
    // checks.
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, round](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<> reply = *finished;
                if (round != m_round || !reply.isError()) {
                    return;
                }
                Log::line(QStringLiteral("the tray refused the item: ") + reply.error().message());
                cancelWaits();
                // The deadline counts as passed, so later host or item signals can still turn a
                // refused item into a shown one.
                m_deadlinePassed = true;
                setState(State::refused);
            });

    // Hosts read the item after the registration and may drop it then, some after listing it
    // for a moment: the list says what they kept once they have had the time to read it, and
    // again a while later (a host busy starting with the session may be late either way).
    m_waits.append(m_scheduler.schedule(confirmSeconds, this, [this] {
        m_deadlinePassed = true;
        check();
    }));
    for (const double seconds : lateChecks) {
        // Late checks fall at confirmSeconds plus each of lateChecks, counted from this
        // registration.
        m_waits.append(m_scheduler.schedule(confirmSeconds + seconds, this, [this] { check(); }));
    }
}

void StatusNotifierRegistration::check()
{
    // A refused item is looked at again too: a host may register after the watcher listed it.
    if (m_state == State::noWatcher || !m_deadlinePassed) {
        return;
    }
    const quint64 round = m_round;
    QDBusMessage getAll = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    getAll << watcherService;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(getAll), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, round](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QVariantMap> reply = *finished;
                // A reply from an earlier round, or arriving before this round's deadline, is
                // dropped.
                if (round != m_round || !m_deadlinePassed) {
                    return;
                }
                // A failed call reads as an empty map: not listed and no host, so the item counts
                // as refused.
                const QVariantMap watcher = reply.isError() ? QVariantMap() : reply.value();
                const bool listed = lists(
                    watcher.value(QStringLiteral("RegisteredStatusNotifierItems")).toStringList(),
                    {m_itemService, m_bus.baseService()});
                const bool host =
                    watcher.value(QStringLiteral("IsStatusNotifierHostRegistered")).toBool();
                // The watcher's list also keeps items Ayatana dropped, so only its own list can
                // confirm.
                if (listed && host && m_ayatana) {
                    checkAyatanaApplications(round);
                    return;
                }
                decide(listed, host);
            });
}

void StatusNotifierRegistration::checkAyatanaApplications(quint64 round)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
        ayatanaService, QStringLiteral("/org/ayatana/indicator/application/service"),
        QStringLiteral("org.ayatana.indicator.application.service"),
        QStringLiteral("GetApplications"));
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, round](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (round != m_round) {
                    return;
                }
                // a(sisossssss): icon name, position, bus address, menu, ...
                QStringList addresses;
                // Only the address field of each entry is kept; an error reply leaves the list
                // empty, so the item counts as not listed.
                if (reply.type() == QDBusMessage::ReplyMessage) {
                    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
                    list.beginArray();
                    while (!list.atEnd()) {
                        QString icon;
                        int position = 0;
                        QString address;
                        QDBusObjectPath menu;
                        QString rest[6];
                        list.beginStructure();
                        list >> icon >> position >> address >> menu;
                        for (QString& field : rest) {
                            list >> field;
                        }
                        list.endStructure();
                        addresses << address;
                    }
                    list.endArray();
                }
                // Host is passed as true, since the watcher already reported one before this call.
                decide(lists(addresses, {m_itemService, m_bus.baseService()}), true);
            });
}

void StatusNotifierRegistration::decide(bool listed, bool host)
{
    if (listed && host) {
        setState(State::shown);
    } else if (m_state != State::refused) {
        Log::line(listed ? QStringLiteral("the tray has no host to show the item")
                         : QStringLiteral("the tray did not take the item (") + m_hostProcess +
                               QStringLiteral(")"));
        setState(State::refused);
    }
    // Retries only when a host exists but dropped the item, one pending at a time; the retry
    // re-registers only if the item is still refused by then, and each spends one of the budget.
    if (!listed && host && m_retriesLeft > 0 && !m_retryPending) {
        m_retryPending = true;
        m_waits.append(m_scheduler.schedule(retrySeconds, this, [this] {
            m_retryPending = false;
            if (m_state == State::refused) {
                --m_retriesLeft;
                registerItem();
            }
        }));
    }
}

void StatusNotifierRegistration::itemUnregistered(const QString& item)
{
    // Only a loss of this item while shown triggers a check, which can then turn it to refused.
    if (m_state == State::shown && lists({item}, {m_itemService, m_bus.baseService()})) {
        check();
    }
}

void StatusNotifierRegistration::setState(State state)
{
    // stateChanged is emitted only on a real change.
    if (state != m_state) {
        m_state = state;
        emit stateChanged();
    }
}

void StatusNotifierRegistration::cancelWaits()
{
    // The list is emptied as it is read, so every token is cancelled once.
    for (const Scheduler::Token token : std::exchange(m_waits, {})) {
        m_scheduler.cancel(token);
    }
}

} // namespace pendril
