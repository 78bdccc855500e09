#pragma once

#include "platform/Worker.h"
#include "core/base/SerialQueue.h"

#include <QObject>

#include <string>

namespace pendril {

// The worker on a serial queue of its own: started at the first job, asleep while the queue is
// empty (it wakes nobody), and run to the end of its queue when the worker goes.
class ThreadWorker : public Worker {
public:
    // The name labels the thread for debuggers (at most 15 bytes are kept).
    explicit ThreadWorker(std::string name);
    // Runs what is queued to its end first; the `done` calls of those jobs are dropped.
    ~ThreadWorker() override;
    ThreadWorker(const ThreadWorker&) = delete;
    ThreadWorker& operator=(const ThreadWorker&) = delete;

    void post(std::function<void()> job, QObject* context, std::function<void()> done) override;
    void waitForIdle() override;

private:
    // Lives on the main thread: the `done` calls are queued to it and check their context there,
    // where it is destroyed. Made before the queue, so it outlives the queue's thread.
    QObject m_receiver;
    SerialQueue m_queue;
};

} // namespace pendril
