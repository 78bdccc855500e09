#pragma once

#include <functional>

namespace pendril {

// Lets a view of the running clock skip its ticks while it is not on screen and catch up once
// it is: a hidden popover costs no work per second.
class ClockGate {
public:
    // `follow` brings the view up to the clock.
    explicit ClockGate(std::function<void()> follow)
        : m_follow(std::move(follow))
    {
    }

    // A tick of the clock: followed while open, else only noted.
    void tick()
    {
        if (m_open) {
            m_follow();
        } else {
            m_behind = true;
        }
    }

    // Closed, ticks are skipped; opened again, the view catches up at once when it missed any.
    void setOpen(bool open)
    {
        m_open = open;
        if (open && m_behind) {
            m_behind = false;
            m_follow();
        }
    }
    bool isOpen() const { return m_open; }

private:
    std::function<void()> m_follow;
    bool m_open = true;
    bool m_behind = false;
};

} // namespace pendril
