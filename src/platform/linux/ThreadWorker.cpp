/*
 * Runs posted jobs off the main thread, one at a time in posting order, on a single thread started
 * by the first post. Each job's done callback is queued back through m_receiver to the main thread
 * and skipped there if its context object is gone. waitForIdle blocks until the queue is empty and
 * no job runs; the inline worker instead runs job and done at once on the caller's thread.
 */
#include "platform/linux/ThreadWorker.h"

#include <QMetaObject>
#include <QPointer>

#include <pthread.h>

namespace pendril {

namespace {

class InlineWorker : public Worker {
public:
    void post(std::function<void()> job, QObject* context, std::function<void()> done) override
    {
        // Taken before the job, so a job that deletes its context also cancels done.
        const QPointer<QObject> alive(context);
        job();
        if (alive && done) {
            done();
        }
    }
    void waitForIdle() override {}
};

} // namespace

ThreadWorker::ThreadWorker(std::string name)
    : m_name(std::move(name))
{
}

ThreadWorker::~ThreadWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void ThreadWorker::post(std::function<void()> job, QObject* context, std::function<void()> done)
{
    // Made here, on the main thread, and read only there.
    QPointer<QObject> alive(context);
    QObject* receiver = &m_receiver;
    auto whole = [job = std::move(job), alive, done = std::move(done), receiver]() mutable {
        job();
        if (done) {
            QMetaObject::invokeMethod(
                receiver,
                [alive, done = std::move(done)] {
                    if (alive) {
                        done();
                    }
                },
                Qt::QueuedConnection);
        }
    };
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(whole));
        if (!m_thread.joinable()) {
            // Started under the lock, so two posts cannot both see no thread and start two.
            m_thread = std::thread([this] { loop(); });
        }
    }
    m_wake.notify_one();
}

void ThreadWorker::waitForIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void ThreadWorker::loop()
{
    // Linux keeps at most 15 bytes of a thread name and the call fails on a longer one, so it is
    // cut; "pendril-files" (13 bytes) is kept whole.
    pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // Waking with an empty queue can only mean stopping; jobs still queued run first even
        // then.
        if (m_jobs.empty()) {
            return;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        job();
        // The job's captures (a snapshot of the history) go here, on this thread, not later.
        job = nullptr;
        lock.lock();
        m_busy = false;
        if (m_jobs.empty()) {
            m_idle.notify_all();
        }
    }
}

std::unique_ptr<Worker> makeInlineWorker()
{
    return std::make_unique<InlineWorker>();
}

std::unique_ptr<Worker> makeSystemWorker()
{
    return std::make_unique<ThreadWorker>("pendril-files");
}

} // namespace pendril
