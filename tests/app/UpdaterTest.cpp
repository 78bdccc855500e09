/*
 * Tests the Updater, which mirrors the state of an update framework's controller. An Updater built
 * from a Bundle calls its factory only when the bundle's third entry is present. It then reads the
 * backend's automatic-check and can-check flags into properties that emit change signals. Harness
 * keeps the fake backend the factory returned and the Updater it was built for. record collects
 * every value a bool change signal emits. State changes in the fake are delivered by calling its
 * observer by hand.
 */
#include "app/Updater.h"

#include "support/FakeUpdaterBackend.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

// An updater on a fake framework, built with the signing-key entry present.
struct Harness {
    // Set inside the factory, so it stays null if the factory is never called.
    test::FakeUpdaterBackend* backend = nullptr;
    Updater* madeFor = nullptr;
    std::unique_ptr<Updater> updater;

    explicit Harness(std::function<void(test::FakeUpdaterBackend&)> prepare = {})
    {
        Bundle bundle{QStringLiteral("2.4"), QStringLiteral("2.4"), QString()};
        // The factory receives the Updater under construction. prepare runs before the fake is
        // returned, so the state it sets is what the Updater reads first.
        updater = std::make_unique<Updater>(bundle, [&](Updater& owner) {
            madeFor = &owner;
            auto fake = std::make_unique<test::FakeUpdaterBackend>();
            if (prepare) {
                prepare(*fake);
            }
            backend = fake.get();
            return fake;
        });
    }
};

// Counts the emissions of one change signal.
template <typename Signal> std::shared_ptr<QList<bool>> record(Updater& updater, Signal signal)
{
    // The list is shared so the connected lambda keeps it alive after record returns, and the test
    // reads the same list.
    auto values = std::make_shared<QList<bool>>();
    QObject::connect(&updater, signal, [values](bool value) { *values << value; });
    return values;
}

} // namespace

TEST(Updater, WithoutASigningKeyTheBridgeIsInert)
{
    bool made = false;
    // Here the third Bundle member is std::nullopt, whereas Harness passes an empty QString. This
    // is what keeps the factory from ever being called.
    Updater updater(Bundle{QStringLiteral("1.2.3"), QStringLiteral("45"), std::nullopt},
                    [&](Updater&) {
                        made = true;
                        return std::make_unique<test::FakeUpdaterBackend>();
                    });
    EXPECT_FALSE(made);
    EXPECT_FALSE(updater.hasController());
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_FALSE(updater.automaticallyChecks());
    EXPECT_FALSE(updater.updateAvailable());
    EXPECT_EQ(updater.version(), QStringLiteral("1.2.3"));

    // With no controller, checking does nothing. The automatic-check flag is only stored locally,
    // and can-check stays false.
    updater.checkForUpdates();
    updater.setAutomaticallyChecks(true);
    EXPECT_TRUE(updater.automaticallyChecks());
    EXPECT_FALSE(updater.canCheckForUpdates());
}

TEST(Updater, VersionIsTheBundlesOrAnEnDash)
{
    // A default Bundle yields an en dash, but an empty version string is returned unchanged.
    EXPECT_EQ(Updater(Bundle{}).version(), QStringLiteral("\u2013"));
    EXPECT_EQ(Updater(Bundle{QString(), std::nullopt, std::nullopt}).version(), QString());
    EXPECT_EQ(Updater(Bundle::main()).version(), QStringLiteral(PENDRIL_TEST_VERSION));
    // An Updater made without a factory has no controller, even for the running bundle.
    EXPECT_FALSE(Updater(Bundle::main()).hasController());
}

TEST(Updater, AnEmptySigningKeyMakesTheControllerAndMirrorsItsState)
{
    Harness h([](test::FakeUpdaterBackend& fake) {
        fake.automatic = true;
        fake.canCheck = true;
    });
    ASSERT_NE(h.backend, nullptr);
    EXPECT_EQ(h.madeFor, h.updater.get());
    EXPECT_TRUE(h.updater->hasController());
    EXPECT_TRUE(h.updater->automaticallyChecks());
    // During construction the backend's initial automatic value is written back once.
    EXPECT_EQ(h.backend->automaticWrites, QList<bool>({true})) << "written back through the setter";
    EXPECT_TRUE(h.updater->canCheckForUpdates()) << "the first delivery sets it at once";

    const auto changes = record(*h.updater, &Updater::canCheckForUpdatesChanged);
    // Two deliveries of the same false value emit only once, because the signal fires on a change.
    // The recorded values are therefore false, then true.
    h.backend->canCheck = false;
    h.backend->observer();
    h.backend->observer();
    h.backend->canCheck = true;
    h.backend->observer();
    EXPECT_EQ(*changes, QList<bool>({false, true}));

    h.updater->checkForUpdates();
    EXPECT_EQ(h.backend->checks, 1);
}

TEST(Updater, SettingAutomaticChecksWritesEveryTimeButNotifiesOnlyOnChange)
{
    Harness h([](test::FakeUpdaterBackend& fake) { fake.automatic = false; });
    const auto changes = record(*h.updater, &Updater::automaticallyChecksChanged);
    h.updater->setAutomaticallyChecks(false);
    h.updater->setAutomaticallyChecks(true);
    h.updater->setAutomaticallyChecks(true);
    EXPECT_EQ(*changes, QList<bool>({true}));
    // Every call writes to the backend, even when the value matches. The leading false is the
    // write made during construction, so there are four writes but only one notification.
    EXPECT_EQ(h.backend->automaticWrites, QList<bool>({false, false, true, true}));
}

TEST(Updater, GentleRemindersFlagAScheduledUpdateTheFrameworkLeavesToThePopover)
{
    Harness h;
    EXPECT_TRUE(h.updater->supportsGentleScheduledUpdateReminders());
    EXPECT_TRUE(h.updater->shouldHandleShowingScheduledUpdate(true));
    EXPECT_FALSE(h.updater->shouldHandleShowingScheduledUpdate(false));

    const auto changes = record(*h.updater, &Updater::updateAvailableChanged);
    // Only a scheduled update that the framework does not show itself, and that the user did not
    // ask for, sets updateAvailable. Repeating it emits nothing new.
    h.updater->willHandleShowingUpdate(true, false); // shown by the framework itself
    h.updater->willHandleShowingUpdate(false, true); // the user asked: not a reminder
    EXPECT_FALSE(h.updater->updateAvailable());

    h.updater->willHandleShowingUpdate(false, false);
    h.updater->willHandleShowingUpdate(false, false);
    EXPECT_TRUE(h.updater->updateAvailable());
    h.updater->didGiveUserAttentionToUpdate();
    EXPECT_FALSE(h.updater->updateAvailable());

    h.updater->willHandleShowingUpdate(false, false);
    // willFinishUpdateSession also clears the flag, and its second call emits nothing. That gives
    // the sequence true, false, true, false.
    h.updater->willFinishUpdateSession();
    h.updater->willFinishUpdateSession();
    EXPECT_EQ(*changes, QList<bool>({true, false, true, false}));
}
