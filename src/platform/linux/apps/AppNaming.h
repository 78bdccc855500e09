#pragma once

#include "InstalledAppMatcher.h"
#include "platform/AppCatalog.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace pendril {

// What a desktop tells about a window, to name the app it belongs to. Every clue comes from
// another program: it is only compared with the catalog's ids or kept as text, never used as a
// path or a command.
struct AppClues {
    // Desktop-file ids the window claims, strongest first (an application id, a desktop-file
    // name, a wlroots app id); ".desktop" may end them.
    QStringList desktopIDs;
    // Its process; 0 where the desktop does not tell.
    qint64 processID = 0;
    // Its window classes, strongest first (X11's class and instance, KWin's class, a wlroots
    // app id).
    QStringList windowClasses;
};

// An app as the usage records and the settings name it.
struct AppName {
    std::optional<QString> id;
    std::optional<QString> displayName;
    // Whether the id names an installed app.
    bool installed = false;
};

// The one rule by which every desktop's source names the app of a window, so that an app has
// the same id whichever desktop saw it, and the same id from one run to the next:
// - the installed app its desktop-file ids name, else the one whose systemd scope its process
//   runs in, else the one its window classes name;
// - else the first of those ids and classes that lasts: plain text, and no id the records
//   keep for themselves ("away", "pid." + a number);
// - else "pid." + its process id, which lasts only as long as the process;
// - else none.
// Its name for people is the catalog's for an installed app, else its first window class.
class AppNaming {
public:
    explicit AppNaming(const AppCatalog& catalog)
        : m_catalog(catalog)
        , m_matcher(catalog)
    {
    }

    AppName name(const AppClues& clues) const;
    // The installed app the clues lead to, if any.
    std::optional<QString> installedApp(const AppClues& clues) const;

private:
    const AppCatalog& m_catalog;
    InstalledAppMatcher m_matcher;
};

} // namespace pendril
