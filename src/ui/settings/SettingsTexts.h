#pragma once

#include <QString>

namespace pendril {

// The settings panes' texts that differ from the program's other platforms because they would
// be false here, in one table so each change is seen in one place.
namespace SettingsTexts {

// The updates section's footer when the build has no update controller.
inline const QString noUpdateChecks = QStringLiteral("This build doesn't check for updates.");
// "on this Mac" in the panes' texts.
inline const QString onThisComputer = QStringLiteral("on this computer");
// "on your Mac" in the panes' texts.
inline const QString onYourComputer = QStringLiteral("on your computer");
// The button that shows a folder in the file manager.
inline const QString showInFileManager = QStringLiteral("Show in File Manager");
// The General pane's section on what the dial shows: the desktop's tray, not a menu bar.
inline const QString trayHeading = QStringLiteral("System tray");
// The tooltip of "Open Privacy Settings", which no desktop here offers.
inline const QString notAvailableHere = QStringLiteral("Not available on this system");

// The Distracting websites footer: the browsers that tell their page here, and through what.
inline const QString distractingSitesFooter = QStringLiteral(
    "Works in Firefox, Chrome, Chromium, Edge, Brave, Vivaldi and Opera, through the desktop's "
    "accessibility support. Only the site's name is checked, during focus sessions, and page "
    "addresses are never saved.");
// In place of "Open Privacy Settings" beside a refused browser: there is no such page here, the
// browsers answer once the desktop's accessibility support is on.
inline const QString allowBrowsers = QStringLiteral("Turn On Accessibility…");
// After the refused browsers' names while accessibility is on.
inline const QString browsersFollowOnceOn = QStringLiteral(
    "Accessibility is on: the warning goes once the browser answers, which an open browser may "
    "do only after a restart.");
// While websites are listed and the desktop's accessibility support is off, before any browser
// was asked.
inline const QString sitesNeedAccessibility = QStringLiteral(
    "Pendril can check these websites only while the desktop's accessibility support is on.");

// The Focus Guard section's note where the desktop doesn't tell which app is in front (GNOME on
// Wayland): what doesn't work there, and what still does.
inline const QString frontAppUnseen = QStringLiteral(
    "This desktop doesn't tell Pendril which app is in front, so the focus guard sees no apps or "
    "websites here; Do Not Disturb and the calendar still work.");

// The Calendar section's note while no calendar is found, the folder missing included: where the
// calendars are looked for, which the system's own calendar store needs no word on.
inline QString noCalendarsFound(const QString& folder)
{
    return QStringLiteral("No calendars found. Pendril looks in ") + folder +
           QStringLiteral(", where calendar sync tools keep calendars in the vdir layout: one "
                          "folder per calendar, one .ics file per event.");
}

// The Music pane's caption under "Playlist name": no such player runs here, though the option
// stays for settings that come from a backup.
inline const QString appleMusicUnavailable =
    QStringLiteral("Apple Music isn't available on this system.");
// The Music pane's caption under "Playlist link", without the sentence on the permission prompt
// that the player here does not show.
inline const QString spotifyPlaylistHelp =
    QStringLiteral("Paste a Spotify share link, or leave it empty to resume what Spotify was "
                   "playing. Needs the Spotify desktop app.");

} // namespace SettingsTexts
} // namespace pendril
