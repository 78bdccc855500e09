#include "platform/linux/self/QuitOnSignals.h"

#include "core/base/ApplicationQuit.h"
#include "core/base/Log.h"

#include <QCoreApplication>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pendril {

namespace {

// A signal handler reaches no object, so the write end of the pipe is the one process-wide
// value; -1 while no instance is installed.
volatile sig_atomic_t signalPipe = -1;

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
    errno = saved;
}

} // namespace

QuitOnSignals::QuitOnSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent)
    , m_quit(quit ? std::move(quit) : [] { quitApplication(); })
{
    if (signalPipe != -1) {
        Log::line(QStringLiteral("signal handling is already installed"));
        return;
    }
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::line(QStringLiteral("couldn't handle quit signals: no pipe"));
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    signalPipe = m_pipe[1];
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::readSignals);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, &m_previousTerm);
    sigaction(SIGINT, &action, &m_previousInt);
    // The end of the session or of the terminal the program was started from. A program started
    // to outlive its terminal (nohup) was told to ignore it, and goes on ignoring it.
    sigaction(SIGHUP, nullptr, &m_previousHup);
    if (m_previousHup.sa_handler != SIG_IGN) {
        sigaction(SIGHUP, &action, nullptr);
    }
}

QuitOnSignals::~QuitOnSignals()
{
    if (m_notifier == nullptr) {
        return;
    }
    sigaction(SIGTERM, &m_previousTerm, nullptr);
    sigaction(SIGINT, &m_previousInt, nullptr);
    sigaction(SIGHUP, &m_previousHup, nullptr);
    signalPipe = -1;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void QuitOnSignals::readSignals()
{
    char buffer[64];
    while (::read(m_pipe[0], buffer, sizeof buffer) > 0) {
    }
    m_quit();
}

} // namespace pendril
