#pragma once

#include "platform/AppCatalog.h"

#include <QMap>

namespace pendril::test {

// A catalog of the apps a test lists: each id with its name and, when given, its window class.
class FakeAppCatalog : public AppCatalog {
public:
    struct App {
        QString name;
        QString windowClass;
        bool listed = true;
        QIcon icon = {};
    };

    QMap<QString, App> apps;
    QStringList launched;
    // Every id the icon of which was asked for, in order.
    mutable QStringList iconRequests;
    // What icon() gives for an app without an icon of its own.
    QIcon generic = genericAppIcon();

    bool isInstalled(const QString& appID) const override { return apps.contains(appID); }

    std::optional<QString> displayName(const QString& appID) const override
    {
        const auto app = apps.constFind(appID);
        return app != apps.constEnd() ? std::optional(app->name) : std::nullopt;
    }

    QIcon icon(const QString& appID) const override
    {
        iconRequests << appID;
        const auto app = apps.constFind(appID);
        return app != apps.constEnd() && !app->icon.isNull() ? app->icon : generic;
    }

    QStringList listedApps() const override
    {
        QStringList ids;
        for (auto app = apps.constBegin(); app != apps.constEnd(); ++app) {
            if (app->listed) {
                ids << app.key();
            }
        }
        return ids;
    }

    std::optional<QString> appForWindowClass(const QString& windowClass) const override
    {
        for (auto app = apps.constBegin(); app != apps.constEnd(); ++app) {
            if (!windowClass.isEmpty() &&
                app->windowClass.compare(windowClass, Qt::CaseInsensitive) == 0) {
                return app.key();
            }
        }
        return std::nullopt;
    }

    bool launch(const QString& appID) override
    {
        if (!isInstalled(appID)) {
            return false;
        }
        launched << appID;
        return true;
    }

    void announceChange() { emit changed(); }
};

} // namespace pendril::test
