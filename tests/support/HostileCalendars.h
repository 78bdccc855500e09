#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace pendril::test {

// Calendar folders as an attacker or an unlucky user could leave them, written on demand so that
// none is kept in the repository. Every folder also holds the calendar "0-home" (first in the
// calendars' order) with one ordinary event, "Standup", 30 minutes after `now`: what a search
// still finds whatever else the folder holds.
namespace HostileCalendars {

struct Folder {
    QString name;
    // Writes the folder's calendars under `root`, sizes multiplied by `scale` (1 is the full
    // size: files of up to 4 MB, a few hundred MB in all).
    std::function<void(const QString& root, const QDateTime& now, double scale)> write;
};

inline constexpr qint64 standupSeconds = 30 * 60;

QList<Folder> all();

} // namespace HostileCalendars
} // namespace pendril::test
