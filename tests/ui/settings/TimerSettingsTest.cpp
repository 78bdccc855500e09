/*
 * Drives the timer settings pane with real clicks and key presses. It checks that each change
 * reaches AppSettings and that changes made in the model show in the pane. The fixture builds a
 * CountingDefaults store, an AppSettings over it and the pane over those settings. The pane is
 * shown and made active before every test, because typed keys and focus moves need an active
 * window. Helpers find a preset chip by its focus minutes, list the checked chips, and replace a
 * field's text by typing without committing it.
 */
#include "ui/settings/TimerSettings.h"

#include "PaneDefaults.h"
#include "settings/AppSettings.h"
#include "ui/look/PillTabs.h"
#include "ui/settings/NumberField.h"
#include "ui/timer/PresetChips.h"
#include "ui/timer/SymbolPickerButton.h"
#include "ui/timer/TimerFace.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

using pendril::AppSettings;
using pendril::DurationPreset;
using pendril::NumberField;
using pendril::Phase;
using pendril::PresetChip;
using pendril::TimerFace;
using pendril::TimerStyle;

namespace {

class TimerSettings : public testing::Test {
protected:
    void SetUp() override
    {
        m_pane.resize(640, 900);
        m_pane.show();
        m_pane.activateWindow();
        // ASSERT inside SetUp ends the test at once if the window never becomes active, so no
        // later key press goes nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_pane));
    }

    // The chip of the preset with these focus minutes.
    PresetChip* chip(qint64 focusMinutes) const
    {
        // Returns the first chip whose preset has these focus minutes, or null when no preset has
        // them.
        for (PresetChip* chip : m_pane.presets()->chips()) {
            if (chip->preset().focusMinutes == focusMinutes) {
                return chip;
            }
        }
        return nullptr;
    }

    // Lists the focus minutes of every checked chip, in chip order; the list is empty when no
    // preset matches the current lengths.
    QList<qint64> highlighted() const
    {
        QList<qint64> focus;
        for (PresetChip* chip : m_pane.presets()->chips()) {
            if (chip->isChecked()) {
                focus << chip->preset().focusMinutes;
            }
        }
        return focus;
    }

    // Focuses the edit so the keys go to it, and selects all so the typed text replaces the old
    // value instead of adding to it. No Return is pressed, so the value stays uncommitted until
    // Return or a focus move.
    static void type(NumberField* field, const QString& text)
    {
        field->edit()->setFocus(Qt::MouseFocusReason);
        field->edit()->selectAll();
        QTest::keyClicks(field->edit(), text);
    }

    // Members are built in the order they are declared, so the store exists before the settings
    // that wrap it, and the settings exist before the pane.
    pendril::test::CountingDefaults m_defaults;
    AppSettings m_settings{m_defaults};
    pendril::TimerSettings m_pane{m_settings};
};

} // namespace

TEST_F(TimerSettings, APresetSetsTheThreeLengthsAndTheHighlightFollowsTheMinutes)
{
    // With fresh defaults, the 25-minute preset is the one highlighted.
    EXPECT_EQ(highlighted(), QList<qint64>{25});
    // The cycle is set first to show that a preset changes only the three lengths: it stays 6
    // after the click.
    m_settings.setSessionsBeforeLongBreak(6);
    QTest::mouseClick(chip(45), Qt::LeftButton);
    EXPECT_EQ(m_settings.focusMinutes(), 45);
    EXPECT_EQ(m_settings.shortBreakMinutes(), 15);
    EXPECT_EQ(m_settings.longBreakMinutes(), 30);
    EXPECT_EQ(m_settings.sessionsBeforeLongBreak(), 6);
    EXPECT_EQ(highlighted(), QList<qint64>{45});
    EXPECT_EQ(m_pane.focusField()->edit()->text(), "45");
    EXPECT_EQ(m_pane.shortBreakField()->edit()->text(), "15");
    EXPECT_EQ(m_pane.longBreakField()->edit()->text(), "30");
    EXPECT_EQ(m_pane.cycleField()->edit()->text(), "6");

    // 20 typed into Long break matches no preset.
    type(m_pane.longBreakField(), "20");
    // Return commits the typed 20; no preset has a 20-minute long break, so no chip stays checked.
    QTest::keyClick(m_pane.longBreakField()->edit(), Qt::Key_Return);
    EXPECT_EQ(m_settings.longBreakMinutes(), 20);
    EXPECT_TRUE(highlighted().isEmpty());

    // A change from anywhere moves the highlight back.
    m_settings.setLongBreakMinutes(30);
    // Setting the long break through the model brings back 45/15/30, so the 45 chip is checked
    // again.
    EXPECT_EQ(highlighted(), QList<qint64>{45});
}

TEST_F(TimerSettings, AChipClickedWhileAFieldIsEditedCommitsTheFieldFirst)
{
    // Typed 70 is left uncommitted when the chip is clicked.
    type(m_pane.focusField(), "70");
    QTest::mouseClick(chip(50), Qt::LeftButton);
    // The click takes focus from the field; the field's pending text is committed first and the
    // preset then overwrites it.
    EXPECT_FALSE(m_pane.focusField()->edit()->hasFocus());
    // The focus moves on again: nothing of the typed text comes back.
    m_pane.shortBreakField()->edit()->setFocus(Qt::TabFocusReason);
    m_pane.cycleField()->edit()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(m_settings.focusMinutes(), 50);
    EXPECT_EQ(m_settings.shortBreakMinutes(), 10);
    EXPECT_EQ(m_settings.longBreakMinutes(), 30);
    EXPECT_EQ(m_pane.focusField()->edit()->text(), "50");
    EXPECT_EQ(highlighted(), QList<qint64>{50});
}

