// The Goals pane on a real model: its texts, the goal's steps and bounds, the day-start hours in
// two locales, and controls that follow the settings without writing them back.

#include "ui/settings/GoalSettings.h"

#include "app/AppModelHarness.h"
#include "settings/FakePrompter.h"
#include "support/FakeDesktop.h"
#include "support/FakeFileChooser.h"
#include "ui/settings/FormStepper.h"
#include "ui/settings/GoalSettingsState.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QThreadPool>
#include <QToolButton>

using namespace pendril;
using namespace pendril::test;

namespace {

// Defaults that count their writes.
class CountingDefaults : public MemoryDefaults {
public:
    // Counted before the value is passed on to the in-memory store, so tests compare counts taken
    // before and after an action.
    int writes = 0;
    void setValue(const QString& key, const DefaultsValue& value) override
    {
        ++writes;
        MemoryDefaults::setValue(key, value);
    }
};

// A started model over counting defaults and a Goals pane on it, given fake file chooser, prompter
// and desktop for the data section and a locale for the hour labels.
struct GoalsPane {
    ModelHarness h;
    std::shared_ptr<CountingDefaults> defaults = std::make_shared<CountingDefaults>();
    FakeFileChooser chooser;
    FakePrompter prompter;
    FakeDesktop desktop;
    std::unique_ptr<GoalSettings> pane;

    explicit GoalsPane(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates))
    {
        // Set before start(), so the model it starts reads and writes the counting defaults the
        // tests look at.
        h.defaults = defaults;
        h.start();
        pane = std::make_unique<GoalSettings>(
            *h.model, DataSection::Services{&chooser, &prompter, &desktop, {}, locale});
    }

    // A listing still running reads through the harness's files: it ends first.
    ~GoalsPane() { QThreadPool::globalInstance()->waitForDone(); }

    AppSettings& settings() { return h.model->settings(); }
    // The stepper's value label holds the text the tests compare with goalLabel.
    QString goalText() const { return pane->goalStepper()->valueLabel()->text(); }
};

} // namespace

TEST(GoalSettings, GoalLabelFollowsTheDurationRule)
{
    // Under an hour shows minutes only, whole hours drop the minutes: 90 gives 1h 30m, 60 gives
    // 1h, 600 gives 10h.
    const std::vector<std::pair<qint64, QString>> cases{
        {10, "Daily goal: 10m of focus"},    {50, "Daily goal: 50m of focus"},
        {60, "Daily goal: 1h of focus"},     {90, "Daily goal: 1h 30m of focus"},
        {125, "Daily goal: 2h 5m of focus"}, {600, "Daily goal: 10h of focus"},
    };
    for (const auto& [minutes, text] : cases) {
        EXPECT_EQ(GoalSettingsState::goalLabel(minutes), text) << minutes;
    }
}

TEST(GoalSettings, GoalStepsByTenFromWhereItIsWithinTheBounds)
{
    GoalsPane p;
    FormStepper& stepper = *p.pane->goalStepper();
    // The goal stored out of the box is 50 minutes.
    EXPECT_EQ(p.goalText(), "Daily goal: 50m of focus");
    const struct {
        qint64 stored;
        int direction;
        qint64 expected;
    } cases[] = {
        {50, +1, 60},   {50, -1, 40},   {15, +1, 25},   {15, -1, 10},   {20, -1, 10},
        {595, +1, 600}, {590, +1, 600}, {600, -1, 590}, {605, -1, 595},
    };
    // Steps of ten from the stored value, not snapped to a grid, then clamped to 10..600: 15 + 10
    // is 25, 15 - 10 is 5 so 10, 595 + 10 is 600, and 605, above the range, steps down to 595.
    for (const auto& c : cases) {
        p.settings().setDailyGoalMinutes(c.stored);
        (c.direction > 0 ? stepper.incrementButton() : stepper.decrementButton())->click();
        EXPECT_EQ(p.settings().dailyGoalMinutes(), c.expected) << c.stored << " " << c.direction;
        EXPECT_EQ(p.goalText(), GoalSettingsState::goalLabel(c.expected));
    }
    // At the ends the button that would leave the range is unavailable.
    p.settings().setDailyGoalMinutes(10);
    EXPECT_FALSE(stepper.decrementButton()->isEnabled());
    EXPECT_TRUE(stepper.incrementButton()->isEnabled());
    p.settings().setDailyGoalMinutes(600);
    EXPECT_TRUE(stepper.decrementButton()->isEnabled());
    EXPECT_FALSE(stepper.incrementButton()->isEnabled());
}

