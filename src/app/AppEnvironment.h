#pragma once

#include "app/FocusAids.h"
#include "app/Updater.h"
#include "core/storage/Defaults.h"
#include "core/storage/FileSystem.h"
#include "core/storage/LegacyMigration.h"
#include "core/time/Calendar.h"
#include "core/time/Clock.h"
#include "focus/BrowserWatcher.h"
#include "focus/FocusModeController.h"
#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SystemEvents.h"
#include "platform/SystemServices.h"
#include "platform/Worker.h"

#include <QPalette>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

class AppSettings;

// Everything the application model stands on, handed over once so that the model keeps its
// start-up order to itself: the program passes the desktop's real pieces, tests pass fakes and
// temporary folders.
struct AppEnvironment {
    // What the older product left behind, brought over once at the first start.
    using Legacy = LegacyMigration::Source;

    Clock clock = systemClock();
    Calendar calendar = Calendar::system();
    // The user's defaults: the settings, the current task and the model's own markers.
    std::shared_ptr<Defaults> defaults;
    // Set only when `defaults` is the user's standard store, so a test's store never migrates.
    std::optional<Legacy> legacy;
    // The data folder holding "tasks.json", "sessions.json" and "Backups".
    QString dataDirectory;
    // Must outlive the model.
    const FileSystem* files = &FileSystem::local();
    // Why this run must leave the data folder as it is: its lock couldn't be had, so another
    // Pendril may be writing there. None when the data folder is this run's to write.
    std::optional<QString> dataLockProblem;
    Bundle bundle;
    Updater::BackendFactory makeUpdaterBackend;
    // Returns null when the desktop has no notification centre.
    std::function<std::unique_ptr<NotificationCenter>()> makeNotificationCenter;
    std::shared_ptr<SystemServices> systemServices;
    // Reports the machine's wake; none where nothing reports it.
    std::shared_ptr<SystemEvents> systemEvents;
    // Runs the model's delayed work (the retries of failed saves); the event loop's timers when
    // none is given.
    std::shared_ptr<Scheduler> scheduler;
    // Reads and writes the data files and the backups off the main thread. Without one that work
    // runs at once, on the main thread, and the data is in when the model is made.
    std::shared_ptr<Worker> worker;
    // Makes the focus guard, Do Not Disturb, calendar and music services on the settings; the
    // model calls it once, right after making the timer. Without it the timer runs without
    // them.
    std::function<std::unique_ptr<FocusAids>(AppSettings&)> makeFocusAids;
    // Whether the program carries release notes to show.
    std::function<bool()> hasReleaseNotes;

    // The application palette for a light or a dark scheme.
    using PaletteMaker = std::function<QPalette(SystemServices::ColorScheme scheme)>;

    // The running program's environment on this desktop; needs the application object. Without
    // a palette maker a forced light or dark appearance gets Qt's derived palette.
    static AppEnvironment system(PaletteMaker makePalette = {});
    // The browser watcher's on this desktop: the accessibility bus, and the browsers that answer
    // over it.
    static BrowserWatcher::Setup systemBrowsers();
    // Do Not Disturb's on this desktop: pendril-shortcuts beside the running program, the
    // installed scripts, the user's Shortcuts folder.
    static FocusModeController::Setup systemShortcuts();
    // What the older product left on this desktop.
    static Legacy systemLegacy();
    // Moves the older product's data into place when its migration is still due, before a first
    // run makes the data folder for its instance lock (the move goes only into a free place).
    static void moveLegacyDataBeforeFirstRun();
};

} // namespace pendril
