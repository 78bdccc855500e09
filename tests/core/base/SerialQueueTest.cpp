#include "core/base/SerialQueue.h"

#include "support/ThreadNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace pendril;

namespace {

// Holds a job until the test opens it, or until the job's flag is raised.
class Gate {
public:
    void waitInside(const std::atomic<bool>& cancelled)
    {
        std::unique_lock lock(m_mutex);
        m_inside = true;
        m_change.notify_all();
        // The flag is not a condition the gate hears of: look at it every few milliseconds.
        while (!m_open && !cancelled) {
            m_change.wait_for(lock, std::chrono::milliseconds(2));
        }
        m_sawCancel = cancelled;
    }
    bool waitUntilInside()
    {
        std::unique_lock lock(m_mutex);
        return m_change.wait_for(lock, std::chrono::seconds(10), [this] { return m_inside; });
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_change.notify_all();
    }
    bool sawCancel()
    {
        const std::lock_guard lock(m_mutex);
        return m_sawCancel;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_change;
    bool m_inside = false;
    bool m_open = false;
    bool m_sawCancel = false;
};

// Notes the thread on which it is destroyed.
class Marker {
public:
    explicit Marker(std::thread::id& releasedOn)
        : m_releasedOn(releasedOn)
    {
    }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;
    ~Marker() { m_releasedOn = std::this_thread::get_id(); }

private:
    std::thread::id& m_releasedOn;
};

} // namespace

TEST(SerialQueue, StartsItsThreadAtTheFirstJobAndRunsJobsInOrderThere)
{
    SerialQueue queue("pendril.test-q", SerialQueue::StopPolicy::finishQueue);
    EXPECT_FALSE(queue.hasThread());
    EXPECT_FALSE(test::threadNames().contains(QStringLiteral("pendril.test-q")))
        << "a queue with nothing to do costs no thread";
    queue.waitForIdle(); // nothing to wait for

    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::vector<QString> names;
    std::thread::id released;
    for (int i = 0; i < 5; ++i) {
        queue.post([&, i](const std::atomic<bool>& cancelled) {
            EXPECT_FALSE(cancelled);
            const std::lock_guard lock(mutex);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            if (i == 0) {
                const QStringList now = test::threadNames();
                names = {now.begin(), now.end()};
            }
        });
    }
    queue.post([marker = std::make_shared<Marker>(released)](const std::atomic<bool>&) {});
    EXPECT_TRUE(queue.hasThread());
    queue.waitForIdle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(threads.size(), 5U);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    for (const std::thread::id id : threads) {
        EXPECT_EQ(id, threads[0]) << "one thread for all";
    }
    EXPECT_NE(std::find(names.begin(), names.end(), QStringLiteral("pendril.test-q")), names.end())
        << "the thread carries the queue's name";
    EXPECT_EQ(released, threads[0]) << "a job's captures go on the queue's thread";
}

TEST(SerialQueue, StopFinishesOrDropsTheQueueByItsPolicy)
{
    struct Case {
        SerialQueue::StopPolicy policy;
        // Whether the jobs behind the running one run, and whether the running one is asked to
        // end early.
        bool queuedRun;
        bool runningCancelled;
    };
    const Case cases[] = {
        {SerialQueue::StopPolicy::finishQueue, true, false},
        {SerialQueue::StopPolicy::dropPending, false, true},
    };
    for (const Case& c : cases) {
        const bool finishes = c.policy == SerialQueue::StopPolicy::finishQueue;
        Gate gate;
        std::atomic<int> queuedRan = 0;
        SerialQueue queue("pendril.test-q", c.policy);
        queue.post([&](const std::atomic<bool>& cancelled) { gate.waitInside(cancelled); });
        for (int i = 0; i < 3; ++i) {
            queue.post([&](const std::atomic<bool>&) { ++queuedRan; });
        }
        ASSERT_TRUE(gate.waitUntilInside());
        // A queue that finishes waits for the running job: open its gate from elsewhere.
        std::thread opener;
        if (finishes) {
            opener = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                gate.open();
            });
        }
        queue.stop();
        if (opener.joinable()) {
            opener.join();
        }
        EXPECT_EQ(queuedRan, c.queuedRun ? 3 : 0) << finishes;
        EXPECT_EQ(gate.sawCancel(), c.runningCancelled) << finishes;
        EXPECT_FALSE(test::threadNames().contains(QStringLiteral("pendril.test-q")))
            << "stopped means joined";

        // Once stopped, a queue takes nothing more.
        queue.post([&](const std::atomic<bool>&) { ++queuedRan; });
        queue.waitForIdle();
        EXPECT_EQ(queuedRan, c.queuedRun ? 3 : 0) << finishes;
    }
}

TEST(SerialQueue, AJobMayEndTheQueueThatRunsIt)
{
    for (const SerialQueue::StopPolicy policy :
         {SerialQueue::StopPolicy::finishQueue, SerialQueue::StopPolicy::dropPending}) {
        // The last owner of the queue is a job's capture: dropped on the queue's thread, right
        // after the job ran, so the queue is destroyed (and stopped) from its own thread.
        std::mutex mutex;
        std::condition_variable ended;
        bool released = false;
        std::thread::id releasedOn;
        // The job waits until this thread has let go of both, or on a busy machine it could end
        // first and leave the last owners here.
        std::promise<void> letGo;
        std::shared_future<void> lettingGo = letGo.get_future().share();
        {
            auto queue = std::make_shared<SerialQueue>("pendril.test-q", policy);
            auto marker = std::make_shared<Marker>(releasedOn);
            queue->post([queue, marker, lettingGo, &mutex, &ended,
                         &released](const std::atomic<bool>&) {
                lettingGo.wait();
                // Stopped from inside a job first: nothing to wait for, nothing dropped.
                queue->stop();
                const std::lock_guard lock(mutex);
                released = true;
                ended.notify_all();
            });
        }
        letGo.set_value();
        std::unique_lock lock(mutex);
        ASSERT_TRUE(ended.wait_for(lock, std::chrono::seconds(10), [&] { return released; }));
        lock.unlock();
        // The thread ends by itself once the job has let the queue go.
        for (int i = 0; i < 5000 && test::threadNames().contains(QStringLiteral("pendril.test-q"));
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(test::threadNames().contains(QStringLiteral("pendril.test-q")));
        EXPECT_NE(releasedOn, std::this_thread::get_id());
    }
}
