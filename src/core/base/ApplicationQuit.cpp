#include "core/base/ApplicationQuit.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace pendril {

namespace {

void exitWhenRunning()
{
    // exit() does nothing outside the event loop, as in events handled during start-up.
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(0, qApp, exitWhenRunning);
        return;
    }
    QCoreApplication::exit(0);
}

} // namespace

void quitApplication()
{
    if (qApp == nullptr) {
        return;
    }
    QTimer::singleShot(0, qApp, exitWhenRunning);
}

} // namespace pendril