TEST_F(TimerSettings, TypedNumbersAreClampedToEachFieldsRange)
{
    // Each row gives a field, the text typed, a getter for the stored value and the clamped value
    // expected. 130 clamps to 120 and 0 clamps to 1, and the cycle is held between 2 and 8.
    const std::vector<std::tuple<NumberField*, QString, std::function<qint64()>, qint64>> cases{
        {m_pane.focusField(), "130", [this] { return m_settings.focusMinutes(); }, 120},
        {m_pane.shortBreakField(), "61", [this] { return m_settings.shortBreakMinutes(); }, 60},
        {m_pane.longBreakField(), "0", [this] { return m_settings.longBreakMinutes(); }, 1},
        {m_pane.cycleField(), "1", [this] { return m_settings.sessionsBeforeLongBreak(); }, 2},
        {m_pane.cycleField(), "9", [this] { return m_settings.sessionsBeforeLongBreak(); }, 8},
    };
    for (const auto& [field, typed, stored, expected] : cases) {
        type(field, typed);
        QTest::keyClick(field->edit(), Qt::Key_Return);
        // The accessible name identifies which row failed.
        EXPECT_EQ(stored(), expected) << field->edit()->accessibleName().toStdString();
        EXPECT_EQ(field->edit()->text(), QString::number(expected));
    }
}

TEST_F(TimerSettings, ThePreviewIsAStillFaceThatFollowsStyleAndCycle)
{
    TimerFace* face = m_pane.preview();
    // Most preview values are fixed and do not come from the settings; only style and cycle length
    // follow them.
    EXPECT_EQ(face->values().style, TimerStyle::ring);
    EXPECT_EQ(face->values().remaining, 872);
    EXPECT_EQ(face->values().progress, 0.42);
    EXPECT_EQ(face->values().phase, Phase::focus);
    EXPECT_FALSE(face->values().isRunning || face->values().isPaused);
    EXPECT_EQ(face->values().cyclePosition, 2);
    EXPECT_EQ(face->values().cycleLength, 4);
    EXPECT_FALSE(face->values().onEditMinutes);

    // Segment 2 of the style tabs selects the minimal style.
    QTest::mouseClick(m_pane.style()->segments().at(2), Qt::LeftButton);
    EXPECT_EQ(m_settings.timerStyle(), TimerStyle::minimal);
    EXPECT_EQ(face->values().style, TimerStyle::minimal);
    type(m_pane.cycleField(), "6");
    // The cycle field is committed by moving focus, not by Return.
    m_pane.focusField()->edit()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(face->values().cycleLength, 6);
    // The cycle position stays 2 when the length changes.
    EXPECT_EQ(face->values().cyclePosition, 2);
    // Still after each new value: no part of it (its clock) is a stop for Tab.
    for (const QWidget* part : face->findChildren<QWidget*>()) {
        // Every child of the face must refuse focus, so Tab never stops inside the preview.
        EXPECT_EQ(part->focusPolicy(), Qt::NoFocus) << part->metaObject()->className();
    }
}

TEST_F(TimerSettings, ChangesFromTheModelShowAtOnceAndWriteNothingBack)
{
    // Counts the writes the store has seen so far, so only the writes made below are compared.
    const int before = m_defaults.writes;
    m_settings.apply(DurationPreset{90, 20, 30});
    m_settings.setSessionsBeforeLongBreak(3);
    m_settings.setTimerStyle(TimerStyle::bar);
    m_settings.setFocusSymbol(QStringLiteral("flame"));
    m_settings.setBreakSymbol(QString());
    m_settings.setAutoStartFocus(true);
    // Exactly 8 writes come from these six model calls. If the pane wrote values back while
    // updating its controls, the count would be higher.
    EXPECT_EQ(m_defaults.writes, before + 8) << "only the model's own writes";
    EXPECT_EQ(m_pane.focusField()->edit()->text(), "90");
    EXPECT_EQ(m_pane.shortBreakField()->edit()->text(), "20");
    EXPECT_EQ(m_pane.longBreakField()->edit()->text(), "30");
    EXPECT_EQ(m_pane.cycleField()->edit()->text(), "3");
    EXPECT_EQ(highlighted(), QList<qint64>{90});
    // Index 1 of the style tabs is the bar style.
    EXPECT_EQ(m_pane.style()->selectedIndex(), 1);
    EXPECT_EQ(m_pane.focusSymbol()->selection(), "flame");
    EXPECT_EQ(m_pane.breakSymbol()->selection(), "");
    EXPECT_EQ(m_pane.preview()->values().style, TimerStyle::bar);
}

TEST_F(TimerSettings, APickedSymbolIsStored)
{
    // Emits the picker's signal directly instead of clicking through a menu; an empty string is
    // stored as empty.
    emit m_pane.breakSymbol()->picked(QStringLiteral("leaf"));
    EXPECT_EQ(m_settings.breakSymbol(), "leaf");
    emit m_pane.focusSymbol()->picked(QString());
    EXPECT_EQ(m_settings.focusSymbol(), "");
}
