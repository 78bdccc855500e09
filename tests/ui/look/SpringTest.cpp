/*
 * Checks Spring against closed-form step responses, and checks its velocity, its settling test and
 * its handling of degenerate parameters. It then checks SpringAnimation's retargeting, stopping,
 * frames on its own timer and land-at-once switch. stepResponse gives the unit step from rest for
 * a response period and a damping fraction, and the tests scale it to their own endpoints. The
 * animation fixture turns landing at once off before each test and back on after it, so motion can
 * be stepped with setCurrentTime.
 */
#include "ui/look/Spring.h"

#include "ui/look/SpringAnimation.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

namespace pendril {
namespace {

// The textbook step responses from rest at 0 to 1, written out apart from the implementation.
double stepResponse(double response, double zeta, double t)
{
    // The angular frequency is 2π over the response, so a response of 0.5 gives w = 4π, about
    // 12.57 per second.
    const double w = 2 * std::numbers::pi / response;
    // A zeta below 1 rings at the damped frequency wd, exactly 1 is the critical case, and above 1
    // the step is a sum of two decaying exponentials with the real roots r1 and r2.
    if (zeta < 1) {
        const double wd = w * std::sqrt(1 - zeta * zeta);
        return 1 - std::exp(-zeta * w * t) *
                       (std::cos(wd * t) + zeta / std::sqrt(1 - zeta * zeta) * std::sin(wd * t));
    }
    if (zeta == 1) {
        return 1 - (1 + w * t) * std::exp(-w * t);
    }
    const double s = std::sqrt(zeta * zeta - 1);
    const double r1 = -w * (zeta - s);
    const double r2 = -w * (zeta + s);
    return 1 + (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r1 - r2);
}

TEST(Spring, MatchesTheClosedFormStepResponse)
{
    const struct {
        double response;
        double damping;
    } springs[] = {{0.15, 0.85}, {0.25, 0.85}, {0.5, 1.0}, {0.3, 0.4}, {0.4, 1.6}};
    for (const auto& s : springs) {
        const Spring spring(s.response, s.damping);
        for (double t = 0.0; t <= 1.0; t += 0.01) {
            const double expected = stepResponse(s.response, s.damping, t);
            // A step from 10 to 30 is the unit step scaled and shifted.
            ASSERT_NEAR(spring.at(t, 10, 30).value, 10 + 20 * expected, 1e-9)
                << s.response << "/" << s.damping << " at " << t;
        }
    }
}

TEST(Spring, VelocityIsTheSlopeOfThePosition)
{
    for (const double damping : {0.5, 1.0, 1.5}) {
        const Spring spring(0.3, damping);
        for (const double t : {0.01, 0.05, 0.2}) {
            const double h = 1e-6;
            // A central difference with h = 1e-6 approximates the slope; every call passes the
            // same fourth argument, 4, so the analytic velocity and the slope come from the same
            // motion.
            const double slope =
                (spring.at(t + h, 0, 1, 4).value - spring.at(t - h, 0, 1, 4).value) / (2 * h);
            EXPECT_NEAR(spring.at(t, 0, 1, 4).velocity, slope, 1e-4) << damping << " at " << t;
        }
    }
}

TEST(Spring, SettledMeansItStaysWithinTheTolerance)
{
    const Spring spring(0.3, 0.4); // overshoots several times
    double first = -1;
    // Scanning in 1 ms steps finds the first time that settled reports true.
    for (double t = 0; t < 5; t += 0.001) {
        if (spring.settled(t, 0, 1)) {
            first = t;
            break;
        }
    }
    ASSERT_GT(first, 0);
    // For 2 seconds after that first time, every sample must stay within 0.001 of the target.
    for (double t = first; t < first + 2; t += 0.0005) {
        ASSERT_LE(std::abs(spring.at(t, 0, 1).value - 1), 0.001) << t;
    }
    // Just before, it was not yet within it all the time.
    EXPECT_FALSE(spring.settled(first - 0.01, 0, 1));
}

TEST(Spring, DegenerateParametersLandOrStayPut)
{
    // A zero or NaN response jumps straight to the target 5, a negative one counts as settled at
    // once, t = 0 still gives the start value 2, and a negative damping fraction is clamped to 0.
    EXPECT_EQ(Spring(0, 0.85).at(0.01, 0, 5).value, 5);
    EXPECT_EQ(Spring(std::nan(""), 0.85).at(0.01, 0, 5).value, 5);
    EXPECT_TRUE(Spring(-1, 1).settled(0, 0, 5));
    EXPECT_EQ(Spring(0.2, 0.85).at(0, 2, 5).value, 2);
    EXPECT_EQ(Spring(0.2, -3).dampingFraction(), 0);
}

class SpringAnimationTest : public testing::Test {
protected:
    void SetUp() override { SpringAnimation::setLandAtOnce(false); }
    void TearDown() override { SpringAnimation::setLandAtOnce(true); }
};

TEST_F(SpringAnimationTest, AChangeInFlightStartsFromTheCurrentValueAndSpeed)
{
    SpringAnimation animation(Spring(0.5, 0.85), 0);
    animation.animateTo(100);
    ASSERT_EQ(animation.state(), QAbstractAnimation::Running);
    // setCurrentTime(80) is 0.08 seconds, so the state before retargeting is the spring at 0.08 on
    // its way from 0 to 100.
    animation.setCurrentTime(80);
    const double midway = animation.value();
    EXPECT_GT(midway, 10);
    EXPECT_LT(midway, 90);
    const Spring::State before = Spring(0.5, 0.85).at(0.08, 0, 100);

    // Retargeting must keep the value exactly; the expected motion then starts from midway with
    // before.velocity and heads for -50.
    animation.animateTo(-50);
    EXPECT_EQ(animation.value(), midway);
    animation.setCurrentTime(10);
    // It keeps heading up for a moment before the new target pulls it back.
    const Spring::State after = Spring(0.5, 0.85).at(0.01, midway, -50, before.velocity);
    EXPECT_NEAR(animation.value(), after.value, 1e-9);
    EXPECT_GT(animation.value(), midway);
}

TEST_F(SpringAnimationTest, StopsOnTheTargetOnceSettled)
{
    SpringAnimation animation(Spring(0.2, 0.85), 0);
    int changes = 0;
    QObject::connect(&animation, &SpringAnimation::valueChanged, [&changes] { ++changes; });
    animation.animateTo(1);
    // Jumping to 5000 ms passes the settled time, so the animation stops on 1 after a single
    // valueChanged.
    animation.setCurrentTime(5000);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(animation.value(), 1);
    EXPECT_EQ(changes, 1);

    // Heading where it already is starts nothing.
    animation.animateTo(1);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
}

TEST_F(SpringAnimationTest, OnFramesOfItsOwnItMovesOffQtsClockAndLandsWithinItsTolerance)
{
    SpringAnimation animation(Spring(0.2, 0.85), 0);
    // A 20 ms frame interval moves the animation onto its own timer, so QAbstractAnimation's state
    // stays Stopped while isMoving is true.
    animation.setFrameInterval(20);
    animation.setTolerance(0.05);
    std::vector<double> values;
    QObject::connect(&animation, &SpringAnimation::valueChanged,
                     [&values](double value) { values.push_back(value); });
    animation.animateTo(1);
    EXPECT_TRUE(animation.isMoving());
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped) << "not on Qt's animation clock";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !animation.isMoving(); }, 10000));
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 1);
    // It lands once what is left is within the tolerance, so it draws no more frames than
    // fit before then (a late timer only draws fewer).
    double landing = 0;
    // The landing time is found in 1 ms steps, with starting velocity 0 and tolerance 0.05.
    while (!Spring(0.2, 0.85).settled(landing, 0, 1, 0, 0.05)) {
        landing += 0.001;
    }
    // Frames come at most every 20 ms, with two to spare, so a landing at 0.3 s would allow 15 + 2
    // = 17 values.
    EXPECT_LE(double(values.size()), landing / 0.020 + 2);

    // Back on Qt's clock.
    animation.setFrameInterval(0);
    animation.animateTo(0);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Running);
}

TEST_F(SpringAnimationTest, TheTestSwitchLandsAtOnce)
{
    // Landing at once makes animateTo set the value and leaves the animation stopped.
    SpringAnimation::setLandAtOnce(true);
    SpringAnimation animation(Spring(0.5, 0.85), 0);
    animation.animateTo(7);
    EXPECT_EQ(animation.value(), 7);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
}

} // namespace
} // namespace pendril
