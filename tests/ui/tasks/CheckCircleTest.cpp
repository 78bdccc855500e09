/*
 * Checks CheckCircle, the round done toggle. It covers the pure layers() mapping from animation
 * progress to ring, disc and check opacities and scales, the pixels painted in each colour scheme,
 * where clicks are accepted, the accessible labels, and the spring that runs when the circle is
 * shown. The motion fixture turns off SpringAnimation's land-at-once setting so animations really
 * run, and TearDown turns it back on.
 */
#include "ui/tasks/CheckCircle.h"

#include "ApplicationScheme.h"
#include "WidgetImages.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace pendril {
namespace {

using test::ApplicationScheme;
using test::near;
using test::pixel;

// Expected values are ring opacity, disc scale, disc opacity, check scale and check opacity. Off,
// the ring shows at 0.7 while the disc is shrunk to 0.3 and the check to 0.4; on, the ring is gone
// and both are full. With reduced motion the scales stay at 1 and the opacities follow progress
// linearly, so at 0.5 the ring is 0.7 × 0.5 = 0.35.
TEST(CheckCircle, LayersOpenDoneAndReducedMotion)
{
    struct Case {
        qreal progress;
        bool reduceMotion;
        CheckCircle::Layers expected;
    };
    const Case cases[] = {
        {0, false, {0.7, 0.3, 0, 0.4, 0}},
        {1, false, {0, 1, 1, 1, 1}},
        // Reduce Motion: the same fades, no growing.
        {0, true, {0.7, 1, 0, 1, 0}},
        {0.5, true, {0.35, 1, 0.5, 1, 0.5}},
        {1, true, {0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        const CheckCircle::Layers got = CheckCircle::layers(c.progress, c.reduceMotion);
        EXPECT_NEAR(got.ringOpacity, c.expected.ringOpacity, 1e-9) << c.progress;
        EXPECT_NEAR(got.discScale, c.expected.discScale, 1e-9) << c.progress;
        EXPECT_NEAR(got.discOpacity, c.expected.discOpacity, 1e-9) << c.progress;
        EXPECT_NEAR(got.checkScale, c.expected.checkScale, 1e-9) << c.progress;
        EXPECT_NEAR(got.checkOpacity, c.expected.checkOpacity, 1e-9) << c.progress;
    }
    // The spring overshoots: opacities stay within 0 and 1.
    const CheckCircle::Layers over = CheckCircle::layers(1.08, false);
    EXPECT_EQ(over.discOpacity, 1);
    EXPECT_EQ(over.ringOpacity, 0);
    EXPECT_GT(over.discScale, 1);
}

// Renders an 18×18 circle. Off, the ring pixel is only partly opaque, with alpha between 40 and
// 120, and the inside is empty. On, the disc is filled with the primary colour and the check is in
// the inverse colour, checked with a wider tolerance of 60.
TEST(CheckCircle, DrawsTheRingOffAndTheDiscWithItsCheckOn)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const ApplicationScheme applied(scheme);
        CheckCircle circle;
        circle.resize(circle.sizeHint());
        ASSERT_EQ(circle.size(), QSize(18, 18));

        const QImage off = test::render(circle);
        // On the ring (left edge, middle row): the secondary colour at 0.7.
        const QColor ring = pixel(off, {0, 9});
        EXPECT_GT(ring.alpha(), 40) << int(scheme);
        EXPECT_LT(ring.alpha(), 120) << int(scheme);
        EXPECT_EQ(pixel(off, {5, 5}).alpha(), 0) << "inside the ring stays empty";

        circle.setOn(true);
        const QImage on = test::render(circle);
        EXPECT_TRUE(near(pixel(on, {3, 9}), Theme::color(Theme::Role::primary, scheme)))
            << int(scheme);
        // The check mark crosses the centre in the inverse colour.
        EXPECT_TRUE(near(pixel(on, {8, 11}), Theme::color(Theme::Role::inverse, scheme), 60))
            << int(scheme) << " " << pixel(on, {8, 11}).name(QColor::HexArgb).toStdString();
        EXPECT_EQ(pixel(on, {0, 0}).alpha(), 0) << "corners stay empty";
    }
}

// Clicks at (1,1) and (17,17) fall in the corners of the square, outside the circle, and are
// ignored; the centre and the top edge at (9,0) both count. A click only emits clicked and leaves
// isOn unchanged.
TEST(CheckCircle, OnlyTheCircleTakesClicksAndItOnlyReports)
{
    CheckCircle circle;
    circle.show();
    QSignalSpy clicks(&circle, &QAbstractButton::clicked);
    QTest::mouseClick(&circle, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseClick(&circle, Qt::LeftButton, {}, QPoint(17, 17));
    EXPECT_EQ(clicks.size(), 0);
    QTest::mouseClick(&circle, Qt::LeftButton, {}, QPoint(9, 9));
    QTest::mouseClick(&circle, Qt::LeftButton, {}, QPoint(9, 0));
    EXPECT_EQ(clicks.size(), 2);
    EXPECT_FALSE(circle.isOn()) << "the owner decides the state";
}

TEST(CheckCircle, LabelsFollowTheState)
{
    CheckCircle circle;
    EXPECT_EQ(circle.accessibleName(), QStringLiteral("Mark as done"));
    circle.setOn(true);
    EXPECT_EQ(circle.accessibleName(), QStringLiteral("Mark as not done"));
    circle.setOn(false);
    EXPECT_EQ(circle.accessibleName(), QStringLiteral("Mark as done"));
}

class CheckCircleMotion : public testing::Test {
protected:
    void SetUp() override { SpringAnimation::setLandAtOnce(false); }
    void TearDown() override { SpringAnimation::setLandAtOnce(true); }
};

// With animations allowed, setOn on a shown circle starts a spring with response 0.25 and damping
// 0.85 from progress 0. The disc therefore starts invisible, and shrunk to 0.3 unless reduced
// motion keeps it at full size. A circle that was never shown jumps straight to 1.
TEST_F(CheckCircleMotion, ShownChangesSpringAndReduceMotionKeepsFullSize)
{
    for (const bool reduce : {false, true}) {
        CheckCircle circle;
        circle.setReduceMotion(reduce);
        circle.show();
        circle.setOn(true);
        const SpringAnimation& animation = circle.animation();
        EXPECT_EQ(animation.state(), QAbstractAnimation::Running);
        EXPECT_EQ(animation.spring().response(), 0.25);
        EXPECT_EQ(animation.spring().dampingFraction(), 0.85);
        const CheckCircle::Layers start = CheckCircle::layers(animation.value(), reduce);
        EXPECT_EQ(start.discOpacity, 0);
        EXPECT_EQ(start.discScale, reduce ? 1.0 : 0.3);
    }
    CheckCircle hidden;
    hidden.setOn(true);
    EXPECT_EQ(hidden.animation().value(), 1) << "a hidden circle takes the state at once";
}

} // namespace
} // namespace pendril
