#pragma once

#include "shell/PopoverPanel.h"
#include "shell/StatusButton.h"
#include "shell/WindowCoordinator.h"
#include "ui/popover/MenuBarLabel.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// Puts the program into the tray: the item shows the dial and the remaining time and follows
// every change of them; a click opens or closes the popover panel under it. Escape, or another
// application coming to the front, closes the panel. The panel floats above other windows
// except while the main window has the focus, so the main window can come in front of it.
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
    };
    // Milliseconds on a steady clock.
    using SteadyClock = std::function<qint64()>;

    // A click that lands this soon after the panel closed for losing the focus is the click
    // that took the focus away: on the tray icon, to close the panel. It must not reopen it.
    static constexpr qint64 retoggleGuardMs = 300;

    // Makes the popover's view, at the first opening; it is hosted from then on.
    using ContentMaker = std::function<QWidget*()>;

    // Draws the item once.
    StatusItemController(Source source, WindowCoordinator& windows,
                         std::unique_ptr<StatusButton> button, ContentMaker makeContent,
                         PopoverPanel::Kind kind = PopoverPanel::Kind::floating,
                         SteadyClock clock = {}, QObject* parent = nullptr);
    ~StatusItemController() override;

    PopoverPanel& panel() const { return *m_panel; }
    StatusButton& button() const { return *m_button; }
    // Hands the item over to another controller; this one must go right after.
    std::unique_ptr<StatusButton> releaseButton();
    const std::optional<MenuBarLabel::Content>& lastContent() const { return m_lastContent; }

    // Refreshes the state and shows the panel under the item; while open, places it again.
    void open();
    void close();
    void toggle();

    // Redraws the item once the current work is done; a burst of calls costs one redraw. Every
    // change signal of what the label reads is connected here.
    void scheduleUpdate();

private:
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
    ContentMaker m_makeContent;
    SteadyClock m_clock;
    std::optional<MenuBarLabel::Content> m_lastContent;
    // The dial on its step, which a tray that shows no title draws even when the content has no
    // image: a change of it alone redraws too.
    std::optional<DialGlyph::State> m_lastDial;
    bool m_updatePending = false;
    QMetaObject::Connection m_activationWatch;
    std::optional<qint64> m_lostFocusAt;
    bool m_placedOnce = false;
};

} // namespace pendril
