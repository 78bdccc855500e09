#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace pendril {

// Work kept off the main thread, such as reading and writing the data files: jobs run one at a
// time, in the order posted, and each hands its result back on the main thread. The order is
// what keeps a file's writes from overtaking each other or the read before them.
class Worker {
public:
    virtual ~Worker() = default;

    // Runs `job` after every job posted before it, then `done` on the main thread, unless
    // `context` (a main-thread object) is gone by then. Call on the main thread.
    virtual void post(std::function<void()> job, QObject* context, std::function<void()> done) = 0;
    // Blocks until every job posted so far has finished; their `done` calls still come later,
    // through the event loop. For the quit, which must not end before the last write.
    virtual void waitForIdle() = 0;

protected:
    Worker() = default;
    Worker(const Worker&) = default;
    Worker& operator=(const Worker&) = default;
};

// Runs each job and its `done` at once, inside post(): the work stays on the calling thread.
std::unique_ptr<Worker> makeInlineWorker();

// One thread of its own, made at the first job and kept, asleep while there is nothing to do.
std::unique_ptr<Worker> makeSystemWorker();

} // namespace pendril
