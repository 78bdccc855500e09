#pragma once

#include "platform/Worker.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace pendril {

// The worker on a thread of its own: started at the first job, asleep on a condition while the
// queue is empty (it wakes nobody), joined when the worker goes after its queue has run dry.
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
    void loop();

    std::string m_name;
    // Lives on the main thread: the `done` calls are queued to it and check their context there,
    // where it is destroyed.
    QObject m_receiver;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace pendril
