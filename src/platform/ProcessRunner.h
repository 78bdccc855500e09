#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

namespace pendril {

// How one run of a child process ended, with what it wrote.
struct ProcessResult {
    enum class Outcome {
        exited,       // ran to its end; exitStatus holds its status
        launchFailed, // never started; launchError says why
        timedOut,     // still running at the deadline (or cancelled), and stopped
    };

    Outcome outcome = Outcome::exited;
    // The exit status; 128 + the signal number when a signal ended the child.
    int exitStatus = 0;
    QString launchError;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs one executable as a child process, blocking the calling thread (never the main thread):
// arguments as a list (no shell), standard input empty, both output pipes drained while the
// child runs, and a deadline checked every poll interval. A child still running at the deadline
// is sent SIGTERM with everything it started, and SIGKILL after a short grace; the run returns
// only once the child is reaped, so nothing it started is left behind.
class ProcessRunner {
public:
    struct Timing {
        double pollInterval = 0.05;
        // Between SIGTERM and SIGKILL.
        double terminateGrace = 0.25;
    };

    // Output beyond this many bytes per stream is read and dropped, so a runaway child cannot
    // exhaust memory.
    static constexpr qsizetype maxOutputBytes = 8 * 1024 * 1024;

    explicit ProcessRunner(QString executable);
    ProcessRunner(QString executable, Timing timing);

    const QString& executable() const { return m_executable; }

    // Runs the executable with the arguments for at most `timeout` seconds. Setting `cancel`
    // from another thread ends the run as at the deadline.
    ProcessResult run(const QStringList& arguments, double timeout,
                      const std::atomic<bool>* cancel = nullptr) const;

private:
    QString m_executable;
    Timing m_timing;
};

} // namespace pendril
