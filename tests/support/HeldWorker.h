#pragma once

#include "platform/Worker.h"

#include <QPointer>

#include <deque>

namespace pendril::test {

// A worker whose jobs wait until the test lets them run, on the test's thread: runJobs() runs
// the jobs (as a worker thread would finish them) and keeps their hand-backs waiting, as the
// event loop would; runAll() runs both, in order.
class HeldWorker : public Worker {
public:
    void post(std::function<void()> job, QObject* context, std::function<void()> done) override
    {
        m_jobs.push_back({std::move(job), context, std::move(done)});
    }
    // As a thread would: the jobs end, their hand-backs still wait.
    void waitForIdle() override { runJobs(); }

    void runJobs()
    {
        for (Entry& entry : m_jobs) {
            if (entry.job) {
                std::exchange(entry.job, {})();
            }
        }
    }
    void runAll()
    {
        while (!m_jobs.empty()) {
            Entry entry = std::move(m_jobs.front());
            m_jobs.pop_front();
            if (entry.job) {
                entry.job();
            }
            if (entry.context && entry.done) {
                entry.done();
            }
        }
    }
    // Jobs posted and not yet handed back.
    std::size_t waiting() const { return m_jobs.size(); }

private:
    struct Entry {
        std::function<void()> job;
        QPointer<QObject> context;
        std::function<void()> done;
    };
    std::deque<Entry> m_jobs;
};

} // namespace pendril::test
