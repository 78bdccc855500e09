#pragma once

#include "core/time/Clock.h"
#include "ui/popover/ClockGate.h"

#include <QWidget>

namespace pendril {

class AppModel;
class CurrentTaskPicker;
class SessionNote;
class TimerFace;
class Windows;

// The centre of the popover: the timer face with its editable minutes, the current-task picker
// and the note line, stacked. The one thing it changes is the length of the selected phase, from
// minutes typed on the idle face.
class TimerSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    // `model` and `windows` must outlive the section; without `windows` the note's clickable
    // notes do nothing. `clock` gives the moment the note's meeting texts count from.
    explicit TimerSection(AppModel& model, Windows* windows = nullptr, Clock clock = systemClock(),
                          QWidget* parent = nullptr);

    void setReduceMotion(bool on);
    // Off while the popover is hidden: the clock's ticks are skipped until it shows again.
    void setFollowsClock(bool follows);

    TimerFace* face() const { return m_face; }
    CurrentTaskPicker* picker() const { return m_picker; }
    SessionNote* note() const { return m_note; }

private:
    void follow();

    AppModel& m_model;
    TimerFace* m_face;
    CurrentTaskPicker* m_picker;
    SessionNote* m_note;
    ClockGate m_clock{[this] { follow(); }};
};

} // namespace pendril
