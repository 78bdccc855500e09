#pragma once

#include <QObject>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace pendril {

// One-shot delayed work on the main thread, for waits such as a grace period. The wait runs on
// a monotonic clock and never fires early; a task does nothing once its context object is gone.
class Scheduler {
public:
    using Token = quint64;

    virtual ~Scheduler() = default;

    // Runs `action` once, `seconds` from now (0 or less: on a later turn of the event loop, never
    // inside this call), unless cancelled or `context` was destroyed first. Tokens are never 0
    // and never reused.
    virtual Token schedule(double seconds, QObject* context, std::function<void()> action) = 0;

    // Drops a task that has not run; an unknown or spent token is ignored.
    virtual void cancel(Token token) = 0;

    // Blocks the calling thread for `seconds`, running nothing meanwhile: for the few waits that
    // must not go back to the event loop, such as the last tries of a failing save at quit.
    virtual void pause(double seconds);

protected:
    Scheduler() = default;
    Scheduler(const Scheduler&) = default;
    Scheduler& operator=(const Scheduler&) = default;
};

inline void Scheduler::pause(double seconds)
{
    if (seconds > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

// The event loop's precise timers (a coarse timer may fire up to 5 % early).
std::unique_ptr<Scheduler> makeSystemScheduler();

} // namespace pendril
