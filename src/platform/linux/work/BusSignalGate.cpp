/*
 * Filters a D-Bus peer's signals on a worker thread and hands what survives to the main thread in
 * batches. The ear, moved to the gate's thread, calls keep() for each signal. keep() counts the
 * signal against the flood window, sorts it to a key and stores it under the mutex, and posts
 * wake() only for the first signal kept since the last hand-over. wake() starts the wait timer,
 * and its timeout swaps out the kept list and passes it to the take callback. A flood posts
 * pause(), which stops listening until the pause timer's resume() listens again.
 */
#include "platform/linux/work/BusSignalGate.h"

#include "core/base/Log.h"

#include <QMetaObject>

#include <chrono>

namespace pendril {

BusSignalGate::BusSignalGate(const QDBusConnection& bus, QList<Signal> signalList, Sort sort,
                             Take take, int waitMs, FloodGuard guard, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_signals(std::move(signalList))
    , m_sort(std::move(sort))
    , m_take(std::move(take))
    , m_guard(std::move(guard))
    , m_ear(std::make_unique<BusSignalEar>(*this))
{
    m_wait.setSingleShot(true);
    m_wait.setInterval(waitMs);
    connect(&m_wait, &QTimer::timeout, this, &BusSignalGate::handOver);
    m_pause.setSingleShot(true);
    m_pause.setInterval(m_guard.pauseMs);
    connect(&m_pause, &QTimer::timeout, this, &BusSignalGate::resume);
    m_thread.setObjectName(QStringLiteral("bus signals"));
    // The ear must live on the gate's thread before listen() connects it, so QtDBus delivers each
    // signal on that thread.
    m_ear->moveToThread(&m_thread);
    m_thread.start();
    listen(true);
}

BusSignalGate::~BusSignalGate()
{
    // Disconnecting first means the bus queues no more signals for an ear that is about to be
    // destroyed.
    listen(false);
    m_thread.quit();
    m_thread.wait();
    // Its thread has ended: nothing runs in it any more.
    m_ear.reset();
}

void BusSignalGate::listen(bool on)
{
    // Keeps connects and disconnects paired: a second listen(true) would otherwise connect every
    // signal again.
    if (on == m_listening) {
        return;
    }
    m_listening = on;
    for (const Signal& heard : m_signals) {
        if (on) {
            m_bus.connect(heard.service, heard.path, heard.interface, heard.name, heard.arguments,
                          QString(), m_ear.get(), SLOT(hear(QDBusMessage)));
        } else {
            m_bus.disconnect(heard.service, heard.path, heard.interface, heard.name,
                             heard.arguments, QString(), m_ear.get(), SLOT(hear(QDBusMessage)));
        }
    }
}

bool BusSignalGate::floods()
{
    if (m_guard.limit <= 0) {
        return false;
    }
    const qint64 now = m_guard.clock ? m_guard.clock()
                                     : std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count();
    // A window opens with the first signal counted, or once windowMs has passed since it opened.
    // For example, with a limit of 1000 and a window of 1000 ms, the 1001st signal within one
    // second is a flood.
    if (m_windowCount == 0 || now - m_windowStart >= m_guard.windowMs) {
        m_windowStart = now;
        m_windowCount = 0;
    }
    if (++m_windowCount <= m_guard.limit) {
        return false;
    }
    // Resetting the count lets counting start afresh with the first signal after the pause.
    m_windowCount = 0;
    return true;
}

void BusSignalGate::pause()
{
    // Only the first pause is logged; floodPauses() still counts every pause.
    if (m_pauses++ == 0) {
        Log::line((m_guard.peer.isEmpty() ? QStringLiteral("a peer") : m_guard.peer) +
                  QStringLiteral(" floods the bus with signals; they are not heard for ") +
                  QString::number(m_guard.pauseMs / 1000.0) +
                  QStringLiteral(" s each time it does"));
    }
    listen(false);
    m_pause.start();
}

void BusSignalGate::resume()
{
    m_paused.store(false, std::memory_order_release);
    listen(true);
    if (m_guard.resumed) {
        m_guard.resumed();
    }
}

void BusSignalGate::keep(const QDBusMessage& message)
{
    m_heard.fetch_add(1, std::memory_order_relaxed);
    // Signals already queued to the ear when a flood was seen are dropped here, unsorted.
    if (m_paused.load(std::memory_order_acquire)) {
        return;
    }
    if (floods()) {
        m_paused.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(this, &BusSignalGate::pause, Qt::QueuedConnection);
        return;
    }
    const std::optional<QString> key = m_sort(message);
    if (!key) {
        return;
    }
    bool wakeNeeded = false;
    {
        const std::lock_guard lock(m_mutex);
        const auto at = m_keptAt.constFind(*key);
        if (at != m_keptAt.cend()) {
            // A repeated key replaces the message in its slot, so the batch stays ordered by each
            // key's first arrival.
            m_kept[*at] = message;
        } else if (m_kept.size() < maxKept) {
            m_keptAt.insert(*key, m_kept.size());
            m_kept.append(message);
        }
        // Only the first signal kept since the last hand-over posts wake(); later ones join the
        // same wait.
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
        // Swapping under the lock lets m_take run with the mutex released, so the gate's thread
        // goes on sorting meanwhile. Clearing m_woken lets the next kept signal post a new wake.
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
