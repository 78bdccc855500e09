#pragma once

#include "app/Pane.h"
#include "app/Windows.h"
#include "core/storage/Defaults.h"
#include "shell/screens/DesktopScreens.h"
#include "shell/windows/MainWindow.h"
#include "shell/windows/WindowFrame.h"
#include "ui/window/WindowEnvironment.h"

#include <QCursor>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

class AppModel;

// Owns the main window: makes it on first use and keeps it for the process, brings it to the
// front, and moves it out from under the open popover panel when the two would overlap. Its
// frame is kept in the user's defaults between launches, and always fits the free area of its
// screen: on a screen too small for it the window gets smaller and its content scrolls.
class WindowCoordinator : public QObject, public Windows {
    Q_OBJECT

public:
    // The defaults key of the window's frame; not a setting, so it never travels in a backup.
    static inline const QString frameKey = QStringLiteral("Pendril.main");

    // model: whose selected pane the window shows. defaults: where the frame is kept.
    WindowCoordinator(AppModel& model, Defaults& defaults, QObject* parent = nullptr);
    ~WindowCoordinator() override;

    // Null until the window is first brought forward.
    MainWindow* window() const { return m_window.get(); }

    // The popover panel's frame (global coordinates) while it is shown; set by the status item.
    std::function<std::optional<QRect>()> popoverFrame = [] { return std::optional<QRect>(); };

    // The pointer's position in logical pixels; the real one unless a test replaces it.
    std::function<std::optional<QPoint>()> pointer = [] { return std::optional(QCursor::pos()); };

    // The desktop's monitors, the primary one first; the real ones unless a test replaces them.
    std::function<QList<ScreenArea>()> screens = desktopMonitors;

    // What the window's panes are given; the desktop's real pieces unless a test replaces it.
    std::function<WindowEnvironment(AppModel& model, Windows& windows)> makeEnvironment =
        [](AppModel& model, Windows& windows) {
            return WindowEnvironment::system(model, &windows);
        };

    // Selects the pane and brings the window forward.
    void show(Pane pane) override;
    // Opens the window on a settings pane: the selected one, else "General".
    void showSettings() override;
    // Shows the window (made on first use) clear of the popover, raised and focused.
    void bringForward();
    // Writes the window's frame to the defaults; also done whenever the window closes.
    void saveFrame();

signals:
    // The main window is about to be shown and raised.
    void bringingForward();
    // The main window is about to close.
    void windowClosing(QWidget* window);

private:
    void makeWindow();
    // Sizes the window so its frame fits the free area of the screen it is on.
    void fitToScreen();
    void moveClearOfPopover();
    // Moves the window's frame into the free area of its screen.
    void keepOnScreen();
    QRect frameRect();
    std::optional<ScreenArea> windowScreen();
    // Where the window opens first: on the monitor of the open popover, else of the pointer,
    // else on the primary one; never across two.
    std::optional<ScreenArea> openingScreen();

    AppModel& m_model;
    Defaults& m_defaults;
    std::unique_ptr<MainWindow> m_window;
    WindowFrame* m_frame = nullptr;
};

} // namespace pendril
