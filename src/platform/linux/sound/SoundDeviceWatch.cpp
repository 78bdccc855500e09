/*
 * Watches the sound device folder and the runtime folder through a QFileSystemWatcher that exists
 * only between start() and stop(). Each folder change adds any watched folder that has since
 * appeared and restarts a single-shot settle timer. When the timer fires, a sorted list of device
 * node names and server sockets is compared with the list taken at start() or at the last report,
 * and changed() is emitted only when the two differ.
 */
#include "SoundDeviceWatch.h"

#include <QDir>
#include <QFileInfo>

namespace pendril {

namespace {

// The sockets of the sound servers SDL can play through, relative to the runtime folder.
const QStringList serverSockets{QStringLiteral("pulse/native"), QStringLiteral("pipewire-0")};

} // namespace

SoundDeviceWatch::Places SoundDeviceWatch::Places::system()
{
    // An unset XDG_RUNTIME_DIR gives an empty runtime folder, so no server sockets are looked for.
    return {QStringLiteral("/dev/snd"), qEnvironmentVariable("XDG_RUNTIME_DIR")};
}

SoundDeviceWatch::SoundDeviceWatch(Places places, int settle, QObject* parent)
    : QObject(parent)
    , m_places(std::move(places))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settle);
    connect(&m_settle, &QTimer::timeout, this, &SoundDeviceWatch::settled);
}

void SoundDeviceWatch::start()
{
    // A second start() keeps the first watcher and the first list.
    if (m_watcher) {
        return;
    }
    m_present = present();
    m_watcher = std::make_unique<QFileSystemWatcher>();
    connect(m_watcher.get(), &QFileSystemWatcher::directoryChanged, this, [this] {
        watchWhatExists();
        // Restarting the single-shot timer at every change turns a burst into one settled() call,
        // by default 500 ms after the last change.
        m_settle.start();
    });
    watchWhatExists();
}

void SoundDeviceWatch::stop()
{
    m_settle.stop();
    // Its notifications go with it.
    m_watcher.reset();
}

QStringList SoundDeviceWatch::present() const
{
    QStringList found;
    const QDir devices(m_places.devices);
    if (devices.exists()) {
        // Sorted by name, so two lists of the same entries compare equal whatever order the folder
        // gives.
        for (const QString& entry : devices.entryList(
                 QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
            found << QStringLiteral("device ") + entry;
        }
    }
    if (!m_places.runtime.isEmpty()) {
        for (const QString& socket : serverSockets) {
            if (QFileInfo::exists(m_places.runtime + QLatin1Char('/') + socket)) {
                found << QStringLiteral("server ") + socket;
            }
        }
    }
    return found;
}

void SoundDeviceWatch::watchWhatExists()
{
    // A folder that does not exist yet is seen to appear from its parent.
    QStringList folders;
    if (QFileInfo(m_places.devices).isDir()) {
        folders << m_places.devices;
    } else {
        // For example, with "/dev/snd" missing, "/dev" is watched; its change when snd appears
        // runs this again, and snd is then added.
        folders << QFileInfo(m_places.devices).absolutePath();
    }
    if (!m_places.runtime.isEmpty()) {
        folders << m_places.runtime;
        for (const QString& socket : serverSockets) {
            // "pipewire-0" gives the runtime folder itself, and "pulse/native" gives its "pulse"
            // folder, which is added only once it is a folder.
            folders << QFileInfo(m_places.runtime + QLatin1Char('/') + socket).absolutePath();
        }
    }
    folders.removeDuplicates();
    const QStringList watched = m_watcher->directories();
    for (const QString& folder : folders) {
        if (!watched.contains(folder) && QFileInfo(folder).isDir()) {
            m_watcher->addPath(folder);
        }
    }
}

void SoundDeviceWatch::settled()
{
    const QStringList now = present();
    // A change that was undone within the settle time leaves the list equal, and nothing is
    // reported.
    if (now == m_present) {
        return;
    }
    m_present = now;
    emit changed();
}

} // namespace pendril
