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
#include <QPointer>
#include <QRegularExpression>

namespace pendril {

StatusNotifierRegistration::StatusNotifierRegistration(const QDBusConnection& bus, QString itemPath,
                                                       Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_itemPath(std::move(itemPath))
    , m_scheduler(scheduler)
{
    // An owner change covers a watcher that comes after none, goes, or replaces another without
    // a gap (one panel taking over from another).
    m_watcher = new QDBusServiceWatcher(watcherService, m_bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                ownerChanged(newOwner);
            });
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
        return m_bus.interface() != nullptr &&
               m_bus.interface()->isServiceRegistered(watcherService);
    };
    if (watcherOnBus()) {
        m_state = State::waiting;
    } else {
        m_hostRegistered = false;
    }
    // A reader that leaves the bus shows the item no more.
    m_readerWatcher = new QDBusServiceWatcher(this);
    m_readerWatcher->setConnection(m_bus);
    m_readerWatcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_readerWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& connection) {
                m_readerWatcher->removeWatchedService(connection);
                if (m_menuReaders.remove(connection) && m_menuReaders.isEmpty() && m_ayatana) {
                    check();
                }
            });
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

bool StatusNotifierRegistration::showsLabels(const QString& processName)
{
    // GNOME Shell's AppIndicator extension; the Ayatana indicator service
    // (ayatana-indicator-application-service), which hands labels to XFCE's indicator plugin and
    // MATE's indicator applet.
    static const QStringList drawn{QStringLiteral("gnome-shell"),
                                   QStringLiteral("ayatana-indicat")};
    return drawn.contains(processName);
}

bool StatusNotifierRegistration::readsWholeItem(const QString& processName)
{
    static const QRegularExpression plugin(QStringLiteral("^panel-\\d+-(sntray|systra)"));
    // Plasma's tray reads through the watcher that kded runs for it.
    static const QStringList plasma{QStringLiteral("kded5"), QStringLiteral("kded6")};
    return processName == QLatin1String("xfce4-panel") || plasma.contains(processName) ||
           plugin.match(processName).hasMatch();
}

bool StatusNotifierRegistration::recoloursWithTheme(const QString& processName)
{
    static const QRegularExpression plugin(QStringLiteral("^panel-\\d+-(sntray|systra)"));
    return processName == QLatin1String("xfce4-panel") || plugin.match(processName).hasMatch();
}

bool StatusNotifierRegistration::readsLabelWithIcon(const QString& processName)
{
    return processName == QLatin1String("ayatana-indicat");
}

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
    // MATE's notification area applet, its name cut to 15 characters by the kernel; Plasma's
    // tray, through kded's watcher; waybar, which runs its own watcher.
    static const QStringList hosts{QStringLiteral("notification-ar"), QStringLiteral("mate-panel"),
                                   QStringLiteral("lxqt-panel"),      QStringLiteral("kded5"),
                                   QStringLiteral("kded6"),           QStringLiteral("waybar")};
    return hosts.contains(processName);
}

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
    if (newOwner.isEmpty()) {
        cancelWaits();
        ++m_round;
        m_hostProcess.clear();
        m_hostRegistered = false;
        setState(State::noWatcher);
        return;
    }
    m_hostRegistered.reset();
    m_retriesLeft = retries;
    registerItem();
}

void StatusNotifierRegistration::registerItem()
{
    cancelWaits();
    m_retryPending = false;
    const quint64 round = ++m_round;
    m_deadlinePassed = false;
    m_hostProcess = watcherProcessName();
    m_hostShowsLabels = showsLabels(m_hostProcess);
    m_hostReadsWholeItem = readsWholeItem(m_hostProcess);
    m_hostReadsLabelWithIcon = readsLabelWithIcon(m_hostProcess);
    m_hostWantsPictures = wantsPictures(m_hostProcess);
    m_hostRecoloursWithTheme = recoloursWithTheme(m_hostProcess);
    // The Ayatana service keeps every registered item in the watcher's list, also those it
    // drops: what its panels get is in its own list. It holds the two names on two connections.
    QDBusConnectionInterface* bus = m_bus.interface();
    const QDBusReply<uint> watcherPid = bus->servicePid(watcherService);
    const QDBusReply<uint> ayatanaPid = bus->servicePid(ayatanaService);
    m_ayatana =
        watcherPid.isValid() && ayatanaPid.isValid() && watcherPid.value() == ayatanaPid.value();
    emit hostFound();
    setState(State::waiting);
    if (!prepareForHost) {
        sendRegistration(round);
        return;
    }
    prepareForHost([self = QPointer(this), round] {
        if (self && round == self->m_round) {
            self->sendRegistration(round);
        }
    });
}

