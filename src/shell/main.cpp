// The program's entry: one instance per user, the application state, the tray item.

#include "app/AppEnvironment.h"
#include "core/base/Log.h"
#include "core/storage/AppPaths.h"
#include "platform/MemoryTrim.h"
#include "platform/linux/QuitOnSignals.h"
#include "shell/AppDelegate.h"
#include "shell/DisplayPlatform.h"
#include "shell/SingleInstance.h"
#include "shell/TrayButton.h"
#include "ui/look/Theme.h"

#include <QApplication>

#include <vector>

using namespace pendril;

int main(int argc, char** argv)
{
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
        qunsetenv("QT_XCB_NO_MITSHM");
    }
    QApplication::setApplicationName(QStringLiteral("Pendril"));
    QApplication::setDesktopFileName(QStringLiteral("pendril"));
    // The program lives in the tray: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance(SingleInstance::runtimeFolder(), AppPaths::dataDirectory(),
                            &AppEnvironment::moveLegacyDataBeforeFirstRun);
    switch (instance.claim()) {
    case SingleInstance::Outcome::told:
        return 0;
    case SingleInstance::Outcome::unreachable:
        Log::line(QStringLiteral("another Pendril is running but does not answer"));
        return 1;
    case SingleInstance::Outcome::noLock:
        // Without the lock nothing keeps a second copy from writing the same files.
        Log::line(QStringLiteral("couldn't make sure that no other Pendril is running, so this one "
                                 "won't start: ") +
                  instance.failure());
        return 1;
    case SingleInstance::Outcome::primary:
        break;
    }
    // From the start of the quit on, a launch waits for this process to be gone rather than
    // asking it for a popover it will never show. Connected first, so it runs first.
    QObject::connect(&application, &QApplication::aboutToQuit, &instance,
                     &SingleInstance::stopListening);

    // Logging out or Ctrl+C quits as the Quit command does.
    const QuitOnSignals quitOnSignals;
    // A forced light or dark appearance takes the look kit's colours, not Qt's derived ones.
    AppDelegate delegate(AppEnvironment::system([](SystemServices::ColorScheme scheme) {
        return Theme::palette(scheme == SystemServices::ColorScheme::dark ? ColorScheme::dark
                                                                          : ColorScheme::light);
    }));
    // Our own item where a tray takes items over D-Bus (it can show the clock as a label and have
    // the panel recolour the dial), Qt's icon in an XEmbed tray otherwise, following the trays
    // as they come and go.
    delegate.applicationDidFinishLaunching(
        TrayButton::system(delegate.model().scheduler()),
        DisplayPlatform::placesWindows(QGuiApplication::platformName()),
        DisplayPlatform::stacksAsAsked(session));
    QObject::connect(&instance, &SingleInstance::reopenRequested, &delegate,
                     &AppDelegate::applicationShouldHandleReopen);
    // Launched while another Pendril was quitting: the launch asked for Pendril, as a reopen does.
    if (instance.tookOver()) {
        delegate.applicationShouldHandleReopen();
    }
    QObject::connect(&application, &QApplication::aboutToQuit, &delegate,
                     [&delegate] { delegate.windows().saveFrame(); });
    return QApplication::exec();
}
