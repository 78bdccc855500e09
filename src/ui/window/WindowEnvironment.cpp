#include "WindowEnvironment.h"

#include "app/AppModel.h"
#include "app/FocusAids.h"
#include "app/ReleaseNotes.h"
#include "platform/FrontAppSource.h"
#include "platform/Resources.h"
#include "platform/linux/AtspiAccessibilitySwitch.h"
#include "platform/linux/ShortcutsFolder.h"
#include "ui/settings/DialogFileChooser.h"
#include "ui/settings/MessageBoxPrompter.h"

#include <QGuiApplication>

namespace pendril {

WindowEnvironment WindowEnvironment::system(AppModel& model, Windows* windows)
{
    WindowEnvironment environment;
    environment.model = &model;
    environment.windows = windows;
    environment.desktop = makeSystemDesktop();
    environment.makeFileChooser = [](QWidget* view) {
        return std::make_unique<DialogFileChooser>(view);
    };
    environment.prompter = std::make_shared<MessageBoxPrompter>();
    environment.makeLoginItem = &makeSystemLoginItem;
    environment.makeAccessibilitySwitch = []() -> std::unique_ptr<AccessibilitySwitch> {
        return std::make_unique<AtspiAccessibilitySwitch>(QDBusConnection::sessionBus());
    };
    const QString desktopFile = QGuiApplication::desktopFileName();
    if (!desktopFile.isEmpty()) {
        environment.desktopFileId = desktopFile;
    }
    environment.releaseNotes = [] { return ReleaseNotes::all(); };
    environment.findDocument = [](const QString& fileName) {
        return Resources::find(QStringLiteral("doc/") + fileName);
    };
    if (FocusAids* aids = model.focusAids()) {
        FrontAppSource* apps = aids->frontApps();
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
