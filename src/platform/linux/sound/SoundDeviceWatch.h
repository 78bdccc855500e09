#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace pendril {

// Tells when a sound output may have come: the kernel's sound device folder changed (or came
// into being), or a sound server's socket appeared or went in the user's runtime folder. The
// folders are watched through the kernel's file notifications, and only between start() and
// stop(), so waiting for a device costs no wake-up until something changes.
class SoundDeviceWatch : public QObject {
    Q_OBJECT

public:
    struct Places {
        // The sound device nodes ("/dev/snd").
        QString devices;
        // The user's runtime folder, where sound servers put their sockets; empty for none.
        QString runtime;

        static Places system();
    };

    // Device nodes come in bursts: one report after the changes settle for this long.
    static constexpr int settleMilliseconds = 500;

    explicit SoundDeviceWatch(Places places, int settle = settleMilliseconds,
                              QObject* parent = nullptr);

    // Notes what is there now, and reports changes from it.
    void start();
    void stop();
    bool isWatching() const { return m_watcher != nullptr; }

signals:
    void changed();

private:
    // What a change is measured against: the device nodes and the server sockets present.
    QStringList present() const;
    void watchWhatExists();
    void settled();

    Places m_places;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QStringList m_present;
    QTimer m_settle;
};

} // namespace pendril
