// The real focus and music services behind the model, on fake desktop sources: they are made
// in the model's order, and the timer's events reach them.

#include "app/FocusServices.h"

#include "AppModelHarness.h"
#include "focus/CalendarWatcher.h"
#include "focus/FocusGuard.h"
#include "music/MusicController.h"
#include "support/EventLoop.h"
#include "support/FakeAppCatalog.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeCalendarStore.h"
#include "support/FakeExternalPlayer.h"
#include "support/FakeFrontAppSource.h"
#include "support/FakeRunningApp.h"
#include "support/FakeScheduler.h"
#include "support/FakeSystemEvents.h"
#include "support/ThreadNames.h"

#include <gtest/gtest.h>

using namespace pendril;
using test::ModelHarness;

namespace {

// Notes when the guard reads the front app, which it does once, when it is made.
class NotingFrontApps : public test::FakeFrontAppSource {
public:
    // Holds a reference to the fixture's log, so the log has to exist before this source is made
    // and outlive it.
    explicit NotingFrontApps(QStringList& log)
        : m_log(log)
    {
    }
    RunningAppPtr frontmost() const override
    {
        // Logs every read, not just the first, so a second read by the guard would show up as a
        // second "guard".
        m_log << QStringLiteral("guard");
        return FakeFrontAppSource::frontmost();
    }

private:
    QStringList& m_log;
};

// Notes when the calendar watcher asks for its access, which it does when it is made.
class NotingCalendarStore : public test::FakeCalendarStore {
public:
    explicit NotingCalendarStore(QStringList& log)
        : m_log(log)
    {
        // Set before any read, so the first authorizationStatus call already finds full access.
        status = Authorization::fullAccess;
    }
    Authorization authorizationStatus() const override
    {
        m_log << QStringLiteral("calendar");
        return FakeCalendarStore::authorizationStatus();
    }

private:
    QStringList& m_log;
};

// Builds a real AppModel whose environment takes the fixture's clock and system events and a
// makeFocusAids factory, so the model itself makes the real FocusServices. The raw pointers audio,
// services and model are filled in while the model is made and point at objects the model owns.
struct ServicesFixture {
    ModelHarness h;
    // Its clock goes to both the model's environment and the services' sources, so advancing it
    // moves one shared time for both.
    test::FakeScheduler scheduler{test::modelT0};
    // Declared before frontApps so that it is built first; frontApps takes a reference to it
    // during member initialisation.
    QStringList log;
    std::shared_ptr<NotingFrontApps> frontApps = std::make_shared<NotingFrontApps>(log);
    std::shared_ptr<test::FakeSystemEvents> events = std::make_shared<test::FakeSystemEvents>();
    // Stays null until the services ask for an audio output, which the music test expects to
    // happen once playback starts.
    test::FakeAudioOutput* audio = nullptr;
    FocusServices* services = nullptr;
    AppModel* model = nullptr;

    // setUp runs before environment() is read, so defaults written there are already in place when
    // the model and its settings are made.
    explicit ServicesFixture(const std::function<void(ModelHarness&)>& setUp = {})
    {
        if (setUp) {
            setUp(h);
        }
        AppEnvironment env = h.environment();
        env.clock = scheduler.clock();
        env.systemEvents = events;
        // Captures the fixture by pointer and writes the made services back into it; the model
        // calls this with its own settings.
        env.makeFocusAids = [this](AppSettings& settings) {
            FocusServices::Sources sources;
            sources.clock = scheduler.clock();
            // Not owned: the fixture's scheduler outlives the model.
            sources.scheduler = std::shared_ptr<Scheduler>(&scheduler, [](Scheduler*) {});
            sources.catalog = std::make_shared<test::FakeAppCatalog>();
            sources.frontApps = frontApps;
            sources.systemEvents = events;
            sources.makeAudioOutput = [this] {
                auto output = std::make_unique<test::FakeAudioOutput>();
                // Kept as a plain pointer before ownership moves to the caller, so the test can
                // inspect the output the music controller plays through.
                audio = output.get();
                return output;
            };
            sources.appleMusic = std::make_unique<test::FakeExternalPlayer>(false);
            sources.spotify = std::make_unique<test::FakeExternalPlayer>();
            sources.calendarStore = std::make_unique<NotingCalendarStore>(log);
            // The settings come by reference from the model, and ownership of the services passes
            // back to the model.
            auto made = std::make_unique<FocusServices>(settings, std::move(sources));
            services = made.get();
            return made;
        };
        // Making the model is what calls makeFocusAids, so after this line services is set, which
        // the first test asserts.
        h.model = std::make_unique<AppModel>(std::move(env));
        model = h.model.get();
    }
};

} // namespace

// The log fixes the order of construction: "guard" must be the first entry, and "calendar" must
// come right after the last "guard".
TEST(FocusServices, AreMadeOnceInTheModelsOrderAndReachableForTheViews)
{
    ServicesFixture f;
    ASSERT_NE(f.services, nullptr);
    // The guard reads the front app when it is made, the calendar its access after it.
    ASSERT_FALSE(f.log.isEmpty());
    EXPECT_EQ(f.log.constFirst(), QStringLiteral("guard"));
    // With a log of "guard", "calendar", indexOf gives 1 and lastIndexOf gives 0, plus 1 makes 1;
    // a guard read after the calendar's check would push lastIndexOf past it and fail.
    EXPECT_EQ(f.log.indexOf(QStringLiteral("calendar")),
              f.log.lastIndexOf(QStringLiteral("guard")) + 1);
    // The comparisons are of pointers, so the model must hand out the services' own parts rather
    // than copies.
    EXPECT_EQ(f.model->focusAids(), f.services);
    EXPECT_EQ(f.model->music(), f.services->music());
    EXPECT_EQ(f.model->focusGuard(), f.services->focusGuard());
    EXPECT_EQ(f.model->focusMode(), f.services->focusMode());
    EXPECT_EQ(f.model->calendar(), f.services->calendar());
    EXPECT_NE(f.model->appCatalog(), nullptr);
}

