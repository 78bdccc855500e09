#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pendril {

// A serial work queue on one thread of its own: jobs run one at a time, in the order posted.
// Each job gets a flag that asks it to stop early; stop() (and the destructor) drops the jobs
// not yet started, raises the running job's flag and waits for it to end.
class SerialWorker {
public:
    using Job = std::function<void(const std::atomic<bool>& cancelled)>;

    // The name labels the thread for debuggers (at most 15 bytes are kept).
    explicit SerialWorker(std::string name);
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // After stop() a job is dropped unrun.
    void post(Job job);
    void stop();

private:
    void loop();

    std::string m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::shared_ptr<std::atomic<bool>> m_runningCancel;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace pendril
