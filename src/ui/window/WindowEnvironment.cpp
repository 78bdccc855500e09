/*
 * Assembles the WindowEnvironment that the running program hands to its window panes. It supplies
 * the system desktop, a file chooser built on the portal with Qt's dialog chooser passed in for
 * when no portal serves, and message-box prompts. It also fills in the AT-SPI accessibility
 * switch, the installed release notes and documents, the system locale, and the front-app closures
 * when the focus aids offer an available source. Each chooser gets a callback that names its
 * parent window for the portal only when a dialog is about to open.
 */
#include "WindowEnvironment.h"

#include "app/AppModel.h"
#include "app/FocusAids.h"
#include "app/ReleaseNotes.h"
#include "platform/FrontAppSource.h"
#include "platform/Resources.h"
#include "platform/linux/atspi/AtspiAccessibilitySwitch.h"
#include "platform/linux/files/ShortcutsFolder.h"
#include "platform/linux/portal/PortalFileChooser.h"
#include "ui/settings/DialogFileChooser.h"
#include "ui/settings/MessageBoxPrompter.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

namespace pendril {

namespace {

// The window a view is in, raised so the desktop's dialog comes up over it, as the portal names
// it: only an X11 window has a name there without more ado.
QString portalParent(const QPointer<QWidget>& view)
{
    // The QPointer is null once the view has been destroyed, so a chooser that outlives its view
    // gets an empty parent instead of a dangling window.
    QWidget* window = view ? view->window() : nullptr;
    if (window == nullptr) {
        return {};
    }
    // The window is raised and activated even when no name can be given, so on every platform the
    // dialog is likely to come up over it.
    window->raise();
    window->activateWindow();
    // Only the X11 platform ("xcb") gives a window id the portal can use as a parent; every other
    // platform gets an empty parent text.
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return {};
    }
    // The id is written in hexadecimal after the "x11:" prefix; for example, window id 0x3a00007
    // gives "x11:3a00007".
    return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

} // namespace

WindowEnvironment WindowEnvironment::system(AppModel& model, Windows* windows)
{
    WindowEnvironment environment;
    environment.model = &model;
    environment.windows = windows;
    environment.desktop = makeSystemDesktop();
    // The desktop's own file chooser where a portal offers one; Qt's dialog where none does.
    environment.makeFileChooser = [](QWidget* view) -> std::unique_ptr<FileChooser> {
        return std::make_unique<PortalFileChooser>(
            QDBusConnection::sessionBus(),
            [view = QPointer<QWidget>(view)] { return portalParent(view); },
            std::make_unique<DialogFileChooser>(view));
    };
    environment.prompter = std::make_shared<MessageBoxPrompter>();
    environment.makeLoginItem = &makeSystemLoginItem;
    environment.makeAccessibilitySwitch = []() -> std::unique_ptr<AccessibilitySwitch> {
        return std::make_unique<AtspiAccessibilitySwitch>(QDBusConnection::sessionBus());
    };
    const QString desktopFile = QGuiApplication::desktopFileName();
    // An empty desktop-file name leaves desktopFileId unset, which the field's rule reads as
    // launch at login being impossible to switch.
    if (!desktopFile.isEmpty()) {
        environment.desktopFileId = desktopFile;
    }
    environment.releaseNotes = [] { return ReleaseNotes::all(); };
    environment.findDocument = [](const QString& fileName) {
        return Resources::find(QStringLiteral("doc/") + fileName);
    };
    if (FocusAids* aids = model.focusAids()) {
        FrontAppSource* apps = aids->frontApps();
        // Both running-app closures are set together and only when the source exists and reports
        // itself available; otherwise both stay null, the state the header documents for a desktop
        // that cannot tell.
        if (apps != nullptr && apps->available()) {
            environment.runningApps = [apps] { return apps->runningApps(); };
            environment.followRunningApps = [apps] { return apps->follow(); };
        }
    }
    environment.shortcutsFolder = ShortcutsFolder::path();
    environment.locale = QLocale::system();
    return environment;
}

} // namespace pendril
