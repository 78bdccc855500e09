#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>

namespace pendril {

// Shows a file or folder selected in the desktop's file manager, through the file-manager
// interface on the session bus. The path travels only as a file URI inside a string list, never
// through a shell. Where no file manager answers (no bus, no service, an error reply) the
// folder that holds the item is opened instead.
class FileManagerReveal : public QObject {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.FileManager1");
    static inline const QString path = QStringLiteral("/org/freedesktop/FileManager1");
    static inline const QString interface = QStringLiteral("org.freedesktop.FileManager1");

    // Opens a folder by other means (the desktop's default handler) when the file manager fails.
    using OpenFolder = std::function<void(const QString& folder)>;

    FileManagerReveal(const QDBusConnection& bus, OpenFolder openFolder, QObject* parent = nullptr);

    // Returns at once; the answer, and the fallback it may need, come later.
    void reveal(const QString& absolutePath);

private:
    QDBusConnection m_bus;
    OpenFolder m_openFolder;
};

} // namespace pendril
