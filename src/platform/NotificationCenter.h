#pragma once

#include "core/time/Clock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// A button on a notification: the identifier that comes back when it is chosen, and its title.
struct NotificationAction {
    QString identifier;
    QString title;

    friend bool operator==(const NotificationAction&, const NotificationAction&) = default;
};

// A named set of buttons that a notification takes by naming the category.
struct NotificationCategory {
    QString identifier;
    QList<NotificationAction> actions;

    friend bool operator==(const NotificationCategory&, const NotificationCategory&) = default;
};

// What a notification shows. The body may hold outside text; the centre makes it safe for its
// renderer. An empty category means no buttons.
struct NotificationContent {
    QString title;
    QString body;
    QString categoryIdentifier;

    friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

// One notification under a stable identifier. With a trigger it shows once that many seconds
// have passed (never repeating); without one it shows at once. No notification plays a sound.
struct NotificationRequest {
    QString identifier;
    NotificationContent content;
    std::optional<double> triggerSeconds;

    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

// The desktop's notification service as the program uses it. An identifier names at most one
// request: adding under an identifier that is pending or shown replaces that request.
class NotificationCenter {
public:
    // Called with the request's identifier and the chosen action's identifier, only for
    // notifications this centre posted.
    using ResponseHandler =
        std::function<void(const QString& requestIdentifier, const QString& actionIdentifier)>;

    virtual ~NotificationCenter() = default;

    virtual void setResponseHandler(ResponseHandler handler) = 0;
    virtual void setCategories(const QList<NotificationCategory>& categories) = 0;
    // Asks for permission to show notifications; the answer is not reported.
    virtual void requestAuthorization() = 0;
    // Fire and forget: a failure is never reported to the caller.
    virtual void add(const NotificationRequest& request) = 0;
    // Drops requests whose trigger has not fired yet; shown ones stay.
    virtual void removePending(const QStringList& identifiers) = 0;
    // Takes shown notifications off the screen and the list.
    virtual void removeDelivered(const QStringList& identifiers) = 0;
    // Triggers are due at a wall-clock instant, and timers stand still while the machine
    // sleeps: called after a wake, this shows whatever fell due meanwhile.
    virtual void recheckTriggers() = 0;

protected:
    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = default;
    NotificationCenter& operator=(const NotificationCenter&) = default;
};

// The desktop's notification centre, or none when there is no session bus to reach it.
std::unique_ptr<NotificationCenter> makeSystemNotificationCenter(Clock clock);

} // namespace pendril
