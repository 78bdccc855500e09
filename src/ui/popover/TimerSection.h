#pragma once

#include <QWidget>

namespace pendril {

class AppModel;
class CurrentTaskPicker;
class TimerFace;

// The centre of the popover: the timer face with its editable minutes, the current-task picker
// and the note line, stacked. The one thing it changes is the length of the selected phase, from
// minutes typed on the idle face.
class TimerSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    // `model` must outlive the section.
    explicit TimerSection(AppModel& model, QWidget* parent = nullptr);

    void setReduceMotion(bool on);

    TimerFace* face() const { return m_face; }
    CurrentTaskPicker* picker() const { return m_picker; }
    QWidget* note() const { return m_note; }

private:
    void follow();

    AppModel& m_model;
    TimerFace* m_face;
    CurrentTaskPicker* m_picker;
    QWidget* m_note;
};

} // namespace pendril