TEST(FocusServices, TimerEventsDriveTheMusicAndTheGuardsUsage)
{
    // Auto-play with the ambient source starts music with the session, pausing on breaks stops it,
    // and track mode has the guard record app usage.
    ServicesFixture f([](ModelHarness& h) {
        h.defaults->setValue(QStringLiteral("autoPlayMusic"), true);
        h.defaults->setValue(QStringLiteral("pauseMusicOnBreaks"), true);
        h.defaults->setValue(QStringLiteral("musicSource"), QStringLiteral("ambient"));
        h.defaults->setValue(QStringLiteral("focusGuardMode"), QStringLiteral("track"));
    });
    // Activated before the session starts, so the editor is already frontmost when the guard
    // begins tracking.
    f.frontApps->activate(
        test::makeApp(4242, QStringLiteral("org.editor"), QStringLiteral("Editor")));

    f.model->engine().toggle();
    EXPECT_TRUE(f.model->music()->isPlaying());
    ASSERT_NE(f.audio, nullptr);
    // running on the fake output shows that playback went through the output made by
    // makeAudioOutput.
    EXPECT_TRUE(f.audio->running);

    // Moves the shared clock 1500 seconds, 25 minutes, so the next tick finds the focus phase
    // over.
    f.scheduler.advance(25 * 60);
    f.model->engine().tick(); // the focus phase finishes and the break starts
    // Lets queued work run, such as the pause and the save, before the checks below.
    test::runEventLoop(20);
    EXPECT_FALSE(f.model->music()->isPlaying());
    const QList<FocusSession> saved = f.h.savedSessions();
    ASSERT_EQ(saved.size(), 1);
    ASSERT_TRUE(saved.constFirst().apps.has_value());
    ASSERT_EQ(saved.constFirst().apps->size(), 1);
    // The saved focus session carries the guard's usage: one app, the editor activated above.
    EXPECT_EQ(saved.constFirst().apps->constFirst().bundleID, QStringLiteral("org.editor"));
}

TEST(FocusServices, AGuardDriftReachesTheModelAsAnAppDrift)
{
    ServicesFixture f([](ModelHarness& h) {
        // Nudge mode with "chat" listed makes a switch to that bundle ID a drift that is announced
        // rather than hidden.
        h.defaults->setValue(QStringLiteral("focusGuardMode"), QStringLiteral("nudge"));
        h.defaults->setValue(QStringLiteral("distractingApps"), QStringList{"chat"});
    });
    const auto chat = test::makeApp(77, QStringLiteral("chat"), QStringLiteral("Chat"));
    f.model->engine().toggle();
    // Activated after the toggle, so the switch happens inside a running focus session.
    f.frontApps->activate(chat);
    // A minute passes on the shared clock before the drift is read.
    f.scheduler.advance(60);

    const std::optional<FocusAids::Drift> drift = f.services->drifting();
    ASSERT_TRUE(drift.has_value());
    EXPECT_EQ(drift->app, chat);
    // The drift comes from an app, so no site is attached.
    EXPECT_TRUE(drift->site.isEmpty());
    ASSERT_FALSE(f.h.center->added.isEmpty());
    EXPECT_EQ(f.h.center->added.constLast().identifier, QStringLiteral("pendril.drift"));
    // The app's display name, not its bundle ID, must appear in the title or the body of the drift
    // notification.
    EXPECT_TRUE(f.h.center->added.constLast().content.body.contains(QStringLiteral("Chat")) ||
                f.h.center->added.constLast().content.title.contains(QStringLiteral("Chat")));

    // Pausing ends the drift, and the model withdraws its notification.
    f.model->engine().toggle();
    // The toggle pauses the session, and the services then report no drift.
    EXPECT_FALSE(f.services->drifting().has_value());
    EXPECT_TRUE(f.h.center->calls.contains(QStringLiteral("removeDelivered pendril.drift")));
}

// With calendar and focus mode off, none of the three named worker threads may exist; turning the
// calendar on starts its thread alone.
TEST(FocusServices, FeaturesThatAreOffStartNoThreadUntilTheirFirstJob)
{
    ServicesFixture f;
    ASSERT_FALSE(f.model->settings().calendarEnabled());
    ASSERT_FALSE(f.model->settings().focusModeEnabled());
    // Thread names are cut to 15 bytes.
    const QStringList queues{QStringLiteral("pendril.shortcu"), QStringLiteral("pendril.calenda"),
                             QStringLiteral("pendril.browser")};
    // Every thread in the process is checked, so a queue started early by any part of the services
    // fails here.
    for (const QString& name : test::threadNames()) {
        EXPECT_FALSE(queues.contains(name)) << name.toStdString();
    }

    f.model->settings().setCalendarEnabled(true);
    // Checked right after the setter returns, so turning the calendar on must start its thread
    // before the call comes back.
    EXPECT_TRUE(test::threadNames().contains(QStringLiteral("pendril.calenda")))
        << "the first calendar read starts the calendar's thread";
    EXPECT_FALSE(test::threadNames().contains(QStringLiteral("pendril.shortcu")));
}