TEST(GoalSettings, DayStartOffersSevenHoursInTheLocalesForm)
{
    // US English labels hours 0 to 6 with AM; German uses two-digit 24-hour numbers.
    const std::vector<std::pair<QLocale, QStringList>> cases{
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"12 AM", "1 AM", "2 AM", "3 AM", "4 AM", "5 AM", "6 AM"}},
        {QLocale(QLocale::German, QLocale::Germany), {"00", "01", "02", "03", "04", "05", "06"}},
    };
    for (const auto& [locale, labels] : cases) {
        EXPECT_EQ(GoalSettingsState::hourLabels(locale), labels) << locale.name().toStdString();
        GoalsPane p(locale);
        QComboBox& picker = *p.pane->dayStartPicker();
        QStringList shown;
        for (int i = 0; i < picker.count(); ++i) {
            shown << picker.itemText(i);
        }
        EXPECT_EQ(shown, labels);
        // The items are hours 0 to 6 in order, so index 4 is the default day start of 4 AM, or 04.
        EXPECT_EQ(picker.currentIndex(), 4);
        // Emitting activated as a user's choice does writes hour 1, the item's index.
        picker.activated(1);
        EXPECT_EQ(p.settings().dayStartHour(), 1);
    }
}

TEST(GoalSettings, ModelChangesShowAtOnceAndWriteNothing)
{
    GoalsPane p;
    p.settings().setDailyGoalMinutes(120);
    p.settings().setDayStartHour(2);
    p.settings().setStreakFreezesEnabled(false);
    p.settings().setAutoClearCompletedTasks(false);
    // Taken after the four setters; processing events afterwards shows that following them queued
    // no write either.
    const int writes = p.defaults->writes;
    EXPECT_EQ(p.goalText(), "Daily goal: 2h of focus");
    EXPECT_EQ(p.pane->dayStartPicker()->currentIndex(), 2);
    EXPECT_FALSE(p.pane->freezesSwitch()->isChecked());
    EXPECT_FALSE(p.pane->clearTasksSwitch()->isChecked());
    QApplication::processEvents();
    EXPECT_EQ(p.defaults->writes, writes);

    // The user's clicks write.
    p.pane->freezesSwitch()->click();
    EXPECT_TRUE(p.settings().streakFreezesEnabled());
    p.pane->clearTasksSwitch()->click();
    EXPECT_TRUE(p.settings().autoClearCompletedTasks());
}

TEST(GoalSettings, PaneHoldsStreakTasksAndDataSectionsInOrder)
{
    GoalsPane p;
    // Three sections in order: Streak with its footer, Tasks with an empty footer, and Data, whose
    // footer ends with the line about staying on this computer.
    const QList<FormSection*> sections = p.pane->sections();
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[0]->header(), "Streak");
    EXPECT_EQ(sections[0]->footer(), GoalSettingsState::streakFooter);
    EXPECT_EQ(sections[1]->header(), "Tasks");
    EXPECT_EQ(sections[1]->footer(), "");
    EXPECT_EQ(sections[2]->header(), "Data");
    EXPECT_TRUE(sections[2]->footer().endsWith("Everything stays on this computer unless you "
                                               "move it."));
    // The data section widget sits inside the third section.
    EXPECT_EQ(p.pane->dataSection()->parent(), sections[2]);
}
