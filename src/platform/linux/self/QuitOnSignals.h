#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <functional>

namespace pendril {

// Turns SIGTERM, SIGINT and SIGHUP into a normal quit on the main thread, so logging out, the end
// of a session or Ctrl+C runs the same quit path as the Quit command (Do Not Disturb off, files
// saved). The handler only writes a byte to a pipe; the quit itself runs from the event loop. One
// instance at a time; the handlers in place before it come back when it goes.
class QuitOnSignals : public QObject {
    Q_OBJECT

public:
    // quit: what a signal does; the application's quit by default.
    explicit QuitOnSignals(std::function<void()> quit = {}, QObject* parent = nullptr);
    ~QuitOnSignals() override;
    QuitOnSignals(const QuitOnSignals&) = delete;
    QuitOnSignals& operator=(const QuitOnSignals&) = delete;

    // False when the pipe could not be made or another instance is installed.
    bool isInstalled() const { return m_notifier != nullptr; }

private:
    void readSignals();

    std::function<void()> m_quit;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousInt {};
    struct sigaction m_previousHup {};
};

} // namespace pendril
