#include "platform/linux/work/BusSignalGate.h"

#include <QMetaObject>

namespace pendril {

BusSignalGate::BusSignalGate(const QDBusConnection& bus, QList<Signal> signalList, Sort sort,
                             Take take, int waitMs, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_signals(std::move(signalList))
    , m_sort(std::move(sort))
    , m_take(std::move(take))
    , m_ear(std::make_unique<BusSignalEar>(*this))
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(waitMs);
    connect(&m_wait, &QTimer::timeout, this, &BusSignalGate::handOver);
    m_thread.setObjectName(QStringLiteral("bus signals"));
    m_ear->moveToThread(&m_thread);
    m_thread.start();
    for (const Signal& heard : m_signals) {
        m_bus.connect(heard.service, heard.path, heard.interface, heard.name, heard.arguments,
                      QString(), m_ear.get(), SLOT(hear(QDBusMessage)));
    }
}

BusSignalGate::~BusSignalGate()
{
    for (const Signal& heard : m_signals) {
        m_bus.disconnect(heard.service, heard.path, heard.interface, heard.name, heard.arguments,
                         QString(), m_ear.get(), SLOT(hear(QDBusMessage)));
    }
    m_thread.quit();
    m_thread.wait();
    // Its thread has ended: nothing runs in it any more.
    m_ear.reset();
}

void BusSignalGate::keep(const QDBusMessage& message)
{
    m_heard.fetch_add(1, std::memory_order_relaxed);
    const std::optional<QString> key = m_sort(message);
    if (!key) {
        return;
    }
    bool wakeNeeded = false;
    {
        const std::lock_guard lock(m_mutex);
        const auto at = m_keptAt.constFind(*key);
        if (at != m_keptAt.cend()) {
            m_kept[*at] = message;
        } else if (m_kept.size() < maxKept) {
            m_keptAt.insert(*key, m_kept.size());
            m_kept.append(message);
        }
        wakeNeeded = !std::exchange(m_woken, true);
    }
    if (wakeNeeded) {
        QMetaObject::invokeMethod(this, &BusSignalGate::wake, Qt::QueuedConnection);
    }
}

void BusSignalGate::wake()
{
    if (!m_wait.isActive()) {
        m_wait.start();
    }
}

void BusSignalGate::handOver()
{
    QList<QDBusMessage> kept;
    {
        const std::lock_guard lock(m_mutex);
        kept.swap(m_kept);
        m_keptAt.clear();
        m_woken = false;
    }
    if (kept.isEmpty()) {
        return;
    }
    ++m_handedOver;
    m_take(kept);
}

} // namespace pendril
