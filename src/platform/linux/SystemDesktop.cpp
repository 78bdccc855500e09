#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QUrl>

namespace pendril {

namespace {

// Qt hands the URL to the desktop's opener (the portal or xdg-open) as one argument.
class SystemDesktop : public Desktop {
public:
    bool openFile(const QString& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

} // namespace

std::unique_ptr<Desktop> makeSystemDesktop()
{
    return std::make_unique<SystemDesktop>();
}

} // namespace pendril
