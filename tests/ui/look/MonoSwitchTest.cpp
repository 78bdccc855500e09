/*
 * Drives MonoSwitch through rendering, mouse clicks, knob animation and the accessibility layer,
 * checking pixels at fixed points of its 32 by 18 graphic. Pixels are read with test::render and
 * test::pixel, and near compares colours within a tolerance. An ApplicationScheme sets the colour
 * scheme for one loop pass, so each scheme is checked against its own Theme colours. The motion
 * fixture turns off landing at once so the knob's spring can be seen in flight.
 */
#include "ui/look/MonoSwitch.h"

#include "ApplicationScheme.h"
#include "WidgetImages.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QSignalBlocker>
#include <QTest>

namespace pendril {
namespace {

using test::near;
using test::pixel;

using test::ApplicationScheme;

TEST(MonoSwitch, KnobSitsAtNineOffAndTwentyThreeOn)
{
    // Both schemes run through the same probes, and each failure message carries int(scheme) to
    // tell which pass failed.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const ApplicationScheme applied(scheme);
        MonoSwitch control;
        control.resize(control.sizeHint());
        // The probe coordinates below assume exactly this size, so the test stops here if the size
        // hint changes.
        ASSERT_EQ(control.size(), QSize(32, 18));
        const QColor white(Qt::white);
        const QColor offTrack = Theme::color(Theme::Role::primary, scheme, 0.12);
        const QColor onTrack = Theme::color(Theme::Role::solidPrimary, scheme);
        const QColor onKnob = Theme::color(Theme::Role::onSolidPrimary, scheme);

        const QImage off = test::render(control);
        // The off knob is probed at x 9 and the on knob at x 23, mirror points across the 32-pixel
        // width (32 − 23 = 9); x 27 and x 5 fall on track the knob does not cover.
        EXPECT_TRUE(near(pixel(off, {9, 9}), white)) << int(scheme);
        EXPECT_TRUE(near(pixel(off, {27, 9}), offTrack, 2)) << int(scheme);

        control.setChecked(true);
        const QImage on = test::render(control);
        EXPECT_TRUE(near(pixel(on, {23, 9}), onKnob)) << int(scheme);
        EXPECT_TRUE(near(pixel(on, {5, 9}), onTrack)) << int(scheme);
    }
}

TEST(MonoSwitch, OnlyTheTrackTakesClicksAndDisabledIgnoresThem)
{
    MonoSwitch control(QStringLiteral("Play sound when a phase ends"));
    control.resize(control.sizeHint());
    control.show();
    // The track is 32 by 18 and ends on the widget's last column, so everything to its left
    // belongs to the label.
    const QRect track = control.trackRect();
    EXPECT_EQ(track.size(), QSize(32, 18));
    EXPECT_EQ(track.right(), control.width() - 1);

    // x 4 lies on the label, far from the track, so this click must leave the switch off.
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(4, control.height() / 2)); // label
    EXPECT_FALSE(control.isChecked());
    QTest::mouseClick(&control, Qt::LeftButton, {}, track.center());
    EXPECT_TRUE(control.isChecked());
    EXPECT_EQ(control.knobPosition(), 1);

    const QImage enabled = test::render(control);
    control.setEnabled(false);
    QTest::mouseClick(&control, Qt::LeftButton, {}, track.center());
    EXPECT_TRUE(control.isChecked());
    // The graphic fades to 0.4; the label does not.
    const QImage disabled = test::render(control);
    // Offset (5, 9) from the track's corner falls on the track, not the knob, which has moved to
    // the trailing end.
    const QPoint trackPoint = track.topLeft() + QPoint(5, 9);
    EXPECT_NEAR(pixel(disabled, trackPoint).alphaF(), 0.4 * pixel(enabled, trackPoint).alphaF(),
                0.02);
    // The label region stops 12 pixels short of the track, so the comparison stays clear of the
    // faded graphic.
    const QRect label(0, 0, track.left() - 12, control.height());
    EXPECT_EQ(enabled.copy(label), disabled.copy(label));
}

class MonoSwitchMotion : public testing::Test {
protected:
    void SetUp() override { SpringAnimation::setLandAtOnce(false); }
    void TearDown() override { SpringAnimation::setLandAtOnce(true); }
};

TEST_F(MonoSwitchMotion, OutsideChangesSlideTheKnobEvenUnderASignalBlocker)
{
    MonoSwitch control;
    control.resize(control.sizeHint());
    control.show();
    {
        // Blocking signals shows that the knob's slide does not depend on the switch emitting its
        // change.
        const QSignalBlocker blocker(control);
        control.setChecked(true);
    }
    // On its way: still at the start, moving towards the trailing end.
    EXPECT_EQ(control.knobPosition(), 0);
    const SpringAnimation& animation = control.knobAnimation();
    EXPECT_EQ(animation.state(), QAbstractAnimation::Running);
    // The running animation heads for 1, the trailing end, on a spring whose response is 0.2.
    EXPECT_EQ(animation.target(), 1);
    EXPECT_EQ(animation.spring().response(), 0.2);

    // Hidden, it simply takes the new place.
    MonoSwitch hidden;
    hidden.setChecked(true);
    EXPECT_EQ(hidden.knobPosition(), 1);
}

TEST(MonoSwitch, AssistiveTechnologiesSeeACheckBox)
{
    MonoSwitch control(QStringLiteral("Streak freezes"));
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&control);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->role(), QAccessible::CheckBox);
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Streak freezes"));
    EXPECT_FALSE(row->state().checked);
    EXPECT_TRUE(row->state().checkable);

    // Toggling through the accessible action must flip both the widget and the state the interface
    // reports.
    row->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(control.isChecked());
    EXPECT_TRUE(row->state().checked);
}

} // namespace
} // namespace pendril
