#include "FileManagerReveal.h"
#include "platform/Desktop.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QUrl>

namespace pendril {

namespace {

// Qt hands the URL to the desktop's opener (the portal or xdg-open) as one argument.
class SystemDesktop : public Desktop {
public:
    void reveal(const QString& path) override { m_fileManager.reveal(path); }

    bool openFile(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }

private:
    // Where no file manager answers, the folder opens in the desktop's default handler.
    FileManagerReveal m_fileManager{QDBusConnection::sessionBus(), [](const QString& folder) {
                                        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
                                    }};
};

} // namespace

std::unique_ptr<Desktop> makeSystemDesktop()
{
    return std::make_unique<SystemDesktop>();
}

} // namespace pendril
