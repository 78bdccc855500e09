#include "PendingSaves.h"

#include "core/base/Log.h"
#include "core/json/JsonError.h"
#include "core/storage/FileSystem.h"

#include <algorithm>

namespace pendril {

PendingSaves::PendingSaves(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
{
}

PendingSaves::~PendingSaves()
{
    for (const Scheduler::Token token : {m_retry, m_soon}) {
        if (token != 0) {
            m_scheduler.cancel(token);
        }
    }
}

void PendingSaves::mark(const QString& fileName, Write write)
{
    std::erase_if(m_pending, [&](const Pending& pending) { return pending.fileName == fileName; });
    m_pending.push_back({fileName, std::move(write)});
}

void PendingSaves::refuse(const QString& fileName, const QString& problem)
{
    std::erase_if(m_pending, [&](const Pending& pending) { return pending.fileName == fileName; });
    // Said again at each refused change, so it shows as the newest problem.
    std::erase_if(m_problems, [&](const auto& entry) { return entry.first == fileName; });
    note(fileName, problem);
    announce();
}

void PendingSaves::flush()
{
    if (m_soon != 0) {
        m_scheduler.cancel(m_soon);
        m_soon = 0;
    }
    std::vector<Pending> batch = std::exchange(m_pending, {});
    for (Pending& pending : batch) {
        std::optional<QString> error;
        // The journal keeps the system's symbol and number; the user reads words.
        QString detail;
        try {
            pending.write();
        } catch (const FileError& failure) {
            error = failure.message();
            detail = failure.detail();
        } catch (const JsonError& failure) {
            error = failure.message();
            detail = *error;
        }
        if (!error) {
            note(pending.fileName, std::nullopt);
            continue;
        }
        const QString problem = QStringLiteral("Pendril couldn't save ") + pending.fileName +
                                QStringLiteral(": ") + *error;
        // Once per problem, not at every retry.
        const bool known = std::any_of(m_problems.cbegin(), m_problems.cend(), [&](const auto& e) {
            return e.first == pending.fileName && e.second == problem;
        });
        if (!known) {
            Log::line(QStringLiteral("failed to save ") + pending.fileName + QStringLiteral(": ") +
                      detail);
        }
        note(pending.fileName, problem);
        m_pending.push_back(std::move(pending));
    }
    announce();
    if (m_pending.empty()) {
        if (m_retry != 0) {
            m_scheduler.cancel(m_retry);
            m_retry = 0;
        }
        m_retryDelay = firstRetrySeconds;
    } else {
        scheduleRetry();
    }
}

void PendingSaves::flushSoon()
{
    if (m_soon == 0) {
        m_soon = m_scheduler.schedule(0, this, [this] {
            m_soon = 0;
            flush();
        });
    }
}

bool PendingSaves::isPending(const QString& fileName) const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(),
                       [&](const Pending& pending) { return pending.fileName == fileName; });
}

void PendingSaves::note(const QString& fileName, const std::optional<QString>& problem)
{
    const auto found = std::find_if(m_problems.begin(), m_problems.end(),
                                    [&](const auto& entry) { return entry.first == fileName; });
    if (found != m_problems.end() && problem == found->second) {
        return;
    }
    if (found != m_problems.end()) {
        m_problems.erase(found);
    }
    if (problem) {
        m_problems.emplace_back(fileName, *problem);
    }
}

void PendingSaves::announce()
{
    const std::optional<QString> newest =
        m_problems.empty() ? std::nullopt : std::optional(m_problems.back().second);
    if (newest != m_problem) {
        m_problem = newest;
        emit problemChanged();
    }
}

void PendingSaves::scheduleRetry()
{
    if (m_retry != 0) {
        return;
    }
    m_retry = m_scheduler.schedule(m_retryDelay, this, [this] {
        m_retry = 0;
        flush();
    });
    m_retryDelay = std::min(m_retryDelay * 2, longestRetrySeconds);
}

} // namespace pendril
