#pragma once

#include "platform/ActivationMonitor.h"
#include "platform/MouseDownMonitor.h"
#include "shell/popover/DesktopCover.h"
#include "shell/popover/PopoverAnchor.h"
#include "shell/popover/PopoverDismissal.h"
#include "shell/popover/PopoverPanel.h"
#include "shell/tray/MenuBarLabel.h"
#include "shell/tray/StatusButton.h"
#include "shell/windows/WindowCoordinator.h"
#include "shell/windows/WindowFrame.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// Puts the program into the tray: the item shows the dial and the remaining time and follows
// every change of them; a click opens or closes the popover panel under it. Escape, a press of a
// mouse button outside the program's windows, or another application coming to the front, closes
// the panel, by the rules of PopoverDismissal. The panel floats above other windows except while
// the main window has the focus, so the main window can come in front of it; a click on the item
// then brings the panel forward. Where the compositor places and stacks the windows itself, the
// panel closes for the main window.
class StatusItemController : public QObject {
    Q_OBJECT

public:
    // What the controller reads of the application state.
    struct Source {
        // Brings the state up to date before the panel opens.
        std::function<void()> refresh;
        std::function<MenuBarLabel::Inputs()> inputs;
        // The inputs as of the clock's present moment, for a tooltip between two ticks; only
        // reads.
        std::function<MenuBarLabel::Inputs()> inputsNow;
        // An interest in the desktop's apps, held while the popover is open: a desktop followed
        // only on demand then knows, when a focus phase starts from it, which app was in front
        // before it. None: nothing to hold.
        std::function<std::shared_ptr<void>()> follow = {};
    };
    using SteadyClock = PopoverDismissal::SteadyClock;

    // What the controller reads of the desktop; each part left empty reads the real one.
    struct Desktop {
        SteadyClock clock;
        // The pointer's position in logical pixels; none when it is not known.
        std::function<std::optional<QPoint>()> pointer;
        std::function<QList<ScreenArea>()> screens;
        // Presses anywhere, for a click elsewhere that moves no focus (a panel, the bare desktop
        // under many window managers); none where they cannot be watched.
        std::unique_ptr<MouseDownMonitor> presses;
        // The window the desktop makes active, for another program coming to the front when the
        // program's own focus shows nothing of it; none where it cannot be watched.
        std::unique_ptr<ActivationMonitor> activations;
        // Whether the compositor places and stacks the program's windows its own way (a Wayland
        // session, through XWayland too), not as asked: the main window may then open under the
        // panel, which therefore closes when the main window comes forward. Value-initialized:
        // false, an X11 session.
        bool stackedByCompositor;
        // Whether a clear window of ours covers the bare desktop while the panel is open, where a
        // click there neither moves the focus nor reaches the program: the click then closes the
        // panel, and does nothing else.
        bool coverDesktop;
    };

    // Makes the popover's view, at the first opening; it is hosted from then on.
    using ContentMaker = std::function<QWidget*()>;

    // Draws the item once.
    StatusItemController(Source source, WindowCoordinator& windows,
                         std::unique_ptr<StatusButton> button, ContentMaker makeContent,
                         PopoverPanel::Kind kind = PopoverPanel::Kind::floating,
                         Desktop desktop = {}, QObject* parent = nullptr);
    ~StatusItemController() override;

    PopoverPanel& panel() const { return *m_panel; }
    StatusButton& button() const { return *m_button; }
    // Hands the item over to another controller; this one must go right after.
    std::unique_ptr<StatusButton> releaseButton();
    const std::optional<MenuBarLabel::Content>& lastContent() const { return m_lastContent; }
    // The window over the bare desktop; null until the panel first opens with one.
    DesktopCover* desktopCover() const { return m_cover.get(); }

    // Refreshes the state and shows the panel under the item; while open, places it again. Opened
    // from elsewhere than a click on the item (its menu, a second launch), the panel hangs from
    // the item's last known place, or from the tray's edge of the screen while none is known,
    // never from the pointer, which may be anywhere.
    void open();
    void close();
    void toggle();

    // Redraws the item once the current work is done; a burst of calls costs one redraw. Every
    // change signal of what the label reads is connected here.
    void scheduleUpdate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // `fromItem`: a click on the item, whose place the host's point or the pointer tells.
    void openFrom(bool fromItem);
    PopoverAnchor::Resolved placeFor(bool fromItem);
    void pressed();
    void activated(quint64 window);
    void lostFocus();
    // Sizes and places the panel when it is an ordinary window: its frame within the free area.
    void placeWindow();
    // Whether the panel is a window that stands for the popover of an item in a tray (where the
    // popover can't be placed: native Wayland): it then goes as the popover does, when the
    // program loses the focus and when the main window comes forward. A tray still reading the
    // item counts: a launch or the item's menu in the first seconds opens the popover's window.
    bool windowForPopover() const;
    // Asks the desktop for the focus with the user's time once the panel is on screen: a
    // window manager takes the request only for a window it manages.
    void askFocusAt(quint32 userTime);
    void startWatchingForDismissal();
    void stopWatchingForDismissal();
    void updateLevel(const QWidget* closing);
    void updateButton();
    void render(const MenuBarLabel::Content& content, const QString& label,
                const DialGlyph::State& dial);

    Source m_source;
    WindowCoordinator& m_windows;
    std::unique_ptr<StatusButton> m_button;
    std::unique_ptr<PopoverPanel> m_panel;
    std::unique_ptr<DesktopCover> m_cover;
    // The ordinary window's frame; none for the floating panel, which has none.
    WindowFrame* m_windowFrame = nullptr;
    // Whether the ordinary window was last placed as the popover's.
    bool m_openedForPopover = false;
    ContentMaker m_makeContent;
    Desktop m_desktop;
    std::optional<MenuBarLabel::Content> m_lastContent;
    // The dial on its step, which a tray that shows no title draws even when the content has no
    // image: a change of it alone redraws too.
    std::optional<DialGlyph::State> m_lastDial;
    bool m_updatePending = false;
    QMetaObject::Connection m_activationWatch;
    PopoverDismissal m_dismissal;
    bool m_placedOnce = false;
    // Where the panel last hung from after a click on the item, in logical pixels.
    std::optional<QRect> m_itemPlace;
    std::shared_ptr<void> m_following;
    // The time of the user's last choice in the item's menu, until an opening takes it.
    std::optional<quint32> m_menuTime;
    // The time to ask the focus with once the panel is on screen.
    std::optional<quint32> m_focusTime;
};

} // namespace pendril
