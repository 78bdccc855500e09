#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace pendril {

// The files whose newest contents are not on disk yet, and the one place that writes them. A
// change marks its file with a write of its newest contents; flush() runs every marked write,
// and a write that fails leaves its file marked, to be tried again at the next flush: the next
// change, a retry that backs off while the problem lasts, and the quit. Nothing is dropped while
// the disk is full or refuses writes. A data file's write holds its own copy of what it writes
// (the settings' write still reads its store), so that the flush can later move off the main
// thread as a whole.
class PendingSaves : public QObject {
    Q_OBJECT

public:
    // Writes one file; throws FileError or JsonError when that fails.
    using Write = std::function<void()>;

    // The wait before the first retry, doubled after each failed one up to the longest.
    static constexpr double firstRetrySeconds = 2;
    static constexpr double longestRetrySeconds = 60;

    // `scheduler` must outlive this object.
    explicit PendingSaves(Scheduler& scheduler, QObject* parent = nullptr);
    ~PendingSaves() override;

    // Marks the file (a last path component) with the write of its newest contents, in place of
    // the write marked before. Writes nothing yet.
    void mark(const QString& fileName, Write write);
    // A file that must never be written in this run: its problem becomes the newest one and
    // stands; nothing is tried for it.
    void refuse(const QString& fileName, const QString& problem);

    // Writes every marked file now, the most recently marked last. The one entry point of
    // saving: each change, the retry, and the quit come here.
    void flush();
    // Flushes on a later turn of the event loop, once for every mark made until then.
    void flushSoon();

    bool isPending(const QString& fileName) const;
    // The newest problem still outstanding: a refused file's, or "Pendril couldn't save " + the
    // file + ": " + the error; none when every file was saved.
    const std::optional<QString>& problem() const { return m_problem; }

signals:
    void problemChanged();

private:
    struct Pending {
        QString fileName;
        Write write;
    };

    // Keeps one problem per file, oldest first; a repeated problem keeps its place.
    void note(const QString& fileName, const std::optional<QString>& problem);
    void announce();
    void scheduleRetry();

    Scheduler& m_scheduler;
    std::vector<Pending> m_pending;
    std::vector<std::pair<QString, QString>> m_problems;
    std::optional<QString> m_problem;
    Scheduler::Token m_retry = 0;
    Scheduler::Token m_soon = 0;
    double m_retryDelay = firstRetrySeconds;
};

} // namespace pendril
