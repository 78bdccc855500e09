#pragma once

#include "platform/Bundle.h"
#include "platform/UpdaterBackend.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace pendril {

// The views' window on self-update: whether a check can start, whether a found update waits
// for the user, whether checks run by themselves, and the version. An update found by a
// scheduled check while the program is not in front is only flagged, never pushed. Without a
// backend (builds not signed for self-update) it stays inert.
class Updater : public QObject {
    Q_OBJECT

public:
    // Makes the framework's controller with this updater as its reminder delegate.
    using BackendFactory = std::function<std::unique_ptr<UpdaterBackend>(Updater&)>;

    // The backend is made only when the bundle declares a signing key (an empty one counts).
    explicit Updater(const Bundle& bundle, const BackendFactory& makeBackend = {},
                     QObject* parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool updateAvailable() const { return m_updateAvailable; }
    bool automaticallyChecks() const { return m_automaticallyChecks; }
    // Also written to the framework when it does not change the flag.
    void setAutomaticallyChecks(bool enabled);
    // The version for display, "–" when the build has none.
    const QString& version() const { return m_version; }
    // Whether self-update is available at all (the automatic-check switch is enabled by it).
    bool hasController() const { return m_backend != nullptr; }

    // A check the user asked for; the caller brings the program to the front first. Without a
    // controller nothing else happens.
    void checkForUpdates();

    // Reminder callbacks from the framework.
    bool supportsGentleScheduledUpdateReminders() const { return true; }
    bool shouldHandleShowingScheduledUpdate(bool immediateFocus) const { return immediateFocus; }
    void willHandleShowingUpdate(bool handleShowing, bool userInitiated);
    void didGiveUserAttentionToUpdate();
    void willFinishUpdateSession();

signals:
    void canCheckForUpdatesChanged(bool value);
    void updateAvailableChanged(bool value);
    void automaticallyChecksChanged(bool value);

private:
    void setCanCheckForUpdates(bool value);
    void setUpdateAvailable(bool value);

    bool m_canCheckForUpdates = false;
    bool m_updateAvailable = false;
    bool m_automaticallyChecks = false;
    QString m_version;
    std::unique_ptr<UpdaterBackend> m_backend;
};

} // namespace pendril
