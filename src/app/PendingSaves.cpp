/*
 * Keeps the marked writes, one per file, and turns them into batches. flush() takes the whole
 * list, turns snapshots into writes and posts the batch to the worker. settle() then runs on the
 * main thread: it records each file's problem, puts back failed files that were not marked again,
 * and starts whatever comes next, which is a flush for changes made during the write, a retry that
 * backs off, or nothing. m_problems keeps one problem per file in order, and announce() publishes
 * the newest. finish() drives the same path synchronously by waiting on the worker.
 */
#include "PendingSaves.h"

#include "core/base/Log.h"
#include "core/json/JsonError.h"
#include "core/storage/FileSystem.h"

#include <algorithm>

namespace pendril {

PendingSaves::PendingSaves(Scheduler& scheduler, Worker& worker, QObject* parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_worker(worker)
{
}

PendingSaves::~PendingSaves()
{
    // Cancels a scheduled retry or deferred flush; a token of 0 means none is scheduled.
    for (const Scheduler::Token token : {m_retry, m_soon}) {
        if (token != 0) {
            m_scheduler.cancel(token);
        }
    }
}

void PendingSaves::mark(const QString& fileName, Write write)
{
    // Drops the file's earlier entry, so each file has one entry and moves to the end, to be
    // written last among those marked.
    std::erase_if(m_pending, [&](const Pending& pending) { return pending.fileName == fileName; });
    m_pending.push_back({fileName, std::move(write), {}});
    // A mark during a write sets the flag, so settle() flushes again at once instead of waiting
    // for a retry.
    if (m_inFlight) {
        m_markedDuringWrite = true;
    }
}

void PendingSaves::markLive(const QString& fileName, Snapshot snapshot)
{
    mark(fileName, {});
    // mark() has just appended the file's entry at the back; the snapshot is attached to that
    // entry.
    m_pending.back().snapshot = std::move(snapshot);
}

void PendingSaves::refuse(const QString& fileName, const QString& problem)
{
    std::erase_if(m_pending, [&](const Pending& pending) { return pending.fileName == fileName; });
    // Any waiting write for the file is dropped, and the file stays in unsaved() for the rest of
    // the run.
    if (!m_refused.contains(fileName)) {
        m_refused << fileName;
    }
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
    // One batch at a time, so a file's writes land in the order of its changes; what waits now
    // goes when the batch under way is settled.
    if (m_inFlight) {
        m_markedDuringWrite = true;
        return;
    }
    if (m_pending.empty()) {
        return;
    }
    auto batch = std::make_shared<Batch>();
    // Takes the whole list, leaving m_pending empty for marks made while this batch is written.
    for (Pending& pending : std::exchange(m_pending, {})) {
        if (pending.snapshot) {
            // The snapshot runs here, on the main thread, once for all changes since the last
            // flush; only the write it returns runs on the worker.
            pending.write = std::exchange(pending.snapshot, {})();
        }
        // A store with nothing left to write needs no write.
        if (pending.write) {
            batch->writes.push_back(std::move(pending));
        } else {
            // The file has nothing left to write, so any old problem of its own is cleared.
            note(pending.fileName, std::nullopt);
        }
    }
    // Nothing to write: problems may have cleared, so announce them and report settled at once.
    if (batch->writes.empty()) {
        announce();
        emit settled();
        return;
    }
    m_inFlight = batch;
    m_markedDuringWrite = false;
    // The shared batch carries the writes to the worker and the outcomes back; settle() reads the
    // outcomes on this object's thread.
    m_worker.post([batch] { batch->outcomes = run(batch->writes); }, this,
                  [this, batch] { settle(batch); });
}

std::vector<PendingSaves::Outcome> PendingSaves::run(const std::vector<Pending>& writes)
{
    std::vector<Outcome> outcomes;
    outcomes.reserve(writes.size());
    for (const Pending& pending : writes) {
        Outcome outcome;
        try {
            // Every write is tried even after an earlier one failed, so outcomes line up with
            // writes by index.
            pending.write();
        } catch (const FileError& failure) {
            // The journal keeps the system's symbol and number; the user reads words.
            outcome.error = failure.message();
            outcome.detail = failure.detail();
        } catch (const JsonError& failure) {
            outcome.error = failure.message();
            // A JSON error has no separate detail, so the journal gets the same message.
            outcome.detail = failure.message();
        }
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

void PendingSaves::settle(const std::shared_ptr<Batch>& batch)
{
    // settle() can be reached twice for one batch, from waitAndSettle() and from the worker's
    // completion; the second call does nothing.
    if (batch->settled) {
        return;
    }
    batch->settled = true;
    if (m_inFlight == batch) {
        m_inFlight.reset();
    }
    bool failed = false;
    for (std::size_t i = 0; i < batch->writes.size(); ++i) {
        Pending& pending = batch->writes[i];
        const Outcome& outcome = batch->outcomes[i];
        if (!outcome.error) {
            note(pending.fileName, std::nullopt);
            continue;
        }
        failed = true;
        const QString problem = QStringLiteral("Pendril couldn't save ") + pending.fileName +
                                QStringLiteral(": ") + *outcome.error;
        // Once per problem, not at every retry.
        const bool known = std::any_of(m_problems.cbegin(), m_problems.cend(), [&](const auto& e) {
            return e.first == pending.fileName && e.second == problem;
        });
        if (!known) {
            // The journal gets a line only the first time this exact problem appears for this
            // file; the problem is noted either way.
            Log::line(QStringLiteral("failed to save ") + pending.fileName + QStringLiteral(": ") +
                      outcome.detail);
        }
        note(pending.fileName, problem);
        // A newer change of the file, marked meanwhile, is what goes next.
        if (!isMarked(pending.fileName)) {
            // The failed entry goes back with the write it failed, so the retry writes the same
            // contents.
            m_pending.push_back(std::move(pending));
        }
    }
    announce();
    // With nothing waiting, the retry is cancelled and the backoff starts again at 2 s. Otherwise,
    // changes made during the write are flushed at once; failing that, a failure waits for the
    // retry.
    if (m_pending.empty()) {
        if (m_retry != 0) {
            m_scheduler.cancel(m_retry);
            m_retry = 0;
        }
        m_retryDelay = firstRetrySeconds;
    } else if (m_markedDuringWrite) {
        flush();
    } else if (failed) {
        scheduleRetry();
    }
    emit settled();
}

void PendingSaves::waitAndSettle()
{
    if (const std::shared_ptr<Batch> batch = m_inFlight) {
        // Blocks until the worker is idle, then settles the batch here; the worker's completion
        // then finds the batch already settled.
        m_worker.waitForIdle();
        settle(batch);
    }
}

void PendingSaves::writeNow()
{
    // The batch under way, and those that settling it starts with the changes made meanwhile.
    while (m_inFlight) {
        waitAndSettle();
    }
    // Anything still waiting, such as a failure put back by settle(), is flushed and waited for.
    if (!m_pending.empty()) {
        flush();
        while (m_inFlight) {
            waitAndSettle();
        }
    }
}

void PendingSaves::finish()
{
    if (m_soon != 0) {
        m_scheduler.cancel(m_soon);
        m_soon = 0;
    }
    writeNow();
    // One budget of 10 tries serves the whole life of the object, so a second finish() gets only
    // what remains; at 0.5 s each, the pauses add up to at most 5 s.
    while (!m_pending.empty() && m_quitRetriesLeft > 0) {
        --m_quitRetriesLeft;
        m_scheduler.pause(quitRetrySeconds);
        writeNow();
    }
}

void PendingSaves::flushSoon()
{
    if (m_soon == 0) {
        // A delay of 0 runs the flush on a later turn of the event loop; while one is scheduled,
        // further calls add nothing.
        m_soon = m_scheduler.schedule(0, this, [this] {
            m_soon = 0;
            flush();
        });
    }
}

bool PendingSaves::isMarked(const QString& fileName) const
{
    return std::any_of(m_pending.cbegin(), m_pending.cend(),
                       [&](const Pending& pending) { return pending.fileName == fileName; });
}

QStringList PendingSaves::unsaved() const
{
    QStringList names = m_refused;
    // Refused files come first, then waiting ones, then those being written, each name once.
    const auto add = [&names](const Pending& pending) {
        if (!names.contains(pending.fileName)) {
            names << pending.fileName;
        }
    };
    std::for_each(m_pending.cbegin(), m_pending.cend(), add);
    if (m_inFlight) {
        std::for_each(m_inFlight->writes.cbegin(), m_inFlight->writes.cend(), add);
    }
    return names;
}

bool PendingSaves::isPending(const QString& fileName) const
{
    if (isMarked(fileName)) {
        return true;
    }
    return m_inFlight && std::any_of(m_inFlight->writes.cbegin(), m_inFlight->writes.cend(),
                                     [&](const Pending& p) { return p.fileName == fileName; });
}

void PendingSaves::note(const QString& fileName, const std::optional<QString>& problem)
{
    const auto found = std::find_if(m_problems.begin(), m_problems.end(),
                                    [&](const auto& entry) { return entry.first == fileName; });
    // The same problem again keeps its place, so the problem announce() calls newest does not
    // change.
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
    // The newest problem is the last entry, and the signal fires only when it changes.
    const std::optional<QString> newest =
        m_problems.empty() ? std::nullopt : std::optional(m_problems.back().second);
    if (newest != m_problem) {
        m_problem = newest;
        emit problemChanged();
    }
}

void PendingSaves::scheduleRetry()
{
    // At most one retry waits, so failures in the meantime neither stack timers nor advance the
    // backoff.
    if (m_retry != 0) {
        return;
    }
    // Schedules with the current delay, then doubles it for next time: 2, 4, 8, 16, 32, then 60 s
    // from then on.
    m_retry = m_scheduler.schedule(m_retryDelay, this, [this] {
        m_retry = 0;
        flush();
    });
    m_retryDelay = std::min(m_retryDelay * 2, longestRetrySeconds);
}

} // namespace pendril
