// pendril-shortcuts: Pendril's Do Not Disturb shortcuts on Linux, with the command line the
// program expects of a shortcuts tool:
//   pendril-shortcuts list       the shortcut names, one a line
//   pendril-shortcuts run NAME   runs the shortcut named exactly NAME, passing its output and
//                                exit status through; nothing it starts outlives the run
// A shortcut is an executable file in Pendril/Shortcuts in the per-user config folder.

#include "Descendants.h"
#include "platform/linux/files/ShortcutsFolder.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace pendril;

namespace {

constexpr int usageStatus = 64;
// How long what a shortcut left running has to leave after the shortcut ended, before it is
// killed.
constexpr std::chrono::milliseconds leaveGrace{100};

void complain(const QString& text)
{
    const QByteArray bytes = "pendril-shortcuts: " + text.toUtf8() + "\n";
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

int usage()
{
    complain(QStringLiteral("usage: pendril-shortcuts list | pendril-shortcuts run NAME"));
    return usageStatus;
}

int list()
{
    const QStringList names = ShortcutsFolder::names(ShortcutsFolder::path());
    QByteArray out;
    for (const QString& name : names) {
        out += name.toUtf8() + '\n';
    }
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int run(const QString& name)
{
    const QString folder = ShortcutsFolder::path();
    if (const auto refusal = ShortcutsFolder::refusal(name, ShortcutsFolder::names(folder))) {
        complain(*refusal);
        return 1;
    }
    // The shortcut is this process's child, writing straight to its output, and everything it
    // starts comes back here when its parent goes: whatever is left when the shortcut ends, or
    // when the caller stops the run, is ended, however it detached itself.
    Descendants::adoptOrphans();
    // Taken in turn below, never by a handler: the shortcut's end, and the caller's stop.
    sigset_t watched;
    sigemptyset(&watched);
    for (const int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) {
        sigaddset(&watched, signal);
    }
    sigprocmask(SIG_BLOCK, &watched, nullptr);

    const QByteArray path = QFile::encodeName(folder + u'/' + name);
    char* const argv[] = {const_cast<char*>(path.constData()), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t shortcut = 0;
    const int spawnError =
        ::posix_spawn(&shortcut, path.constData(), nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawnError != 0) {
        complain(QStringLiteral("couldn't run the shortcut: ") +
                 QString::fromLocal8Bit(std::strerror(spawnError)));
        return 1;
    }

    int status = 1;
    int stoppedBy = 0;
    for (bool running = true; running;) {
        const int signal = sigwaitinfo(&watched, nullptr);
        if (signal < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (signal != SIGCHLD) {
            stoppedBy = signal;
            break;
        }
        // Orphans that ended come here too.
        int ended = 0;
        for (pid_t pid; (pid = ::waitpid(-1, &ended, WNOHANG)) > 0;) {
            if (pid == shortcut) {
                status = WIFSIGNALED(ended) ? 128 + WTERMSIG(ended) : WEXITSTATUS(ended);
                running = false;
            }
        }
    }
    // Stopped by the caller, there is no time to ask politely.
    Descendants::endAll(stoppedBy != 0 ? std::chrono::milliseconds(0) : leaveGrace);
    return stoppedBy != 0 ? 128 + stoppedBy : status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "list") == 0) {
        return list();
    }
    if (argc == 3 && std::strcmp(argv[1], "run") == 0) {
        return run(QString::fromLocal8Bit(argv[2]));
    }
    return usage();
}
