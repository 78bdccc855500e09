// The program's entry: one instance per user, the application state, the tray item.

#include "app/AppEnvironment.h"
#include "core/base/Log.h"
#include "core/storage/AppPaths.h"
#include "platform/MemoryTrim.h"
#include "platform/linux/DesktopSystemServices.h"
#include "platform/linux/self/EnvironmentDrop.h"
#include "platform/linux/self/QuitOnSignals.h"
#include "shell/AppDelegate.h"
#include "shell/DisplayPlatform.h"
#include "shell/instance/LaunchNotices.h"
#include "shell/instance/LockOwner.h"
#include "shell/instance/SingleInstance.h"
#include "shell/tray/TrayButton.h"
#include "ui/look/AccessibleApplication.h"
#include "ui/look/Theme.h"
#include "ui/settings/MessageBoxPrompter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <memory>
#include <vector>

using namespace pendril;

namespace {

// The look kit's colours for a light or a dark scheme, not Qt's derived ones.
QPalette lookPalette(SystemServices::ColorScheme scheme)
{
    return Theme::palette(scheme == SystemServices::ColorScheme::dark ? ColorScheme::dark
                                                                      : ColorScheme::light);
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything else: a launch made while another Pendril quit is told by this moment.
    const qint64 launchedAt = LockOwner::bootClockMs();
    keepLargeBlocksApart();
    std::vector<char*> arguments(argv, argv + argc);
    QByteArray platformOption("-platform");
    QByteArray platform;
    const DisplayPlatform::Session session = DisplayPlatform::Session::current(argc, argv);
    if (const auto choice = DisplayPlatform::choice(session)) {
        platform = *choice;
        arguments.push_back(platformOption.data());
        arguments.push_back(platform.data());
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    // Through the X server's shared memory each repaint first waits for the server to have read
    // the last one: a round trip, and two more wake-ups, for every frame of the few small parts
    // the open popover animates. Sent over the connection instead, they cost a copy of a few
    // kilobytes. Only this process: the programs it starts inherit the setting as it was.
    const bool chosenByUser = qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (!chosenByUser) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }
    QApplication application(count, arguments.data());
    if (!chosenByUser) {
        // Qt's threads are running by now (the X connection's reader, perhaps the bus's), and
        // the C library's unsetenv is not safe against their reads.
        dropEnvironmentVariable("QT_XCB_NO_MITSHM");
    }
    QApplication::setApplicationName(QStringLiteral("Pendril"));
    QApplication::setDesktopFileName(QStringLiteral("pendril"));
    // The program lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Open menus and pickers belong to the application's tree, where a screen reader looks.
    AccessibleApplication::install();

    // Logging out or Ctrl+C quits as the Quit command does. In place before the launch can be
    // reached, so a signal from then on is never the default kill: one that comes before the
    // event loop runs waits for it, and one during a launch prompt ends the prompt.
    const QuitOnSignals quitOnSignals;
    SingleInstance instance(SingleInstance::runtimeFolder(), AppPaths::dataDirectory(),
                            &AppEnvironment::moveLegacyDataBeforeFirstRun);
    instance.setLaunchedAt(launchedAt);
    // What stands in the way of a start is said in words, in a prompt in the program's look.
    MessageBoxPrompter prompter;
    LaunchNotices notices(prompter);
    std::shared_ptr<SystemServices> look;
    const auto ask = [&notices, &look](const Prompt& prompt) {
        if (!look) {
            look = makeDesktopSystemServices(&lookPalette);
            look->setColorScheme(SystemServices::ColorScheme::system);
        }
        return notices.ask(prompt);
    };
    // Another launch while a prompt is up brings it forward; later, it opens the popover.
    QObject::connect(&instance, &SingleInstance::reopenRequested, &notices, &LaunchNotices::raise);

    switch (instance.claim()) {
    case SingleInstance::Outcome::told:
        return 0;
    case SingleInstance::Outcome::unreachable: {
        const SingleInstance::Holder& holder = instance.holder();
        Log::line(holder.elsewhere && holder.owner
                      ? QStringLiteral("Pendril is running on ") + holder.owner->hostName +
                            QStringLiteral(" with the same data folder")
                  : holder.stopped ? QStringLiteral("another Pendril is running but is stopped")
                                   : QStringLiteral("another Pendril is running but does not "
                                                    "answer"));
        ask(LaunchNotices::holderNotAnswering(holder, AppPaths::dataDirectory()));
        return 1;
    }
    case SingleInstance::Outcome::noLock:
        // Without the lock nothing keeps a second copy from writing the same files.
        Log::line(QStringLiteral("couldn't make sure that no other Pendril is running, so this one "
                                 "won't start: ") +
                  instance.failure());
        ask(LaunchNotices::noLock(instance.failure()));
        return 1;
    case SingleInstance::Outcome::primary:
        break;
    }
    if (const std::optional<LockOwner>& foreign = instance.foreignOwner()) {
        if (ask(LaunchNotices::foreignLock(*foreign, AppPaths::dataDirectory())) !=
            LaunchNotices::startChoice) {
            return 0;
        }
        instance.takeOverForeignLock();
    }
    const std::optional<QString> dataLockProblem = instance.dataLockProblem();
    if (dataLockProblem) {
        Log::line(QStringLiteral("couldn't lock the data folder, so this run won't write it: ") +
                  *dataLockProblem);
        if (ask(LaunchNotices::withoutDataLock(*dataLockProblem)) != LaunchNotices::startChoice) {
            return 0;
        }
    }
    QObject::disconnect(&instance, &SingleInstance::reopenRequested, &notices,
                        &LaunchNotices::raise);
    // The program's own services follow the desktop's scheme from here on.
    look.reset();
    // From the start of the quit on, a launch waits for this process to be gone rather than
    // asking it for a popover it will never show. Connected first, so it runs first.
    QObject::connect(&application, &QApplication::aboutToQuit, &instance,
                     &SingleInstance::stopListening);

    // A forced light or dark appearance takes the look kit's colours, not Qt's derived ones.
    AppEnvironment environment = AppEnvironment::system(&lookPalette);
    environment.dataLockProblem = dataLockProblem;
    AppDelegate delegate(std::move(environment));
    // Our own item where a tray takes items over D-Bus (it can show the clock as a label and have
    // the panel recolour the dial), Qt's icon in an XEmbed tray otherwise, following the trays
    // as they come and go.
    std::unique_ptr<TrayButton> tray = TrayButton::system(delegate.model().scheduler());
    const TrayButton& trayButton = *tray;
    delegate.applicationDidFinishLaunching(
        std::move(tray), DisplayPlatform::placesWindows(QGuiApplication::platformName()),
        DisplayPlatform::stacksAsAsked(session));
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    // Launched while another Pendril was quitting: the launch asked for Pendril, as a reopen does.
    // An XEmbed tray places the new icon a moment after it is made: the popover waits for that,
    // a little, to open under it.
    if (instance.tookOver()) {
        auto* placed = new QTimer(&delegate);
        placed->setInterval(20);
        QObject::connect(placed, &QTimer::timeout, &delegate,
                         [placed, &delegate, &trayButton, patience = QDeadlineTimer(1000)] {
                             if (trayButton.tray() == TrayButton::Tray::xembed &&
                                 !trayButton.anchor() && !patience.hasExpired()) {
                                 return;
                             }
                             placed->stop();
                             placed->deleteLater();
                             delegate.applicationShouldHandleReopen();
                         });
        placed->start();
    }
    QObject::connect(&application, &QApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.windows().saveFrame(); });
    return QApplication::exec();
}
