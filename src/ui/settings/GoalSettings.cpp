/*
 * Builds the goal pane's streak, tasks and data sections, binding each control to an AppSettings
 * value through bind. The public constructor takes the model and services from the window
 * environment and delegates to the private one. When the environment offers a file-chooser
 * factory, it then makes the chooser and hands it to the data section. The pane keeps the chooser
 * in m_chooser.
 */
#include "GoalSettings.h"

#include "FormBinding.h"
#include "FormStepper.h"
#include "GoalSettingsState.h"
#include "app/AppModel.h"
#include "settings/AppSettings.h"
#include "ui/window/WindowEnvironment.h"

namespace pendril {

namespace {

// Copies the environment's service pointers, locale and calendar into the data section's bundle.
// The pointers come from get(), so the environment keeps ownership of them.
DataSection::Services servicesOf(const WindowEnvironment& environment)
{
    DataSection::Services services;
    services.prompter = environment.prompter.get();
    services.desktop = environment.desktop.get();
    services.locale = environment.locale;
    services.calendar = environment.calendar;
    return services;
}

} // namespace

GoalSettings::GoalSettings(const WindowEnvironment& environment, QWidget* parent)
    : GoalSettings(*environment.model, servicesOf(environment), parent)
{
    // m_data already exists here, because the delegated constructor has finished.
    if (environment.makeFileChooser) {
        m_chooser = environment.makeFileChooser(this);
        m_data->setFileChooser(m_chooser.get());
    }
}

GoalSettings::~GoalSettings() = default;

GoalSettings::GoalSettings(AppModel& model, DataSection::Services services, QWidget* parent)
    : SettingsForm(parent)
{
    using namespace GoalSettingsState;
    AppSettings& settings = model.settings();

    FormSection* streak = addSection(streakHeader, streakFooter);
    // The label is empty because the stepper's own text becomes the row's label through
    // showTextAsLabel.
    m_goal = streak->addStepper({},
                                bind(settings, &AppSettings::dailyGoalMinutes,
                                     &AppSettings::setDailyGoalMinutes,
                                     &AppSettings::dailyGoalMinutesChanged),
                                minimumGoal, maximumGoal, goalStep, &goalLabel);
    // The goal is the row's label: at the leading edge in the labels' colour, buttons trailing.
    m_goal->showTextAsLabel();
    QList<FormOption<qint64>> hours;
    // One option for each whole hour from firstDayStartHour through lastDayStartHour, each
    // labelled for the locale. A stored hour outside that span shows no item in the popup.
    for (int hour = firstDayStartHour; hour <= lastDayStartHour; ++hour) {
        hours << FormOption<qint64>{hour, hourLabel(hour, services.locale)};
    }
    m_dayStart =
        streak->addPopup(dayStartLabel, hours,
                         bind(settings, &AppSettings::dayStartHour, &AppSettings::setDayStartHour,
                              &AppSettings::dayStartHourChanged));
    m_freezes = streak->addSwitch(freezesLabel, bind(settings, &AppSettings::streakFreezesEnabled,
                                                     &AppSettings::setStreakFreezesEnabled,
                                                     &AppSettings::streakFreezesEnabledChanged));

    FormSection* tasks = addSection(tasksHeader);
    m_clearTasks =
        tasks->addSwitch(clearTasksLabel, bind(settings, &AppSettings::autoClearCompletedTasks,
                                               &AppSettings::setAutoClearCompletedTasks,
                                               &AppSettings::autoClearCompletedTasksChanged));

    // The data section fills a new section of its own. The services are moved in, so they must not
    // be used after this line.
    m_data = new DataSection(addSection(DataSectionState::header), model, std::move(services));
}

} // namespace pendril
