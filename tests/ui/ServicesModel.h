#pragma once

// An application model with the real focus and music services on fake desktop sources, for the
// views that read the services: the clock and the scheduler move by hand, the outside players
// record their calls.

#include "app/AppModelHarness.h"
#include "app/FocusServices.h"
#include "support/FakeAppCatalog.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeExternalPlayer.h"
#include "support/FakeFrontAppSource.h"
#include "support/FakeRunningApp.h"
#include "support/FakeScheduler.h"
#include "support/FakeSystemEvents.h"

#include <functional>
#include <memory>

namespace pendril::test {

struct ServicesModel {
    // Before the model, which it outlives.
    FakeScheduler scheduler{modelT0};
    ModelHarness h;
    std::shared_ptr<FakeFrontAppSource> frontApps = std::make_shared<FakeFrontAppSource>();
    std::shared_ptr<FakeSystemEvents> events = std::make_shared<FakeSystemEvents>();
    FakeExternalPlayer* appleMusic = nullptr;
    FakeExternalPlayer* spotify = nullptr;
    // The sound output, made at the first ambient play; it fails to start with this text while
    // the text is set.
    FakeAudioOutput* audio = nullptr;
    QString audioFailure;
    FakeCalendarStore* calendarStore = nullptr;
    FocusServices* services = nullptr;
    AppModel* model = nullptr;

    struct Options {
        // Runs before the model starts (stored settings, sessions on disk...).
        std::function<void(ModelHarness&)> setUp = {};
        bool appleMusicInstalled = false;
        // The Do Not Disturb controller's tool and folders; by default a tool that isn't there.
        FocusModeController::Setup shortcuts = {};
        // What the calendar store answers when the watcher is made.
        CalendarStore::Authorization calendarAccess = CalendarStore::Authorization::fullAccess;
        // A store of the test's own in place of the fake one (`calendarStore` is then null).
        std::function<std::unique_ptr<CalendarStore>()> makeCalendarStore = {};
        // The focus guard's browser watcher; by default the system's.
        std::function<std::unique_ptr<BrowserWatcher>()> makeBrowserWatcher = {};
    };

    explicit ServicesModel(const std::function<void(ModelHarness&)>& setUp = {},
                           bool appleMusicInstalled = false)
        : ServicesModel(Options{setUp, appleMusicInstalled})
    {
    }

    explicit ServicesModel(Options options)
    {
        if (options.setUp) {
            options.setUp(h);
        }
        AppEnvironment env = h.environment();
        env.clock = scheduler.clock();
        env.systemEvents = events;
        env.makeFocusAids = [this, options](AppSettings& settings) {
            FocusServices::Sources sources;
            sources.clock = scheduler.clock();
            // Not owned: the fixture's scheduler outlives the model.
            sources.scheduler = std::shared_ptr<Scheduler>(&scheduler, [](Scheduler*) {});
            sources.catalog = std::make_shared<FakeAppCatalog>();
            sources.frontApps = frontApps;
            sources.systemEvents = events;
            sources.makeAudioOutput = [this] {
                auto output = std::make_unique<FakeAudioOutput>();
                output->failure = audioFailure;
                audio = output.get();
                return output;
            };
            auto apple = std::make_unique<FakeExternalPlayer>(options.appleMusicInstalled);
            appleMusic = apple.get();
            sources.appleMusic = std::move(apple);
            auto spot = std::make_unique<FakeExternalPlayer>();
            spotify = spot.get();
            sources.spotify = std::move(spot);
            if (options.makeCalendarStore) {
                sources.calendarStore = options.makeCalendarStore();
            } else {
                auto store = std::make_unique<FakeCalendarStore>();
                store->status = options.calendarAccess;
                calendarStore = store.get();
                sources.calendarStore = std::move(store);
            }
            sources.shortcuts = options.shortcuts;
            sources.browser =
                options.makeBrowserWatcher
                    ? options.makeBrowserWatcher()
                    : std::make_unique<BrowserWatcher>(AppEnvironment::systemBrowsers());
            auto made = std::make_unique<FocusServices>(settings, std::move(sources));
            services = made.get();
            return made;
        };
        h.model = std::make_unique<AppModel>(std::move(env));
        model = h.model.get();
    }

    QDateTime now() const { return scheduler.clock()(); }
};

} // namespace pendril::test
