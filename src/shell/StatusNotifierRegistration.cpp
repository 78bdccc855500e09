#include "StatusNotifierRegistration.h"

#include "core/base/Log.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>

namespace pendril {

StatusNotifierRegistration::StatusNotifierRegistration(const QDBusConnection& bus,
                                                       QString itemService, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_itemService(std::move(itemService))
{
    m_watcher = new QDBusServiceWatcher(watcherService, m_bus,
                                        QDBusServiceWatcher::WatchForRegistration, this);
    // A new owner of the watcher's name, whether it replaced one or came after none.
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &StatusNotifierRegistration::registerItem);
    if (m_bus.interface() != nullptr && m_bus.interface()->isServiceRegistered(watcherService)) {
        registerItem();
    }
}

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

bool StatusNotifierRegistration::showsLabels(const QString& processName)
{
    static const QStringList plasma{QStringLiteral("kded5"), QStringLiteral("kded6"),
                                    QStringLiteral("plasmashell")};
    return !plasma.contains(processName);
}

bool StatusNotifierRegistration::labelHidesIcon(const QString& processName)
{
    // The kernel keeps 15 characters of a process name.
    return processName == QStringLiteral("notification-ar") ||
           processName == QStringLiteral("mate-panel");
}

bool StatusNotifierRegistration::wantsPictures(const QString& processName)
{
    return labelHidesIcon(processName) || processName == QStringLiteral("lxqt-panel");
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

void StatusNotifierRegistration::registerItem()
{
    const QString process = watcherProcessName();
    m_labelHidesIcon = labelHidesIcon(process);
    m_wantsPictures = wantsPictures(process);
    m_hostShowsLabels = showsLabels(process) && !m_labelHidesIcon;
    emit hostFound();
    QDBusMessage call = QDBusMessage::createMethodCall(
        watcherService, watcherPath, watcherService, QStringLiteral("RegisterStatusNotifierItem"));
    call << m_itemService;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<> reply = *finished;
                if (reply.isError()) {
                    Log::line(QStringLiteral("the tray refused the item: ") +
                              reply.error().message());
                    return;
                }
                emit registered();
            });
}

} // namespace pendril
