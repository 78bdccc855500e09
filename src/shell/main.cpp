// The program's entry: one instance per user, the application state, the tray item.

#include "app/AppEnvironment.h"
#include "core/base/Log.h"
#include "core/storage/AppPaths.h"
#include "platform/MemoryTrim.h"
#include "platform/linux/QuitOnSignals.h"
#include "shell/AppDelegate.h"
#include "shell/SingleInstance.h"
#include "shell/StatusNotifierButton.h"
#include "shell/StatusNotifierRegistration.h"
#include "shell/SystemTrayButton.h"
#include "ui/look/Theme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSystemTrayIcon>

using namespace pendril;

int main(int argc, char** argv)
{
    keepLargeBlocksApart();
    QApplication application(argc, argv);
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
    // Our own item where the tray takes items over D-Bus (it can show the clock as a label and
    // have the panel recolour the dial); Qt's icon in an XEmbed tray otherwise.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const bool overDBus = StatusNotifierRegistration::trayOnBus(bus);
    std::unique_ptr<StatusButton> button;
    if (overDBus) {
        button = std::make_unique<StatusNotifierButton>(bus);
    } else {
        button = std::make_unique<SystemTrayButton>();
    }
    const bool trayAvailable = overDBus || QSystemTrayIcon::isSystemTrayAvailable();
    if (!trayAvailable) {
        Log::line(QStringLiteral("no system tray: showing Pendril as a window"));
    }
    delegate.applicationDidFinishLaunching(trayAvailable, std::move(button));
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
