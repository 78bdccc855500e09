/*
 * Asks the file manager on the session bus to select one item. It falls back to the injected
 * folder opener when there is no bus or the call returns an error. reveal only sends the call; the
 * reply lambda handles the outcome later.
 */
#include "FileManagerReveal.h"

#include "core/base/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace pendril {

FileManagerReveal::FileManagerReveal(const QDBusConnection& bus, OpenFolder openFolder,
                                     QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_openFolder(std::move(openFolder))
{
}

void FileManagerReveal::reveal(const QString& absolutePath)
{
    // cleanPath resolves ".." and doubled slashes first, so the folder is the true parent:
    // "/home/a/b/../c.txt" becomes item "/home/a/c.txt" with folder "/home/a".
    const QString item = QDir::cleanPath(absolutePath);
    const QString folder = QFileInfo(item).absolutePath();
    // Captures copies of the callback and folder, so the reply lambda needs nothing else from this
    // object to fall back.
    const auto fallBack = [openFolder = m_openFolder, folder] {
        if (openFolder) {
            openFolder(folder);
        }
    };
    if (!m_bus.isConnected()) {
        fallBack();
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("ShowItems"));
    // The URI is percent-encoded, so no character of the name can change what is asked.
    call << QStringList{QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded)} << QString();
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [fallBack](QDBusPendingCallWatcher* finished) {
                // deleteLater frees the watcher once it has finished delivering this signal.
                finished->deleteLater();
                const QDBusPendingReply<> reply = *finished;
                if (reply.isError()) {
                    Log::line(QStringLiteral("the file manager couldn't show the item: ") +
                              reply.error().message());
                    fallBack();
                }
            });
}

} // namespace pendril
