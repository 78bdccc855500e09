#include "shell/AppDelegate.h"

#include "ModelFixture.h"
#include "core/storage/JSONStore.h"
#include "support/EventLoop.h"
#include "support/FakeScheduler.h"
#include "support/HeldWorker.h"
#include "ui/popover/PopoverView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

using namespace pendril;

namespace {

// Drops every look and label it is given, and always reports the same tray anchor rectangle.
class QuietButton : public StatusButton {
public:
    void setLook(const ButtonLook&) override {}
    void setAccessibleText(const QString&) override {}
    std::optional<TrayAnchor> anchor() const override { return TrayAnchor{{700, 0, 20, 24}}; }
};

// Keeps what the tray item was last given.
class WatchedButton : public StatusButton {
public:
    ButtonLook look;
    QString label;
    // Counts every setLook call, so a test can tell that the item was drawn at all, not only what
    // it last showed.
    int looks = 0;
    void setLook(const ButtonLook& given) override
    {
        look = given;
        ++looks;
    }
    void setAccessibleText(const QString& text) override { label = text; }
    std::optional<TrayAnchor> anchor() const override { return TrayAnchor{{700, 0, 20, 24}}; }
};

// An item no tray shows until one arrives.
class TraylessButton : public QuietButton {
public:
    bool shown = false;
    // inTray reads shown, so until arrive() is called the delegate sees no tray holding the item.
    bool inTray() const override { return shown; }
    void arrive()
    {
        shown = true;
        // shown is set before the signal is emitted, so a handler that calls inTray() in response
        // already sees true.
        emit inTrayChanged();
    }
};

// A launch where no tray shows the item, the grace for one to come over.
void launchWithoutATray(AppDelegate& delegate, test::FakeScheduler& scheduler)
{
    delegate.applicationDidFinishLaunching(std::make_unique<TraylessButton>());
    // The whole grace with no tray leaves the panel shown as an ordinary window. The tray-wait
    // test reaches the same state after grace minus one plus one second.
    scheduler.advance(AppDelegate::trayGraceSeconds);
}

// A data folder holding one task, for the launches that read it.
void writeOneTask(const test::ModelFixture& state)
{
    QDir().mkpath(state.data);
    TaskItem task;
    task.id = QUuid::createUuid();
    task.title = QStringLiteral("Plan");
    task.createdAt = state.now.addDays(-1);
    // The task is saved through JSONStore into tasks.json, where the launch reads it; the tests
    // below expect exactly this one task once loading ends.
    JSONStore<TaskList>(state.data + QStringLiteral("/tasks.json")).save(TaskList({task}));
}

} // namespace

TEST(AppDelegate, ANormalLaunchOpensNothingAndPostsNothing)
{
    test::ModelFixture state;
    AppDelegate delegate(state.environment());
    delegate.applicationDidFinishLaunching(std::make_unique<QuietButton>());
    ASSERT_NE(delegate.statusItem(), nullptr);
    EXPECT_FALSE(delegate.statusItem()->panel().isVisible());
    EXPECT_EQ(delegate.windows().window(), nullptr);
    ASSERT_NE(state.center, nullptr);
    // The fixture's notification center records each posted request in added, so an empty list
    // means the launch posted nothing.
    EXPECT_TRUE(state.center->added.isEmpty());

    // Another launch opens the popover, and makes no window.
    delegate.applicationShouldHandleReopen();
    EXPECT_TRUE(delegate.statusItem()->panel().isVisible());
    EXPECT_EQ(delegate.windows().window(), nullptr);
}

TEST(AppDelegate, DamagedDataWithoutABackupIsReportedOnce)
{
    test::ModelFixture state;
    // plant writes text that cannot be parsed into tasks.json before the launch. The test then
    // expects a single data notification rather than a restore.
    state.plant(QStringLiteral("tasks.json"), "{ not json");
    AppDelegate delegate(state.environment());
    delegate.applicationDidFinishLaunching(std::make_unique<QuietButton>());
    ASSERT_NE(state.center, nullptr);
    ASSERT_EQ(state.center->added.size(), 1);
    EXPECT_EQ(state.center->added[0].identifier, QStringLiteral("pendril.data"));
    EXPECT_EQ(state.center->added[0].content.title,
              QStringLiteral("Pendril couldn't read your data"));
    // The notification body must equal the model's recovery notice exactly, so the posted text and
    // the model's text stay the same.
    EXPECT_EQ(state.center->added[0].content.body, *delegate.model().recoveryNotice());
}

