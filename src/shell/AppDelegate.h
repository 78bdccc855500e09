#pragma once

#include "app/AppEnvironment.h"
#include "app/AppModel.h"
#include "platform/MotionPreference.h"
#include "shell/StatusItemController.h"
#include "shell/WindowCoordinator.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace pendril {

// The application's delegate: makes the one application state, then, once the event loop is
// about to run, the tray item with its popover and the window coordinator; runs the daily backup
// and the release-notes check and reports a start-up recovery. Lives as long as the process.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    // Runs the application state's whole start-up.
    explicit AppDelegate(AppEnvironment environment, QObject* parent = nullptr);
    ~AppDelegate() override;

    AppModel& model() { return *m_model; }
    // Made on first use.
    WindowCoordinator& windows();
    StatusItemController* statusItem() { return m_statusItem.get(); }

    // trayAvailable: false where the desktop shows no tray; the popover is then an ordinary
    // window, shown at once.
    void applicationDidFinishLaunching(bool trayAvailable, std::unique_ptr<StatusButton> button);
    // Another launch asked for the program: the popover opens.
    void applicationShouldHandleReopen();

private:
    void afterDataLoaded();
    void installShortcuts();
    void reportClockDemand();
    void watchLabelInputs();

    std::shared_ptr<Defaults> m_defaults;
    // What the popover's views read of Reduce Motion.
    std::unique_ptr<MotionPreference> m_motion;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<WindowCoordinator> m_windows;
    std::unique_ptr<StatusItemController> m_statusItem;
    // The main window that has its keys.
    QPointer<QWidget> m_mainWindowKeys;
};

} // namespace pendril
