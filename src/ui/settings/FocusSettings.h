#pragma once

#include "SettingsForm.h"
#include "settings/SettingsOptions.h"
#include "ui/window/WindowEnvironment.h"

class QLabel;

namespace pendril {

class AppSettings;
class CalendarSection;
class DistractingSitesSection;
class FormListBlock;
class FormStepper;
class FocusModeSection;
class AddAppMenu;

// The Focus pane: how the focus guard reacts and after how long, the distracting apps, the
// distracting websites, Do Not Disturb and the calendar. Nothing is hidden for the guard's mode:
// the lists stay editable while it is off.
class FocusSettings : public SettingsForm {
    Q_OBJECT

public:
    // At most this many apps are listed; more are not added.
    static constexpr qsizetype maxApps = 200;

    explicit FocusSettings(const WindowEnvironment& environment, QWidget* parent = nullptr);

    // The caption under the mode picker for a mode.
    static QString caption(FocusGuardMode mode);

    // Appends the app unless it is listed or the list is full; then nothing is written.
    void addApp(const QString& appID);
    void removeApp(const QString& appID);

    FormSection* guardSection() const { return m_guard; }
    FormStepper* graceStepper() const { return m_grace; }
    // The note that the guard can't see the app in front here; null where it can.
    QLabel* frontAppNote() const { return m_frontAppNote; }
    FormListBlock* appRows() const { return m_apps; }
    AddAppMenu* addAppMenu() const { return m_addApp; }
    DistractingSitesSection* sites() const { return m_sites; }
    FocusModeSection* focusMode() const { return m_focusMode; }
    CalendarSection* calendar() const { return m_calendar; }

private:
    void showMode();
    void showApps();
    void addFrontAppNote();

    AppModel& m_model;
    AppSettings& m_settings;
    FormSection* m_guard = nullptr;
    FormStepper* m_grace = nullptr;
    QLabel* m_frontAppNote = nullptr;
    FormListBlock* m_apps = nullptr;
    AddAppMenu* m_addApp = nullptr;
    DistractingSitesSection* m_sites = nullptr;
    FocusModeSection* m_focusMode = nullptr;
    CalendarSection* m_calendar = nullptr;
};

} // namespace pendril
