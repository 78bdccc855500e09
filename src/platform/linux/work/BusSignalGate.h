#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pendril {

class BusSignalEar;

// Even sorted off the main thread, each signal costs the bus library's thread a read and a
// hand-on, and a peer that sends faster than that backs them up in the bus for long after it
// stops. More than `limit` signals within `windowMs` is a flood: a gate stops listening, so
// the bus sends it none at all, for `pauseMs`, then listens again and calls `resumed` on the
// main thread for its owner to read afresh what it may have missed.
struct BusSignalFloodGuard {
    // 0: no guard.
    int limit = 1000;
    qint64 windowMs = 1000;
    int pauseMs = 5000;
    // Monotonic milliseconds, read on the gate's thread; none: the system's steady clock.
    std::function<qint64()> clock;
    std::function<void()> resumed;
    // Names the peer in the log line of the first pause.
    QString peer;
};

// Hears signals of a D-Bus peer on a thread of its own, so that a peer that floods them (broken
// or hostile) costs the main thread nothing: each signal is sorted there, and the main thread is
// handed what was kept, merged, at most once per wait. A flood can neither queue work on the
// main thread nor keep it from acting on anything else, quitting included.
class BusSignalGate : public QObject {
    Q_OBJECT

public:
    // One signal to hear: from the owner of `service` only, on `path`, of `interface`, named
    // `name`; `arguments`, when given, are matched by the bus (string arguments, in order).
    struct Signal {
        QString service;
        QString path;
        QString interface;
        QString name;
        QStringList arguments;
    };

    // Runs on the gate's thread for every signal heard: the key under which it is kept (a later
    // one under the same key takes its place), or none to drop it. Must not touch main-thread
    // objects without a lock.
    using Sort = std::function<std::optional<QString>(const QDBusMessage&)>;
    // Runs on the main thread with what was kept, oldest first.
    using Take = std::function<void(const QList<QDBusMessage>&)>;

    // At most this many signals wait for the main thread; a flood of distinct ones loses the
    // newest beyond it.
    static constexpr qsizetype maxKept = 256;

    using FloodGuard = BusSignalFloodGuard;

    // `waitMs`: how long the first signal kept waits for others to join it before the main
    // thread takes them (0: the next turn of the event loop).
    BusSignalGate(const QDBusConnection& bus, QList<Signal> signalList, Sort sort, Take take,
                  int waitMs = 0, FloodGuard guard = {}, QObject* parent = nullptr);
    // Stops hearing and waits for the gate's thread; nothing is handed over afterwards.
    ~BusSignalGate() override;
    BusSignalGate(const BusSignalGate&) = delete;
    BusSignalGate& operator=(const BusSignalGate&) = delete;

    // The signals heard so far, kept or not, and the times the main thread was handed some
    // (probes and tests count the work a flood caused).
    quint64 heard() const { return m_heard.load(); }
    quint64 handedOver() const { return m_handedOver; }
    // The times a flood made the gate stop listening.
    quint64 floodPauses() const { return m_pauses; }
    bool listening() const { return m_listening; }

private:
    friend class BusSignalEar;

    // On the gate's thread.
    void keep(const QDBusMessage& message);
    // Whether this signal, heard now, makes a flood; on the gate's thread.
    bool floods();
    // On the main thread.
    void wake();
    void handOver();
    void listen(bool on);
    void pause();
    void resume();

    QDBusConnection m_bus;
    const QList<Signal> m_signals;
    const Sort m_sort;
    const Take m_take;
    const FloodGuard m_guard;
    std::atomic<quint64> m_heard{0};
    quint64 m_handedOver = 0;
    quint64 m_pauses = 0;
    bool m_listening = false;
    QTimer m_wait;
    QTimer m_pause;

    // Set on the gate's thread when a flood is seen, cleared on the main thread as it listens
    // again: what comes in between is dropped unsorted.
    std::atomic<bool> m_paused{false};
    // The gate's thread's count of the signals in the current window.
    qint64 m_windowStart = 0;
    int m_windowCount = 0;

    std::mutex m_mutex;
    QList<QDBusMessage> m_kept;
    QHash<QString, qsizetype> m_keptAt;
    // A wake-up is on its way to the main thread, or its hand-over is waiting.
    bool m_woken = false;

    QThread m_thread;
    std::unique_ptr<BusSignalEar> m_ear;
};

// The gate's receiver, living on its thread: QtDBus delivers each signal in the receiver's thread.
class BusSignalEar : public QObject {
    Q_OBJECT

public:
    explicit BusSignalEar(BusSignalGate& gate)
        : m_gate(gate)
    {
    }

public slots:
    void hear(const QDBusMessage& message) { m_gate.keep(message); }

private:
    BusSignalGate& m_gate;
};

} // namespace pendril