void StatusNotifierRegistration::sendRegistration(quint64 round)
{
    // By the object's path: the watcher takes the caller's connection for the bus name, and the
    // hosts know the item by that connection for as long as it lives.
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, watcherPath, watcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call << m_itemPath;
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
                m_deadlinePassed = true;
                setState(State::refused);
                // Whether it has a host at all is still worth knowing.
                check();
            });

    // Hosts read the item after the registration and may drop it then, some after listing it
    // for a moment: the list says what they kept once they have had the time to read it, and
    // again a while later (a host busy starting with the session may be late either way).
    m_waits.append(m_scheduler.schedule(confirmSeconds, this, [this] {
        m_deadlinePassed = true;
        check();
    }));
    for (const double seconds : lateChecks) {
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
                if (round != m_round || !m_deadlinePassed) {
                    return;
                }
                // The pending reply checked the reply's own shape; the two values read are
                // checked here.
                const QVariantMap watcher = reply.isError() ? QVariantMap() : reply.value();
                const QVariant items =
                    watcher.value(QStringLiteral("RegisteredStatusNotifierItems"));
                const QVariant host =
                    watcher.value(QStringLiteral("IsStatusNotifierHostRegistered"));
                if (!reply.isError() && (items.metaType() != QMetaType::fromType<QStringList>() ||
                                         host.metaType() != QMetaType::fromType<bool>())) {
                    refusedReply(QStringLiteral("the tray's list of items"));
                    decide(false, false, false);
                    return;
                }
                if (!reply.isError()) {
                    m_hostRegistered = host.toBool();
                }
                const bool listed = lists(items.toStringList(), {m_bus.baseService()});
                if (listed && host.toBool() && m_ayatana) {
                    checkAyatanaApplications(round);
                    return;
                }
                decide(listed, listed && host.toBool(), host.toBool());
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
                // Each item: icon name, position, bus address, menu, and six texts. Read only
                // in that shape: anything else is no list of items.
                QStringList addresses;
                if (reply.type() == QDBusMessage::ReplyMessage &&
                    reply.signature() != QLatin1String("a(sisossssss)")) {
                    refusedReply(QStringLiteral("the Ayatana indicator service's list of items"));
                    decide(false, false, false);
                    return;
                }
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
                // The service lists the items it took whether or not a panel runs; a panel
                // that shows them has read their menus.
                const bool listed = lists(addresses, {m_bus.baseService()});
                decide(listed, listed && !m_menuReaders.isEmpty(), true);
            });
}

void StatusNotifierRegistration::decide(bool listed, bool shown, bool host)
{
    if (shown) {
        setState(State::shown);
    } else if (m_state != State::refused) {
        Log::line(listed ? QStringLiteral("the tray has no host to show the item (") +
                               m_hostProcess + QStringLiteral(")")
                         : QStringLiteral("the tray did not take the item (") + m_hostProcess +
                               QStringLiteral(")"));
        setState(State::refused);
    }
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

void StatusNotifierRegistration::refusedReply(const QString& what)
{
    if (!m_loggedReplies.contains(what)) {
        m_loggedReplies.insert(what);
        Log::line(what + QStringLiteral(" came in an unexpected shape, taken as a refusal (") +
                  m_hostProcess + QStringLiteral(")"));
    }
}

void StatusNotifierRegistration::menuReadBy(const QString& connection)
{
    if (connection.isEmpty() || m_menuReaders.contains(connection)) {
        return;
    }
    m_menuReaders.insert(connection);
    m_readerWatcher->addWatchedService(connection);
    if (m_ayatana && m_deadlinePassed && m_state != State::shown) {
        check();
    }
}

void StatusNotifierRegistration::clickedByHost()
{
    if (m_state == State::waiting) {
        setState(State::shown);
    }
}

void StatusNotifierRegistration::itemUnregistered(const QString& item)
{
    if (m_state == State::shown && lists({item}, {m_bus.baseService()})) {
        check();
    }
}

void StatusNotifierRegistration::setState(State state)
{
    if (state != m_state) {
        m_state = state;
        emit stateChanged();
    }
}

void StatusNotifierRegistration::cancelWaits()
{
    for (const Scheduler::Token token : std::exchange(m_waits, {})) {
        m_scheduler.cancel(token);
    }
}

} // namespace pendril
