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

// A serial work queue on one thread of its own: jobs run one at a time, in the order posted. The
// thread starts with the first job, so a queue for a feature that is off costs no thread, and
// sleeps while the queue is empty. Each job gets a flag that asks it to stop early; only a stop
// that drops the queue raises it.
class SerialQueue {
public:
    using Job = std::function<void(const std::atomic<bool>& cancelled)>;

    // What stop() (and the destructor) does with the jobs not yet started.
    enum class StopPolicy {
        // Runs them all to their end: nothing posted is lost (the data files' writes).
        finishQueue,
        // Drops them and raises the running job's flag: nothing is waited for that no one needs
        // any more (child processes, calendar reads).
        dropPending,
    };

    // The name labels the thread for debuggers (at most 15 bytes are kept).
    SerialQueue(std::string name, StopPolicy policy);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // After stop() a job is dropped unrun. A job's captures are released on the queue's thread,
    // right after it ran.
    void post(Job job);
    // Blocks until every job posted so far has ended. Never call it from a job.
    void waitForIdle();
    // Ends the queue by its policy, then waits for its thread. From one of the queue's own jobs
    // (the job's captures may own the queue) nothing is waited for: the thread ends by itself
    // once the queue is done by its policy.
    void stop();

    // Whether the queue's thread has been started.
    bool hasThread() const;

private:
    // Shared with the thread, which may outlive the queue when a job ends it.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable idle;
        std::deque<Job> jobs;
        std::shared_ptr<std::atomic<bool>> runningCancel;
        bool busy = false;
        bool stopping = false;
    };

    static void loop(const std::shared_ptr<State>& state);

    const std::string m_name;
    const StopPolicy m_policy;
    const std::shared_ptr<State> m_state = std::make_shared<State>();
    // Guards m_thread.
    mutable std::mutex m_threadMutex;
    std::thread m_thread;
};

} // namespace pendril
