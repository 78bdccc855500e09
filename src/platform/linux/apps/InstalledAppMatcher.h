#pragma once

#include "platform/AppCatalog.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

namespace pendril {

// Which installed app a window belongs to, from the clues a desktop gives about it. Every clue
// comes from another program: it is only ever compared with the catalog's ids, never used as a
// path or a command.
class InstalledAppMatcher {
public:
    explicit InstalledAppMatcher(const AppCatalog& catalog)
        : m_catalog(catalog)
    {
    }

    // The installed app with this desktop-file id (".desktop" may end it).
    std::optional<QString> byDesktopID(const QString& candidate) const;
    // The installed app whose systemd scope or service the process runs in (launchers start
    // apps in "app-<id>-<random>.scope" and the like, snaps in "snap.<name>.<app>-...").
    std::optional<QString> byProcess(qint64 processID) const;
    // The installed app whose windows carry this class.
    std::optional<QString> byWindowClass(const QString& windowClass) const;

    // The app ids the systemd scopes and services the process runs in carry, unchecked,
    // innermost first.
    static QStringList idsOfProcess(qint64 processID);

private:
    const AppCatalog& m_catalog;
};

} // namespace pendril