TEST(AppDelegate, ASettingsFileThatCouldNotBeReadIsReportedOnce)
{
    // Defaults whose file was set aside when they were opened.
    class SetAside : public MemoryDefaults {
    public:
        explicit SetAside(std::optional<QString> keptAs)
            : m_keptAs(std::move(keptAs))
        {
        }
        // Every call reports the file as unreadable. m_keptAs alone decides whether the body
        // quotes the name the file was kept under or asks the user to move the file.
        std::optional<Unreadable> unreadableAtOpening() const override
        {
            return Unreadable{m_keptAs, std::nullopt, QStringLiteral("defaults.json")};
        }

    private:
        std::optional<QString> m_keptAs;
    };
    // The two cases are a file kept under a new name, which the body quotes, and a file that was
    // not kept, where the body also says the program won't save over it.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {QStringLiteral("defaults.corrupt-20260314-090000-4F1C2A.json"),
         QStringLiteral("Pendril couldn't read its settings file, so it started with the default "
                        "settings. The file was kept in the settings folder as "
                        "defaults.corrupt-20260314-090000-4F1C2A.json.")},
        {std::nullopt,
         QStringLiteral("Pendril couldn't read its settings file, so it started with the default "
                        "settings and won't save over the file. Move it out of the settings "
                        "folder and relaunch.")},
    };
    for (const auto& [keptAs, body] : cases) {
        // Each case gets a fresh fixture and delegate, so a count of one is not shared between
        // cases.
        test::ModelFixture state;
        state.defaults = std::make_shared<SetAside>(keptAs);
        AppDelegate delegate(state.environment());
        delegate.applicationDidFinishLaunching(std::make_unique<QuietButton>());
        ASSERT_NE(state.center, nullptr);
        ASSERT_EQ(state.center->added.size(), 1);
        EXPECT_EQ(state.center->added[0].identifier, QStringLiteral("pendril.settings"));
        EXPECT_EQ(state.center->added[0].content.title,
                  QStringLiteral("Pendril couldn't read your settings"));
        EXPECT_EQ(state.center->added[0].content.body, body);
    }
}

// At login the panel may come seconds after the program, or not at all.
TEST(AppDelegate, WithoutATrayALaunchWaitsForOneThenShowsAWindowThatATrayLaterReplaces)
{
    // With true, the tray arrives one second before the grace ends; with false, the grace runs out
    // first.
    for (const bool trayInTime : {true, false}) {
        test::ModelFixture state;
        auto scheduler = std::make_shared<test::FakeScheduler>();
        AppEnvironment env = state.environment();
        env.scheduler = scheduler;
        AppDelegate delegate(std::move(env));
        auto* button = new TraylessButton;
        delegate.applicationDidFinishLaunching(std::unique_ptr<StatusButton>(button));
        // One second short of the grace, nothing is shown yet and the panel is still the floating
        // kind.
        scheduler->advance(AppDelegate::trayGraceSeconds - 1);
        EXPECT_FALSE(delegate.statusItem()->panel().isVisible()) << trayInTime;
        EXPECT_EQ(delegate.statusItem()->panel().kind(), PopoverPanel::Kind::floating);

        if (trayInTime) {
            button->arrive();
            // Sixty seconds past the grace, nothing has opened, because the tray took the item in
            // time.
            scheduler->advance(60);
            EXPECT_FALSE(delegate.statusItem()->panel().isVisible());
            EXPECT_EQ(delegate.statusItem()->panel().kind(), PopoverPanel::Kind::floating);
            continue;
        }
        // The last second of the grace passes with no tray, so the panel becomes an ordinary
        // window and shows itself.
        scheduler->advance(1);
        ASSERT_TRUE(delegate.statusItem()->panel().isVisible());
        EXPECT_EQ(delegate.statusItem()->panel().kind(), PopoverPanel::Kind::ordinaryWindow);

        // The panel comes after all: the window goes, the same item is in the tray, and a click
        // on it opens the popover.
        button->arrive();
        // Compared by address, the status item still holds the same button object after the
        // switch.
        EXPECT_EQ(&delegate.statusItem()->button(), button);
        EXPECT_EQ(delegate.statusItem()->panel().kind(), PopoverPanel::Kind::floating);
        EXPECT_FALSE(delegate.statusItem()->panel().isVisible());
        // Once the item is back in the tray, the tray dial asks for steps, and nothing shown asks
        // for seconds.
        EXPECT_TRUE(delegate.model().clockDemand().dialSteps() > 0);
        EXPECT_FALSE(delegate.model().clockDemand().secondsShown()) << "no window shows seconds";
        emit button->clicked();
        EXPECT_TRUE(delegate.statusItem()->panel().isVisible());
    }
}

