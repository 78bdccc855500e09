#include "Updater.h"

#include <QPointer>

namespace pendril {

// Wraps an optional update backend and mirrors it in three flags, each of which emits its signal
// only when its value changes. With no signing key, no factory or a null backend, the flags keep
// their defaults and the calls do nothing. The update-available flag is raised when the framework
// does not show an update from a scheduled check, and it is cleared when the user attends to the
// update or the session ends.
Updater::Updater(const Bundle& bundle, const BackendFactory& makeBackend, QObject* parent)
    : QObject(parent)
    , m_version(bundle.shortVersion.value_or(QStringLiteral("\u2013")))
{
    if (!bundle.updateSigningKey || !makeBackend) {
        return;
    }
    m_backend = makeBackend(*this);
    if (!m_backend) {
        return;
    }
    // Takes the backend's own setting and writes it back to the backend as well.
    setAutomaticallyChecks(m_backend->automaticallyChecks());
    // The QPointer lets the callback do nothing once the updater is gone.
    m_backend->observeCanCheckForUpdates([self = QPointer<Updater>(this)] {
        if (self && self->m_backend) {
            self->setCanCheckForUpdates(self->m_backend->canCheckForUpdates());
        }
    });
}

void Updater::setAutomaticallyChecks(bool enabled)
{
    if (m_automaticallyChecks != enabled) {
        m_automaticallyChecks = enabled;
        emit automaticallyChecksChanged(enabled);
    }
    if (m_backend) {
        m_backend->setAutomaticallyChecks(m_automaticallyChecks);
    }
}

void Updater::checkForUpdates()
{
    if (m_backend) {
        m_backend->checkForUpdates();
    }
}

void Updater::willHandleShowingUpdate(bool handleShowing, bool userInitiated)
{
    // Only an update that the framework leaves unshown, from a check the user did not ask for, is
    // flagged.
    if (!handleShowing && !userInitiated) {
        setUpdateAvailable(true);
    }
}

void Updater::didGiveUserAttentionToUpdate()
{
    setUpdateAvailable(false);
}

void Updater::willFinishUpdateSession()
{
    setUpdateAvailable(false);
}

void Updater::setCanCheckForUpdates(bool value)
{
    if (m_canCheckForUpdates != value) {
        m_canCheckForUpdates = value;
        emit canCheckForUpdatesChanged(value);
    }
}

void Updater::setUpdateAvailable(bool value)
{
    if (m_updateAvailable != value) {
        m_updateAvailable = value;
        emit updateAvailableChanged(value);
    }
}

} // namespace pendril
