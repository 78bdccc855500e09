#pragma once

#include "platform/BrowserQuery.h"

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pendril::test {

// A browser query that answers what the test set last, from whichever thread asks. It records
// each query as "appID pid" and counts the answers given; while held, a query waits (until
// released or cancelled) before it answers.
class FakeBrowserQuery : public BrowserQuery {
public:
    explicit FakeBrowserQuery(Answer answer = Error::other)
        : m_answer(std::move(answer))
    {
    }

    void answer(Answer answer)
    {
        const std::lock_guard lock(m_mutex);
        m_answer = std::move(answer);
    }
    void hold(bool held)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held = held;
        }
        m_wake.notify_all();
    }
    QStringList asked() const
    {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }
    int answered() const
    {
        const std::lock_guard lock(m_mutex);
        return m_answered;
    }

    Answer ask(const Browser& browser, double, const std::atomic<bool>& cancel) override
    {
        std::unique_lock lock(m_mutex);
        m_asked << browser.appID + u' ' + QString::number(browser.processID);
        while (m_held && !cancel) {
            m_wake.wait_for(lock, std::chrono::milliseconds(10));
        }
        ++m_answered;
        return cancel ? Answer(Error::other) : m_answer;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    Answer m_answer;
    bool m_held = false;
    QStringList m_asked;
    int m_answered = 0;
};

} // namespace pendril::test
