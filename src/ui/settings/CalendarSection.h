#pragma once

#include "FormSection.h"
#include "ui/window/WindowEnvironment.h"

namespace pendril {

class AppSettings;
class CalendarWatcher;
class FormCaption;
class FormDisclosure;
class FormStepper;
class MonoSwitch;

// "Calendar": the switch, and while it is on either the refused-access notice or the shortening
// switch, the buffer stepper and one switch per calendar, or, once the calendars were looked
// for and none was found, where they are looked for. A calendar counts unless its id is
// ignored; ids of calendars not listed here are kept as they are.
class CalendarSection : public FormSection {
    Q_OBJECT

public:
    explicit CalendarSection(const WindowEnvironment& environment, QWidget* parent = nullptr);

    // Off appends the id without looking; on removes every equal id.
    void setCounts(const QString& calendarID, bool counts);

    MonoSwitch* enableSwitch() const { return m_enable; }
    QWidget* deniedRow() const { return m_deniedRow; }
    MonoSwitch* fitSwitch() const { return m_fit; }
    FormStepper* bufferStepper() const { return m_buffer; }
    // Says that no calendar was found, and where; hidden otherwise.
    FormCaption* noCalendarsNote() const { return m_noCalendars; }
    // Null while no calendar is listed.
    FormDisclosure* calendars() const { return m_calendars; }
    // The calendar switches, in the watcher's order.
    QList<MonoSwitch*> calendarSwitches() const { return m_switches; }

private:
    void showState();
    void showCalendars();

    AppSettings& m_settings;
    CalendarWatcher* m_watcher;
    MonoSwitch* m_enable = nullptr;
    QWidget* m_deniedRow = nullptr;
    MonoSwitch* m_fit = nullptr;
    FormStepper* m_buffer = nullptr;
    FormCaption* m_noCalendars = nullptr;
    FormDisclosure* m_calendars = nullptr;
    QList<MonoSwitch*> m_switches;
    bool m_expanded = false;
};

} // namespace pendril
