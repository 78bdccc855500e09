/*
 * Builds the JavaScript texts that run inside KWin. Every script starts with a shared prelude: the
 * D-Bus target it calls back with tell(), a check for Plasma 6 naming, and the isApp window
 * filter. The action scripts add the app's window choice (ours) and end by reporting
 * scriptFinished under their name. Values from outside reach the text only as numbers, as unique
 * bus names checked with isUniqueName, or as escaped string literals.
 */
#include "KWinScripts.h"

#include <QRegularExpression>

namespace pendril::KWinScripts {
namespace {

// What every script begins with: where to call back, and the names of this KWin's scripting.
QByteArray prelude(const CallbackTarget& target)
{
    // The service goes into the text without escaping, so only a unique name is allowed: it
    // contains nothing but ':', digits and '.'.
    Q_ASSERT(isUniqueName(target.service));
    return QByteArrayLiteral("var target = [\"") + target.service.toLatin1() + "\", \"" +
           target.path.toLatin1() + "\", \"" + target.interface.toLatin1() + R"js("];
function tell(method, args) {
    callDBus.apply(null, target.concat([method], args));
}
// Plasma 6 calls windows what Plasma 5 called clients.
var plasma6 = workspace.windowActivated !== undefined;
function allWindows() {
    return plasma6 ? workspace.windowList() : workspace.clientList();
}
// The desktop, panels, docks, notifications and on-screen displays are no app's windows, nor
// what keeps off the taskbar (a panel of another shell, a panel's pop-ups).
function isApp(window) {
    return window && !window.specialWindow && !window.skipTaskbar;
}
)js";
}

// Text as a script's string literal: every character but plain letters, digits and a few marks
// escaped, so that no text can end the literal.
QByteArray literal(const QString& text)
{
    QByteArray out = "\"";
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
            u == u'.' || u == u'-' || u == u'_' || u == u' ') {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(uint(u), 16).rightJustified(4, '0');
        }
    }
    return out + '"';
}

// Which windows the script acts on (`ours`), as AppWindows says.
QByteArray appWindows(const AppWindows& app)
{
    // With a pid, a window matches by pid alone. Without one, only windows that also lack a pid
    // and have exactly this resource class match, so an app known only by its class never takes
    // another process's windows.
    return "var pid = " + QByteArray::number(app.processID) +
           ";\nvar windowClass = " + literal(app.windowClass) + R"js(;
function ours(window) {
    if (!isApp(window)) {
        return false;
    }
    return pid > 0 ? window.pid === pid
                   : !window.pid && String(window.resourceClass || "") === windowClass;
}
)js";
}

QByteArray finish(const QString& name)
{
    // The name goes in unescaped; the names runOnce makes are a fixed prefix and a number.
    return QByteArrayLiteral("tell(\"scriptFinished\", [\"") + name.toLatin1() + "\"]);\n";
}

} // namespace

bool isUniqueName(const QString& service)
{
    // Matches ":1.42" but not "org.kde.KWin" or ":1.42x".
    static const QRegularExpression unique(QStringLiteral("^:[0-9]+\\.[0-9]+$"));
    return unique.match(service).hasMatch();
}

QByteArray watcher(const CallbackTarget& target)
{
    // facts sends its values in the same order as windowAdded's and windowActivated's parameters.
    // Windows that already exist are reported first, then the handlers are connected, and finally
    // the window active now is reported.
    return prelude(target) + R"js(function facts(window) {
    return [String(window.internalId), String(window.desktopFileName || ""),
            String(window.resourceClass || ""), String(window.pid || 0)];
}
function added(window) {
    if (isApp(window)) {
        tell("windowAdded", facts(window));
    }
}
function removed(window) {
    if (window) {
        tell("windowRemoved", [String(window.internalId)]);
    }
}
// No window, or the desktop's, is told as a window of no app. Between two windows KWin
// activates none for a moment: the source tells that apart from the bare desktop.
function activated(window) {
    if (isApp(window)) {
        tell("windowActivated", facts(window));
    } else if (!window || window.desktopWindow) {
        tell("windowActivated", ["", "", "", "0"]);
    }
}
var windows = allWindows();
for (var i = 0; i < windows.length; ++i) {
    added(windows[i]);
}
if (plasma6) {
    workspace.windowAdded.connect(added);
    workspace.windowRemoved.connect(removed);
    workspace.windowActivated.connect(activated);
    activated(workspace.activeWindow);
} else {
    workspace.clientAdded.connect(added);
    workspace.clientRemoved.connect(removed);
    workspace.clientActivated.connect(activated);
    activated(workspace.activeClient);
}
)js";
}

QByteArray minimize(const CallbackTarget& target, const AppWindows& app, const QString& name)
{
    // Minimises every window that ours picks; if none match, it still reports that it finished.
    return prelude(target) + appWindows(app) + R"js(var windows = allWindows();
for (var i = 0; i < windows.length; ++i) {
    if (ours(windows[i])) {
        windows[i].minimized = true;
    }
}
)js" + finish(name);
}

QByteArray activate(const CallbackTarget& target, const AppWindows& app, const QString& name)
{
    // stackingOrder runs from bottom to top, so the last window that matches is the topmost. Every
    // window is restored, but only that one is activated; if none match, nothing is activated and
    // the script still reports that it finished.
    return prelude(target) + appWindows(app) + R"js(var order = workspace.stackingOrder;
var top = null;
for (var i = 0; i < order.length; ++i) {
    if (ours(order[i])) {
        order[i].minimized = false;
        top = order[i];
    }
}
if (top) {
    if (plasma6) {
        workspace.activeWindow = top;
    } else {
        workspace.activeClient = top;
    }
}
)js" + finish(name);
}

} // namespace pendril::KWinScripts
