/*
 * Checks that PercentSliderAccessible::present makes a QSlider with range 0 to 1000 read and write
 * its accessible value in whole percent. It also checks that the slider is reported invisible
 * while its opacity effect is at zero and it lacks focus. Each case builds its own window, slider
 * and opacity effect, and shows the window active before querying the interface.
 */
#include "ui/look/PercentSliderAccessible.h"

#include "tasks/TaskViewsFixture.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QGraphicsOpacityEffect>
#include <QSlider>
#include <QTest>

using namespace pendril;

TEST(PercentSliderAccessible, ReadsAsAPercentAndNotShowingWhileFadedOut)
{
    // percent is value / 10 rounded, so 125 gives 12.5 and reads as 13; invisible is expected only
    // for opacity 0 without focus.
    const struct {
        const char* what;
        int value;
        double opacity;
        bool focused;
        int percent;
        bool invisible;
    } cases[] = {
        {"shown, six tenths", 600, 1.0, false, 60, false},
        {"shown, rounded to the nearest percent", 125, 1.0, false, 13, false},
        {"at the ends", 1000, 1.0, false, 100, false},
        {"faded out", 0, 0.0, false, 0, true},
        {"fading, still seen", 600, 0.3, false, 60, false},
        {"faded out but focused: it is fading in", 600, 0.0, true, 60, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto* slider = new QSlider(Qt::Horizontal, &window);
        slider->setRange(0, 1000);
        slider->setValue(c.value);
        slider->setFocusPolicy(Qt::StrongFocus);
        auto* effect = new QGraphicsOpacityEffect(slider);
        effect->setOpacity(c.opacity);
        slider->setGraphicsEffect(effect);
        PercentSliderAccessible::present(*slider);
        // The window must be shown and active before focus is set or cleared, so the focused case
        // really holds focus when the state is read.
        ASSERT_TRUE(test::showActive(window));
        if (c.focused) {
            slider->setFocus();
        } else {
            slider->clearFocus();
        }

        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(slider);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), QAccessible::Slider);
        QAccessibleValueInterface* value = reader->valueInterface();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->currentValue().toInt(), c.percent);
        EXPECT_EQ(value->minimumValue().toInt(), 0);
        EXPECT_EQ(value->maximumValue().toInt(), 100);
        EXPECT_EQ(reader->state().invisible, c.invisible);
    }
}

TEST(PercentSliderAccessible, AValueSetByTheReaderIsAUserMoveInTheSlidersSteps)
{
    QSlider slider(Qt::Horizontal);
    slider.setRange(0, 1000);
    PercentSliderAccessible::present(slider);
    QList<int> moves;
    // The lambda records sliderPosition each time actionTriggered fires, so the list shows every
    // move the slider treats as a user action.
    QObject::connect(&slider, &QSlider::actionTriggered, &slider,
                     [&](int) { moves << slider.sliderPosition(); });

    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(reader, nullptr);
    // 25 percent becomes 250 in the slider's steps; 140 percent would be 1400, beyond the range,
    // and is recorded as 1000.
    reader->valueInterface()->setCurrentValue(25);
    reader->valueInterface()->setCurrentValue(140);
    EXPECT_EQ(moves, (QList<int>{250, 1000}));
    EXPECT_EQ(slider.value(), 1000);
}
