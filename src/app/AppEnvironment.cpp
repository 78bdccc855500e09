/*
 * Builds the running program's AppEnvironment from this desktop's pieces: the standard defaults
 * file, the older product's leftovers, the data folder, a worker, and factories for services the
 * model makes later. The factories capture copies of the clock, the calendar, the shared defaults
 * and one shared event source, so they still work after the environment is moved into the model.
 * The helpers fill in the browser watcher, Do Not Disturb and legacy setups.
 * moveLegacyDataBeforeFirstRun stands apart: it runs before a model exists and opens its own
 * defaults file.
 */
#include "AppEnvironment.h"

#include "app/FocusServices.h"
#include "app/ReleaseNotes.h"
#include "core/storage/AppPaths.h"
#include "platform/FrontAppSource.h"
#include "platform/Resources.h"
#include "platform/linux/DesktopSystemServices.h"
#include "platform/linux/apps/GioAppCatalog.h"
#include "platform/linux/atspi/AtspiBrowserQuery.h"
#include "platform/linux/files/DefaultsFile.h"
#include "platform/linux/files/ShortcutsFolder.h"
#include "platform/linux/session/DesktopSystemEvents.h"
#include "platform/linux/session/NotificationServerName.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace pendril {

AppEnvironment AppEnvironment::system(PaletteMaker makePalette)
{
    AppEnvironment environment;
    environment.defaults = std::make_shared<DefaultsFile>(DefaultsFile::standardPath());
    environment.legacy = systemLegacy();
    environment.dataDirectory = AppPaths::dataDirectory();
    environment.bundle = Bundle::main();
    environment.worker = makeSystemWorker();
    // The clock is copied into the factory, so the notification centre is made only when the model
    // calls it, with the clock set here.
    environment.makeNotificationCenter = [clock = environment.clock] {
        return makeSystemNotificationCenter(clock);
    };
    // An empty palette maker is passed on as it is.
    environment.systemServices = makeDesktopSystemServices(std::move(makePalette));
    // One source of sleep, lock and screen events for the model's wake handling and the guard.
    const auto events = std::make_shared<DesktopSystemEvents>();
    // The same object later goes to the focus services through the capture below, so the model and
    // the guard hear the same events.
    environment.systemEvents = events;
    // Everything the focus aids need is captured by value or by shared pointer; only the settings
    // come from the caller.
    environment.makeFocusAids = [clock = environment.clock, calendar = environment.calendar,
                                 defaults = environment.defaults,
                                 events](AppSettings& settings) -> std::unique_ptr<FocusAids> {
        FocusServices::Sources sources;
        sources.clock = clock;
        sources.scheduler = makeSystemScheduler();
        // One catalog serves the front-app source and both Spotify callbacks; each callback holds
        // its own shared pointer to it.
        const auto catalog = std::make_shared<GioAppCatalog>();
        sources.catalog = catalog;
        sources.frontApps = makeSystemFrontAppSource(*catalog);
        sources.systemEvents = events;
        sources.makeAudioOutput = &makeSystemAudioOutput;
        sources.appleMusic = makeSystemAppleMusicPlayer();
        sources.spotify = makeSystemSpotifyPlayer(DesktopApps{
            [catalog](const QString& id) { return catalog->isInstalled(id); },
            [catalog](const QString& id) { catalog->launch(id); },
        });
        // The calendar store reads the same defaults object the model's settings use.
        sources.calendarStore = makeSystemCalendarStore(*defaults, calendar);
        sources.shortcuts = systemShortcuts();
        sources.browser = std::make_unique<BrowserWatcher>(systemBrowsers());
        return std::make_unique<FocusServices>(settings, std::move(sources));
    };
    // Asks anew on each call.
    environment.hasReleaseNotes = [] { return !ReleaseNotes::all().isEmpty(); };
    return environment;
}

BrowserWatcher::Setup AppEnvironment::systemBrowsers()
{
    BrowserWatcher::Setup setup;
    setup.query = std::make_shared<AtspiBrowserQuery>();
    setup.supported = AtspiBrowserQuery::supportedBrowsers();
    return setup;
}

FocusModeController::Setup AppEnvironment::systemShortcuts()
{
    FocusModeController::Setup setup;
    setup.tool = Resources::helperProgram(QStringLiteral("pendril-shortcuts"));
    setup.bundledShortcuts = Resources::find(QStringLiteral("shortcuts"));
    setup.userShortcuts = ShortcutsFolder::path();
    setup.notificationServer = [] {
        return NotificationServerName::ask(QDBusConnection::sessionBus());
    };
    return setup;
}

AppEnvironment::Legacy AppEnvironment::systemLegacy()
{
    // The suite is opened only when the migration calls the factory, not here.
    return Legacy{
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
            QStringLiteral("/Vask"),
        []() -> std::unique_ptr<Defaults> { return DefaultsFile::openSuite(u"com.corvan.vask"); },
    };
}

void AppEnvironment::moveLegacyDataBeforeFirstRun()
{
    const Legacy legacy = systemLegacy();
    // Almost every first run has nothing to move: the settings are read only when there is.
    if (!QFileInfo::exists(legacy.dataDirectory)) {
        return;
    }
    // Whether the move is still due is decided inside moveDataUnlessDone from these defaults.
    const DefaultsFile defaults(DefaultsFile::standardPath());
    LegacyMigration::moveDataUnlessDone(legacy, AppPaths::dataDirectory(), defaults);
}

} // namespace pendril
