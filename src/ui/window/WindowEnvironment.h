#pragma once

#include "app/Windows.h"
#include "core/records/Changelog.h"
#include "core/time/Calendar.h"
#include "platform/AccessibilitySwitch.h"
#include "platform/Desktop.h"
#include "platform/FileChooser.h"
#include "platform/LoginItem.h"
#include "platform/RunningApp.h"
#include "ui/settings/Prompter.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace pendril {

class AppModel;

// Everything the main window's panes read from around them, handed to each pane when it is
// built: the program hands the desktop's real pieces, tests and pendril-viewshot fakes. A
// later pane that needs another service adds a field here and sets it in system().
struct WindowEnvironment {
    // The application state; never null in a window.
    AppModel* model = nullptr;
    // Opens the window on a pane; null outside a window's owner (then such buttons do nothing).
    Windows* windows = nullptr;
    // Opens documents in the user's applications.
    std::shared_ptr<Desktop> desktop;
    // The dialogs in which the user picks a file, modal to the window of the view given; none
    // (then such buttons do nothing).
    std::function<std::unique_ptr<FileChooser>(QWidget* view)> makeFileChooser;
    // Confirmations and alerts over a view; none shows nothing and answers nothing.
    std::shared_ptr<Prompter> prompter;
    // The program's login item, made when the General pane is built.
    std::function<std::unique_ptr<LoginItem>()> makeLoginItem;
    // The desktop's accessibility switch, made when the Focus pane is built; none: the browsers'
    // permission can't be given from here.
    std::function<std::unique_ptr<AccessibilitySwitch>()> makeAccessibilitySwitch;
    // The program's desktop-file id; none: launching at login cannot be switched.
    std::optional<QString> desktopFileId;
    // The release notes What's New shows.
    std::function<QList<ChangelogEntry>()> releaseNotes;
    // The path of one of the program's installed documents ("License.txt"), or an empty text
    // when it is not there.
    std::function<QString(const QString& fileName)> findDocument;
    // The apps running now, for the add-app menu; null where the desktop cannot tell.
    std::function<QList<RunningAppPtr>()> runningApps;
    // Keeps the desktop's running apps followed while the interest it gives lives; null where
    // nothing needs to be held for runningApps.
    std::function<std::shared_ptr<void>()> followRunningApps;
    // The folder of the Do Not Disturb shortcuts, opened by "Open Shortcuts"; empty: none.
    QString shortcutsFolder;
    // The user's formats and calendar, for dates.
    QLocale locale;
    Calendar calendar = Calendar::system();

    // The running program's environment.
    static WindowEnvironment system(AppModel& model, Windows* windows);
};

} // namespace pendril
