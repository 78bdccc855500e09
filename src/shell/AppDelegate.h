#pragma once

#include "app/AppEnvironment.h"
#include "app/AppModel.h"
#include "platform/MotionPreference.h"
#include "shell/tray/StatusItemController.h"
#include "shell/windows/WindowCoordinator.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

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

    // How long a launch without a tray waits for one (a panel that starts after the program at
    // login) before it shows the popover as an ordinary window.
    static constexpr double trayGraceSeconds = 30;

    // Puts the item into the tray. Where no tray shows it, the popover becomes an ordinary
    // window, shown, once the grace has passed without one; a tray that comes later takes the
    // item back and the window closes. Where the display can't place windows (native Wayland),
    // the popover is an ordinary window from the start, whatever tray there is. Where the
    // display places and stacks windows its own way (a Wayland session, through XWayland too),
    // the popover closes when the main window comes forward.
    void applicationDidFinishLaunching(std::unique_ptr<StatusButton> button,
                                       bool placesWindows = true, bool stacksAsAsked = true);
    // Another launch asked for the program: the popover opens.
    void applicationShouldHandleReopen();

private:
    void makeStatusItem(PopoverPanel::Kind kind, std::unique_ptr<StatusButton> button);
    // The same item in a controller of another kind (a window, or the popover in the tray).
    void remakeStatusItem(PopoverPanel::Kind kind);
    void followTray();
    void afterDataLoaded();
    void installShortcuts();
    void reportClockDemand();
    void watchLabelInputs();

    std::shared_ptr<Defaults> m_defaults;
    // What the popover's views read of Reduce Motion.
    std::unique_ptr<MotionPreference> m_motion;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<WindowCoordinator> m_windows;
    // The tray item's menu, for trays that show one; outlives the item.
    std::unique_ptr<QMenu> m_trayMenu;
    std::unique_ptr<StatusItemController> m_statusItem;
    std::optional<Scheduler::Token> m_trayGrace;
    bool m_placesWindows = true;
    bool m_stacksAsAsked = true;
    // The main window that has its keys.
    QPointer<QWidget> m_mainWindowKeys;
};

} // namespace pendril
