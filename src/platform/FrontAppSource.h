#pragma once

#include "platform/RunningApp.h"

#include <QList>
#include <QObject>

#include <memory>

namespace pendril {

class AppCatalog;

// Which application is in front, and when another one comes to front. Reported per application:
// switching between two windows of one app is not an activation. This process is never
// reported; the app in front is then the topmost other one.
class FrontAppSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False where the desktop cannot tell (GNOME on Wayland): frontmost() is then always none
    // and appActivated never comes.
    virtual bool available() const = 0;

    // The app in front now (this process skipped), or none.
    virtual RunningAppPtr frontmost() const = 0;

    // The apps with a window on the desktop now, one per process, named as frontmost() would
    // name them; this process and apps that resolve to no installed app are left out. Empty
    // where the desktop cannot tell. Asks the desktop each time.
    virtual QList<RunningAppPtr> runningApps() { return {}; }

signals:
    // On the main thread, with the app that came to front (never none).
    void appActivated(const pendril::RunningAppPtr& app);
};

// The desktop's source, chosen once at start: the toplevels of a wlroots compositor that offers
// them, else KWin's where KWin is on the session bus, else the X server's in an X11 session, else
// one that is never available.
std::unique_ptr<FrontAppSource> makeSystemFrontAppSource(AppCatalog& catalog);

} // namespace pendril