// A native Wayland client can't place the popover under the tray item: the popover is a window,
// which opens when asked, or by itself where no tray takes the item.
// Issue: it opened at start, unasked, even with a tray.
TEST(AppDelegate, WhereWindowsCantBePlacedThePopoverIsAWindowOpenedWhenAsked)
{
    for (const bool trayInTime : {true, false}) {
        SCOPED_TRACE(trayInTime);
        test::ModelFixture state;
        auto scheduler = std::make_shared<test::FakeScheduler>();
        AppEnvironment env = state.environment();
        env.scheduler = scheduler;
        AppDelegate delegate(std::move(env));
        auto* button = new TraylessButton;
        // Passing false as the second argument makes the panel an ordinary window from the start,
        // and it stays hidden until asked.
        delegate.applicationDidFinishLaunching(std::unique_ptr<StatusButton>(button), false);
        EXPECT_EQ(delegate.statusItem()->panel().kind(), PopoverPanel::Kind::ordinaryWindow);
        EXPECT_FALSE(delegate.statusItem()->panel().isVisible());
        if (trayInTime) {
            button->arrive();
            // Even past the grace with a tray present, nothing opens by itself; only the click
            // shows the window.
            scheduler->advance(AppDelegate::trayGraceSeconds + 60);
            EXPECT_FALSE(delegate.statusItem()->panel().isVisible());
            emit button->clicked();
            EXPECT_TRUE(delegate.statusItem()->panel().isVisible());
            EXPECT_EQ(delegate.statusItem()->panel().kind(), PopoverPanel::Kind::ordinaryWindow);
            continue;
        }
        // Without a tray, the full grace brings the window up unasked.
        scheduler->advance(AppDelegate::trayGraceSeconds);
        EXPECT_TRUE(delegate.statusItem()->panel().isVisible());
        EXPECT_EQ(delegate.statusItem()->panel().kind(), PopoverPanel::Kind::ordinaryWindow);
    }
}

TEST(AppDelegate, TheTrayItemFollowsTheTimer)
{
    test::ModelFixture state;
    AppDelegate delegate(state.environment());
    auto* button = new WatchedButton;
    delegate.applicationDidFinishLaunching(std::unique_ptr<StatusButton>(button));
    TimerEngine& engine = delegate.model().engine();
    // waitUntil lets updates that land on later event-loop turns arrive before the idle label is
    // checked.
    ASSERT_TRUE(test::waitUntil([&] { return button->label == QStringLiteral("Pendril"); }));
    ASSERT_TRUE(button->look.image);
    // The dial image's cacheKey is saved so a later change of key can show that a different image
    // was set.
    const qint64 idleDial = button->look.image->cacheKey();

    // Half-way through a focus phase: another dial, and the clock beside it.
    engine.toggle();
    // The focus phase is 750 seconds in. The expected 12:30 remaining is also 750 seconds, so the
    // phase is 1500 seconds long in all.
    state.now = state.now.addSecs(750);
    engine.tick();
    ASSERT_TRUE(test::waitUntil(
        [&] { return button->label == QStringLiteral("Pendril, Focus, 12:30 remaining"); }));
    ASSERT_TRUE(button->look.image);
    const qint64 halfDial = button->look.image->cacheKey();
    EXPECT_NE(halfDial, idleDial);
    // The text is compared with its leading space, exactly.
    EXPECT_EQ(button->look.text, QStringLiteral(" 12:30"));

    // Paused, no tick comes: the display setting still reaches the tray.
    engine.toggle();
    // While paused, no tick comes, so the display change must reach the tray through the setting
    // alone. iconOnly empties the text.
    delegate.model().settings().setMenuBarDisplay(MenuBarDisplay::iconOnly);
    ASSERT_TRUE(test::waitUntil([&] { return button->look.text.isEmpty(); }));
    EXPECT_EQ(button->label, QStringLiteral("Pendril, Focus, 12:30 paused"));
    // The paused dial is a different image from the running half-way dial.
    EXPECT_NE(button->look.image->cacheKey(), halfDial);
}

