#pragma once

#include "platform/RunningApp.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

namespace pendril {

class AppCatalog;

// Which application is in front, and when another one comes to front. Reported per application:
// switching between two windows of one app is not an activation. This process is never
// reported; the app in front is then the topmost other one. When no app's window is in front
// (the bare desktop, every window minimised or closed) no app is, and that is told too.
//
// A source may follow the desktop only while someone holds an interest in it (follow()), where
// following costs something while nothing needs it: then, with no interest held, frontmost() is
// none, runningApps() empty and appActivated doesn't come. Once followed again, it reports the
// app in front as soon as the desktop tells it.
class FrontAppSource : public QObject {
    Q_OBJECT

public:
    // Held by whoever needs the source to follow the desktop; dropping the last one lets it stop.
    using Interest = std::shared_ptr<void>;

    using QObject::QObject;

    // An interest in the desktop's apps, on the main thread; it may outlive the source.
    [[nodiscard]] Interest follow()
    {
        if (m_followers++ == 0) {
            followedChanged(true);
        }
        return Interest(static_cast<void*>(this), [source = QPointer<FrontAppSource>(this)](void*) {
            if (source && --source->m_followers == 0) {
                source->followedChanged(false);
            }
        });
    }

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
    // On the main thread, when the app in front left it and no other app's window took its
    // place; frontmost() is none from then until the next appActivated.
    void frontCleared();

protected:
    // Whether anyone holds an interest now.
    bool followed() const { return m_followers > 0; }
    // The first interest came, or the last one went.
    virtual void followedChanged(bool followed) { Q_UNUSED(followed) }

private:
    int m_followers = 0;
};

// The desktop's source, chosen once at start: the toplevels of a wlroots compositor that offers
// them, else KWin's where KWin is on the session bus, else the X server's in an X11 session, else
// one that is never available.
std::unique_ptr<FrontAppSource> makeSystemFrontAppSource(AppCatalog& catalog);

} // namespace pendril
