#pragma once

#include "DataSection.h"
#include "SettingsForm.h"

#include <memory>

namespace pendril {

class AppModel;
class FormStepper;
struct WindowEnvironment;

// The Goals pane: the daily goal, the hour a new day starts, streak freezes and the clearing of
// completed tasks, each written to the settings at once; then the data section.
class GoalSettings : public SettingsForm {
    Q_OBJECT

public:
    // In the window: the model and the services from its environment.
    explicit GoalSettings(const WindowEnvironment& environment, QWidget* parent = nullptr);
    GoalSettings(AppModel& model, DataSection::Services services, QWidget* parent = nullptr);
    ~GoalSettings() override;

    FormStepper* goalStepper() const { return m_goal; }
    QComboBox* dayStartPicker() const { return m_dayStart; }
    MonoSwitch* freezesSwitch() const { return m_freezes; }
    MonoSwitch* clearTasksSwitch() const { return m_clearTasks; }
    DataSection* dataSection() const { return m_data; }

private:
    // The pane's own chooser, when it made one; the data section uses it.
    std::unique_ptr<FileChooser> m_chooser;
    FormStepper* m_goal;
    QComboBox* m_dayStart;
    MonoSwitch* m_freezes;
    MonoSwitch* m_clearTasks;
    DataSection* m_data;
};

} // namespace pendril
