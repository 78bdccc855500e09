#pragma once

#include <QtGlobal>

#include <functional>
#include <optional>

namespace pendril {

// The popover's closing rules: whether the program losing the focus, a press outside its windows
// or another window coming to the front closes the open panel, and whether the item's click after
// such a close opens it again. The desktop tells these in several orders and a little late; the
// rules hold the moments that tell the user's own move from the desktop settling. Keeps state
// only: the caller opens and closes the panel and says what happened.
class PopoverDismissal {
public:
    // Milliseconds on a steady clock.
    using SteadyClock = std::function<qint64()>;

    // A click that lands this soon after the panel closed for losing the focus is the click
    // that took the focus away: on the tray icon, to close the panel. It must not reopen it.
    static constexpr qint64 retoggleGuardMs = 300;
    // After a press outside closed the panel, the tray's click that may follow it is ignored
    // until the next press, for at most this long.
    static constexpr qint64 pressGuardMs = 1500;
    // This soon after the panel opened, and before any of the program's windows was active,
    // another window coming to the front is the desktop handing the focus back once its own menu
    // closed (the item's menu, whose "Open Pendril" opened the panel), not the user leaving.
    // As long after a click brought the panel from under the main window, no window active or
    // the program without the focus is the desktop passing the focus from one to the other.
    static constexpr qint64 settleMs = 1000;

    explicit PopoverDismissal(SteadyClock clock);

    // The panel opened, or was placed again: floating, over the main window, none of the
    // program's windows active since.
    void opened();
    // A click on the item brought the open panel from under the main window.
    void broughtForward();
    // Whether the open panel is under the main window, which had the focus last.
    bool behindMainWindow() const { return m_behindMainWindow; }
    // Where the panel stands now that the focus is in the program again (or the main window
    // closed).
    void setBehindMainWindow(bool behind);

    // One of the program's windows became active.
    void ownWindowActive() { m_oursActiveSinceOpen = true; }
    // Whether the program losing the focus closes the open panel.
    bool focusLossCloses() const { return !handingOver(); }
    // Whether the desktop making another program's window active (0: none named) closes the
    // open panel.
    bool activationCloses(quint64 window) const;
    // Whether a press outside the program's windows closes the open panel.
    bool pressCloses() const;

    // The panel is closing for losing the focus.
    void closingForFocusLoss();
    // The panel is closing for a press outside it. True when the item's click that may follow
    // is held off until the next press, which is then worth hearing.
    bool closingForPress();
    // Whether a press is awaited to end the guard that the last press outside set.
    bool awaitingPress() const { return m_closedByPress; }
    // A press while the panel is closed: the next click on the item is a new one.
    void pressedWhileClosed();
    // A click on the item while the panel is closed: whether it opens the panel. It ends any
    // guard either way.
    bool clickOpens();

private:
    // Whether the desktop may still be passing the focus from the main window to the panel a
    // click brought forward: no window active, or the program without the focus, for a moment.
    bool handingOver() const;
    bool within(const std::optional<qint64>& since, qint64 windowMs) const;

    SteadyClock m_clock;
    // When the panel last closed in a way whose tray click must not reopen it.
    std::optional<qint64> m_lostFocusAt;
    // The panel closed for a press outside it; the guard then lasts until the next press.
    bool m_closedByPress = false;
    bool m_behindMainWindow = false;
    // When a click on the item last brought the panel from under the main window; none since
    // the panel last opened otherwise.
    std::optional<qint64> m_broughtForwardAt;
    // When the panel last opened, and whether one of the program's windows was active since.
    qint64 m_openedAt = 0;
    bool m_oursActiveSinceOpen = false;
};

} // namespace pendril
