#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace pendril {

// The scripts Pendril runs inside KWin. Each works with Plasma 5's scripting names (clients) and
// Plasma 6's (windows). Only numbers, names checked here and text escaped as a string literal
// are ever put into a script's text.
namespace KWinScripts {

// Where the scripts call back: this program's unique name on the session bus, and the object
// and interface of its callbacks.
struct CallbackTarget {
    QString service;
    QString path;
    QString interface;
};

// Whether text is a unique bus name (":1.42"), the only kind of service a script calls.
bool isUniqueName(const QString& service);

// Reports every window that is no part of the desktop's own chrome as it comes and goes
// (windowAdded, windowRemoved) and each activation (windowActivated), starting with the window
// active now. A window is told as its id, desktop-file name, resource class and process id, all
// as text.
QByteArray watcher(const CallbackTarget& target);

// An app's windows: those of its process, or, where KWin knows no process of them (an X client
// that doesn't name its process), those of its window class that have none.
struct AppWindows {
    qint64 processID = 0;
    QString windowClass;
    bool known() const { return processID > 0 || !windowClass.isEmpty(); }
};

// Minimise every window of the app, or restore them and activate the topmost; then report
// scriptFinished(name) so the script can be unloaded.
QByteArray minimize(const CallbackTarget& target, const AppWindows& app, const QString& name);
QByteArray activate(const CallbackTarget& target, const AppWindows& app, const QString& name);

} // namespace KWinScripts

} // namespace pendril
