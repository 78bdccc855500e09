#include "platform/linux/work/ThreadWorker.h"

#include <QMetaObject>
#include <QPointer>

namespace pendril {

namespace {

class InlineWorker : public Worker {
public:
    void post(std::function<void()> job, QObject* context, std::function<void()> done) override
    {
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
    : m_queue(std::move(name), SerialQueue::StopPolicy::finishQueue)
{
}

ThreadWorker::~ThreadWorker()
{
    m_queue.stop();
}

void ThreadWorker::post(std::function<void()> job, QObject* context, std::function<void()> done)
{
    // Made here, on the main thread, and read only there.
    QPointer<QObject> alive(context);
    QObject* receiver = &m_receiver;
    m_queue.post([job = std::move(job), alive, done = std::move(done),
                  receiver](const std::atomic<bool>& /*cancelled*/) mutable {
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
    });
}

void ThreadWorker::waitForIdle()
{
    m_queue.waitForIdle();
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
