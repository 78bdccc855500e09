#include "app/ClockDemand.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(ClockDemand, TheNextChangeThatShowsIsTheNextSecondOrDialStepAndNeverPastTheEnd)
{
    // A 25-minute phase, a dial of 120 steps: one step every 12.5 s, the first after 6.25 s
    // (the share left rounds to the nearest step).
    const qint64 phase = 1'500'000;
    const struct {
        const char* what;
        bool seconds;
        int steps;
        qint64 left;
        qint64 wait;
    } cases[] = {
        {"seconds: the next whole second", true, 120, 1'499'700, 700},
        {"seconds: on a whole second, the next one", true, 120, 1'499'000, 1'000},
        {"dial: just started", false, 120, phase, 6'251},
        {"dial: on a step's edge, it steps a moment later", false, 120, 1'493'750, 1},
        {"dial: just past an edge, the next edge", false, 120, 1'493'749, 12'500},
        {"dial: mid-step", false, 120, 1'490'000, 8'751},
        {"dial: the last step goes at the end", false, 120, 6'000, 6'000},
        {"no dial: the end", false, 0, 900'000, 900'000},
        {"at the end", false, 120, 0, 0},
        {"past the end", true, 120, -50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClockDemand demand;
        demand.setDialSteps(c.steps);
        QObject viewer;
        demand.setShowsSeconds(&viewer, c.seconds);
        EXPECT_EQ(demand.msToNextChange(c.left, phase), c.wait);
    }
}

TEST(ClockDemand, SecondsShowWhileAnyViewerShowsThemOrTheTrayHasNotSaid)
{
    ClockDemand demand;
    int changed = 0;
    QObject::connect(&demand, &ClockDemand::changed, [&] { ++changed; });
    EXPECT_TRUE(demand.secondsShown()) << "nothing said yet: the seconds may show";
    demand.setDialSteps(120);
    EXPECT_FALSE(demand.secondsShown());

    QObject tray;
    auto popover = std::make_unique<QObject>();
    demand.setShowsSeconds(&tray, true);
    demand.setShowsSeconds(popover.get(), true);
    demand.setShowsSeconds(&tray, false);
    EXPECT_TRUE(demand.secondsShown());
    // A viewer that goes stops counting.
    popover.reset();
    EXPECT_FALSE(demand.secondsShown());
    // Said twice, or said by a viewer that showed nothing, changes nothing.
    demand.setShowsSeconds(&tray, false);
    EXPECT_EQ(changed, 3) << "the dial, then seconds shown, then none";
}
