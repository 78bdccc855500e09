#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace pendril {

// The applications installed for the user, by app id: the desktop-file id without ".desktop".
// One index serves the focus guard, the usage records and the settings panes, so an app has the
// same id, name and icon everywhere. Ids from other programs are untrusted: an id that is not
// plain text ([A-Za-z0-9._-], at most 255 characters) names no app.
class AppCatalog : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the id names an installed app (hidden entries and entries whose program is
    // missing are not installed).
    virtual bool isInstalled(const QString& appID) const = 0;

    // The app's name in the user's language, or none when the id names no installed app.
    virtual std::optional<QString> displayName(const QString& appID) const = 0;

    // The app's icon, or the generic application icon; never null.
    virtual QIcon icon(const QString& appID) const = 0;

    // The ids of the installed apps meant to be listed in menus, in code-point order.
    virtual QStringList listedApps() const = 0;

    // The app whose windows carry this window class: the entry that names it as its startup
    // window class, else the entry whose id is the class (letter case ignored both times).
    virtual std::optional<QString> appForWindowClass(const QString& windowClass) const = 0;

    // Starts the app; false when the id names no installed app or the start failed.
    virtual bool launch(const QString& appID) = 0;

    // Whether text is a well-formed app id.
    static bool isPlainID(const QString& appID);

    // The icon of an app that has none or is not installed: the icon theme's
    // "application-x-executable", else the one bundled with the program.
    static QIcon genericAppIcon();

signals:
    // Entries were added, removed or changed.
    void changed();
};

} // namespace pendril
