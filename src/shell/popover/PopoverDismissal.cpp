#include "PopoverDismissal.h"

#include <utility>

namespace pendril {

PopoverDismissal::PopoverDismissal(SteadyClock clock)
    : m_clock(std::move(clock))
{
}

void PopoverDismissal::opened()
{
    m_openedAt = m_clock();
    m_oursActiveSinceOpen = false;
    m_broughtForwardAt.reset();
    // Floating again, it is over the main window until that has the focus anew.
    m_behindMainWindow = false;
    m_closedByPress = false;
}

void PopoverDismissal::broughtForward()
{
    m_broughtForwardAt = m_clock();
}

void PopoverDismissal::setBehindMainWindow(bool behind)
{
    m_behindMainWindow = behind;
    // Under the main window again, the panel is no longer on its way forward.
    if (behind) {
        m_broughtForwardAt.reset();
    }
}

bool PopoverDismissal::activationCloses(quint64 window) const
{
    if (!m_oursActiveSinceOpen && m_clock() - m_openedAt < settleMs) {
        return false;
    }
    return window != 0 || !handingOver();
}

bool PopoverDismissal::pressCloses() const
{
    // The press of the click that just brought the panel forward, told after that click (an
    // icon that tells its click at the press, while the presses are read on a connection of
    // their own).
    return !within(m_broughtForwardAt, retoggleGuardMs);
}

void PopoverDismissal::closingForFocusLoss()
{
    // The click that took the focus, on the item, must not reopen a panel the user saw.
    if (!m_behindMainWindow) {
        m_lostFocusAt = m_clock();
    }
}

bool PopoverDismissal::closingForPress()
{
    // The press may be on the item, whose click then arrives: it must not reopen the panel,
    // unless the panel was under the main window, where the click is meant to bring it back.
    if (m_behindMainWindow) {
        return false;
    }
    m_lostFocusAt = m_clock();
    m_closedByPress = true;
    return true;
}

void PopoverDismissal::pressedWhileClosed()
{
    // The next click after the one that closed the panel: a click on the item opens it again.
    m_lostFocusAt.reset();
    m_closedByPress = false;
}

bool PopoverDismissal::clickOpens()
{
    const std::optional<qint64> lostFocusAt = std::exchange(m_lostFocusAt, std::nullopt);
    const qint64 guard = std::exchange(m_closedByPress, false) ? pressGuardMs : retoggleGuardMs;
    return !within(lostFocusAt, guard);
}

bool PopoverDismissal::handingOver() const
{
    return within(m_broughtForwardAt, settleMs);
}

bool PopoverDismissal::within(const std::optional<qint64>& since, qint64 windowMs) const
{
    return since && m_clock() - *since < windowMs;
}

} // namespace pendril