TEST(AppDelegate, ThePopoverHostsItsViewOnceAndItsKeysReachTheMainWindow)
{
    test::ModelFixture state;
    auto scheduler = std::make_shared<test::FakeScheduler>();
    AppEnvironment env = state.environment();
    env.scheduler = scheduler;
    AppDelegate delegate(std::move(env));
    launchWithoutATray(delegate, *scheduler);
    PopoverPanel& panel = delegate.statusItem()->panel();
    // The hosted view is found among the panel's children, which the window shown after the grace
    // already holds.
    auto* view = panel.findChild<PopoverView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width(), PopoverView::columnWidth);
    panel.activateWindow();
    // Key clicks go to the active window, so the test waits for the panel to become active before
    // sending them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));

    // Ctrl+2, closed and opened again: still the progress tab, in the same view.
    QTest::keyClick(&panel, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(view->tab(), PopoverTab::progress);
    delegate.statusItem()->close();
    delegate.statusItem()->open();
    // The same pointer after closing and reopening shows the view is made once and kept, tab and
    // all.
    EXPECT_EQ(panel.findChild<PopoverView*>(), view);
    EXPECT_EQ(view->tab(), PopoverTab::progress);

    // Ctrl+S with the statistics pane already selected writes no pane and brings the window.
    ASSERT_EQ(delegate.model().windowPane(), Pane::statistics);
    int paneChanges = 0;
    QObject::connect(&delegate.model(), &AppModel::windowPaneChanged, [&] { ++paneChanges; });
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    QTest::keyClick(&panel, Qt::Key_S, Qt::ControlModifier);
    // A window now exists and is visible after the key click.
    ASSERT_NE(delegate.windows().window(), nullptr);
    EXPECT_TRUE(delegate.windows().window()->isVisible());
    EXPECT_EQ(paneChanges, 0);
}

TEST(AppDelegate, TheTrayComesBeforeTheDataAndTheDaysBackupAfterIt)
{
    test::ModelFixture state;
    writeOneTask(state);
    auto worker = std::make_shared<test::HeldWorker>();
    AppEnvironment env = state.environment();
    env.worker = worker;
    AppDelegate delegate(std::move(env));
    auto* button = new WatchedButton;
    delegate.applicationDidFinishLaunching(std::unique_ptr<StatusButton>(button));

    // Drawn before the event loop ran, which is when the read begins.
    EXPECT_GT(button->looks, 0);
    // One turn of the event loop starts the read. HeldWorker holds it, so the data is not in yet.
    QCoreApplication::processEvents();
    const AppModel& model = delegate.model();
    EXPECT_FALSE(model.isDataLoaded());
    EXPECT_EQ(worker->waiting(), 1U) << "the read, and nothing else yet";
    EXPECT_EQ(delegate.statusItem()->panel().content(), nullptr) << "made at the first opening";
    const QString backups = state.data + QStringLiteral("/Backups");
    // There is no backup folder yet, because the day's backup waits for the data.
    EXPECT_FALSE(QDir(backups).exists());

    // runAll runs the held read and any jobs it leads to, the daily backup among them.
    worker->runAll();
    EXPECT_TRUE(model.isDataLoaded());
    EXPECT_EQ(model.tasks().items().size(), 1);
    const QStringList written = QDir(backups).entryList({QStringLiteral("daily-*.json")});
    EXPECT_EQ(written.size(), 1) << "written by the worker once the data was in";
}

// The popover or the window opened in the first moments shows the data, not the empty lists
// and zero figures of before the read, then the data.
TEST(AppDelegate, AViewOpenedBeforeTheDataIsInWaitsForIt)
{
    // Both ways in are tried: the popover from the tray item, and the window on the statistics
    // pane.
    for (const bool popover : {true, false}) {
        test::ModelFixture state;
        writeOneTask(state);
        AppEnvironment env = state.environment();
        env.worker = std::make_shared<test::HeldWorker>();
        AppDelegate delegate(std::move(env));
        delegate.applicationDidFinishLaunching(std::make_unique<QuietButton>());
        QCoreApplication::processEvents();
        ASSERT_FALSE(delegate.model().isDataLoaded());

        if (popover) {
            // The read is still held here, yet opening must finish the load without runAll, as the
            // checks below require.
            delegate.statusItem()->open();
        } else {
            delegate.windows().show(Pane::statistics);
        }
        EXPECT_TRUE(delegate.model().isDataLoaded()) << popover;
        EXPECT_EQ(delegate.model().tasks().items().size(), 1) << popover;
    }
}

TEST(AppDelegate, WhatShowsTheClockDecidesHowOftenAPhaseWakesTheProgram)
{
    test::ModelFixture state;
    AppDelegate delegate(state.environment());
    delegate.applicationDidFinishLaunching(std::make_unique<QuietButton>());
    const ClockDemand& demand = delegate.model().clockDemand();
    // A tray that shows the dial alone: its steps, no seconds.
    EXPECT_EQ(demand.dialSteps(), DialGlyph::steps);
    EXPECT_FALSE(demand.secondsShown());

    delegate.statusItem()->open();
    // The open popover asks for seconds, and closing it drops that demand again.
    EXPECT_TRUE(demand.secondsShown());
    delegate.statusItem()->close();
    EXPECT_FALSE(demand.secondsShown());
}
