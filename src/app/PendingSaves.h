#pragma once

#include "platform/Scheduler.h"
#include "platform/Worker.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace pendril {

// The files whose newest contents are not on disk yet, and the one place that writes them. A
// change marks its file with a write of its newest contents; flush() hands every marked write to
// the worker, off the main thread, and a write that fails leaves its file marked, to be tried
// again at the next flush: the next change, a retry that backs off while the problem lasts, and
// the quit. Nothing is dropped while the disk is full or refuses writes.
//
// Each write holds its own snapshot of what it writes, so the worker reads nothing that the main
// thread changes. One batch is written at a time: what is marked while a batch is written waits
// for it and goes in the next, where only the newest snapshot of each file is written. The
// outcome (the problem, the retry) is settled on the main thread.
class PendingSaves : public QObject {
    Q_OBJECT

public:
    // Writes one file; throws FileError or JsonError when that fails. Runs on the worker's
    // thread: it must read only what it holds.
    using Write = std::function<void()>;
    // Makes the write of a store's contents as they are now, on the main thread; an empty write
    // when nothing waits.
    using Snapshot = std::function<Write()>;

    // The wait before the first retry, doubled after each failed one up to the longest.
    static constexpr double firstRetrySeconds = 2;
    static constexpr double longestRetrySeconds = 60;
    // At quit a file that still fails is tried again this many times, this far apart: a few
    // seconds in all, for a disk that someone is making room on.
    static constexpr int quitRetries = 10;
    static constexpr double quitRetrySeconds = 0.5;

    // `scheduler` and `worker` must outlive this object.
    PendingSaves(Scheduler& scheduler, Worker& worker, QObject* parent = nullptr);
    ~PendingSaves() override;

    // Marks the file (a last path component) with the write of its newest contents, in place of
    // the write marked before. Writes nothing yet.
    void mark(const QString& fileName, Write write);
    // The same for a store that changes often (the settings): its snapshot is taken at the
    // flush, once for all the changes made until then.
    void markLive(const QString& fileName, Snapshot snapshot);
    // A file that must never be written in this run: its problem becomes the newest one and
    // stands; nothing is tried for it.
    void refuse(const QString& fileName, const QString& problem);

    // Starts writing every marked file, the most recently marked last; returns before they are
    // written. The one entry point of saving: each change, the retry, and the quit come here.
    void flush();
    // Flushes on a later turn of the event loop, once for every mark made until then.
    void flushSoon();
    // Waits for the write under way, then writes what still waits and waits for that too; what
    // still fails is tried again, quitRetries times in all for the life of this object, pausing
    // on the scheduler between tries. The quit ends only after the last change is on disk or has
    // failed that often.
    void finish();

    // Whether the file waits to be written or is being written.
    bool isPending(const QString& fileName) const;
    // Whether any file waits to be written again: a problem of a failed write, not of a refused
    // file, that a later try may solve.
    bool isRetrying() const { return !m_pending.empty() || m_inFlight; }
    // The files whose newest contents are not on disk: waiting, being written, or refused.
    QStringList unsaved() const;
    // The newest problem still outstanding: a refused file's, or "Pendril couldn't save " + the
    // file + ": " + the error; none when every file was saved.
    const std::optional<QString>& problem() const { return m_problem; }

signals:
    void problemChanged();
    // A flush found nothing left to write, or the writes it started are settled.
    void settled();

private:
    struct Pending {
        QString fileName;
        Write write;
        // Made into `write` at the flush, when set.
        Snapshot snapshot;
    };
    // What one write gave: none, or the error as the user reads it and as the journal gets it.
    struct Outcome {
        std::optional<QString> error;
        QString detail;
    };
    // The writes handed to the worker, and what each gave, filled in there.
    struct Batch {
        std::vector<Pending> writes;
        std::vector<Outcome> outcomes;
        bool settled = false;
    };

    static std::vector<Outcome> run(const std::vector<Pending>& writes);
    // Takes a batch's outcomes in, on the main thread; once per batch.
    void settle(const std::shared_ptr<Batch>& batch);
    void waitAndSettle();
    // Writes what waits and settles it, the batch under way first.
    void writeNow();
    bool isMarked(const QString& fileName) const;
    // Keeps one problem per file, oldest first; a repeated problem keeps its place.
    void note(const QString& fileName, const std::optional<QString>& problem);
    void announce();
    void scheduleRetry();

    Scheduler& m_scheduler;
    Worker& m_worker;
    std::vector<Pending> m_pending;
    std::shared_ptr<Batch> m_inFlight;
    // A change came while a batch was written: it is written as soon as that batch is done.
    bool m_markedDuringWrite = false;
    std::vector<std::pair<QString, QString>> m_problems;
    std::optional<QString> m_problem;
    // Files a change of which was refused.
    QStringList m_refused;
    int m_quitRetriesLeft = quitRetries;
    Scheduler::Token m_retry = 0;
    Scheduler::Token m_soon = 0;
    double m_retryDelay = firstRetrySeconds;
};

} // namespace pendril
