#pragma once

#include "platform/RunningApp.h"

#include <QObject>

namespace pendril {

// Which application is in front, and when another one comes to front. Reported per application:
// switching between two windows of one app is not an activation. This process is never
// reported; the app in front is then the topmost other one.
class FrontAppSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False where the desktop cannot tell (Wayland): frontmost() is then always none and
    // appActivated never comes.
    virtual bool available() const = 0;

    // The app in front now (this process skipped), or none.
    virtual RunningAppPtr frontmost() const = 0;

signals:
    // On the main thread, with the app that came to front (never none).
    void appActivated(const pendril::RunningAppPtr& app);
};

} // namespace pendril
