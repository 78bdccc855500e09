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

    // `waitMs`: how long the first signal kept waits for others to join it before the main
    // thread takes them (0: the next turn of the event loop).
    BusSignalGate(const QDBusConnection& bus, QList<Signal> signalList, Sort sort, Take take,
                  int waitMs = 0, QObject* parent = nullptr);
    // Stops hearing and waits for the gate's thread; nothing is handed over afterwards.
    ~BusSignalGate() override;
    BusSignalGate(const BusSignalGate&) = delete;
    BusSignalGate& operator=(const BusSignalGate&) = delete;

    // The signals heard so far, kept or not, and the times the main thread was handed some
    // (probes and tests count the work a flood caused).
    quint64 heard() const { return m_heard.load(); }
    quint64 handedOver() const { return m_handedOver; }

private:
    friend class BusSignalEar;

    // On the gate's thread.
    void keep(const QDBusMessage& message);
    // On the main thread.
    void wake();
    void handOver();

    QDBusConnection m_bus;
    const QList<Signal> m_signals;
    const Sort m_sort;
    const Take m_take;
    std::atomic<quint64> m_heard{0};
    quint64 m_handedOver = 0;
    QTimer m_wait;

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
