#pragma once

#include "platform/NotificationCenter.h"

#include <QList>
#include <QStringList>

namespace pendril::test {

// A notification centre that records every call, for the notifier's logic. Tests answer a
// notification through respond().
class FakeNotificationCenter : public NotificationCenter {
public:
    // What the centre was asked to do, in order: "add <id>", "removePending <id>",
    // "removeDelivered <id>", "categories", "authorization", "recheck".
    QStringList calls;
    QList<NotificationRequest> added;
    QList<NotificationCategory> categories;
    bool hasResponseHandler() const { return static_cast<bool>(m_handler); }

    void respond(const QString& requestIdentifier, const QString& actionIdentifier) const
    {
        m_handler(requestIdentifier, actionIdentifier);
    }

    void setResponseHandler(ResponseHandler handler) override { m_handler = std::move(handler); }
    void setCategories(const QList<NotificationCategory>& list) override
    {
        categories = list;
        calls << QStringLiteral("categories");
    }
    void requestAuthorization() override { calls << QStringLiteral("authorization"); }
    void add(const NotificationRequest& request) override
    {
        added << request;
        calls << QStringLiteral("add ") + request.identifier;
    }
    void removePending(const QStringList& identifiers) override
    {
        calls << QStringLiteral("removePending ") + identifiers.join(QLatin1Char(','));
    }
    void removeDelivered(const QStringList& identifiers) override
    {
        calls << QStringLiteral("removeDelivered ") + identifiers.join(QLatin1Char(','));
    }
    void recheckTriggers() override { calls << QStringLiteral("recheck"); }

private:
    ResponseHandler m_handler;
};

} // namespace pendril::test
