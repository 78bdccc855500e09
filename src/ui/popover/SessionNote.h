#pragma once

#include "core/time/Clock.h"
#include "ui/look/SpringAnimation.h"
#include "ui/popover/ClockGate.h"
#include "ui/popover/SessionNoteState.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace pendril {

class AppModel;

// The one line of small text under the popover's timer: a drift, a Do Not Disturb problem, a
// near meeting or the last session's focus score, whichever matters most now. Without a note it
// keeps one invisible line's height so the popover never jumps. The two Do Not Disturb notes open
// the main window on the focus pane.
class SessionNote : public QWidget {
    Q_OBJECT

public:
    // The widest the line gets: the popover's row width.
    static constexpr int maximumLineWidth = 316;

    // `model` must outlive the note; `clock` gives the moment the meeting texts count from.
    explicit SessionNote(AppModel& model, Clock clock = systemClock(), QWidget* parent = nullptr);

    // Brings the main window forward; the host sets it when there is a window coordinator.
    // Unset, the Do Not Disturb notes do nothing when clicked.
    std::function<void()> bringWindowForward;

    const std::optional<SessionNoteState::Note>& note() const { return m_note; }
    // The symbol and text together, centred in the widget: the line's click area.
    QRect lineRect() const;
    // The text as drawn, cut to the line's width.
    QString shownText() const;

    // Reads the model again; every input signal and tick calls it.
    void refresh();
    // Off while the popover is hidden: the clock's ticks are skipped until it shows again.
    void setFollowsClock(bool follows) { m_clock.setOpen(follows); }

    // Takes the inputs from `inputs` instead of the model, for drawing the line from a fixture.
    using InputSource = std::function<SessionNoteInputs(const QDateTime& now)>;
    void setInputSource(InputSource inputs);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void runAction();
    void paintNote(QPainter& painter, const std::optional<SessionNoteState::Note>& note,
                   double opacity) const;
    QRect lineRectFor(const std::optional<SessionNoteState::Note>& note) const;
    QString elided(const std::optional<SessionNoteState::Note>& note) const;

    SessionNoteInputs inputs() const;

    AppModel& m_model;
    Clock m_now;
    InputSource m_inputs;
    std::optional<SessionNoteState::Note> m_note;
    std::optional<SessionNoteState::Note> m_previous;
    // 0 shows the previous note, 1 the current one.
    SpringAnimation m_change;
    ClockGate m_clock{[this] { refresh(); }};

    friend class SessionNoteAccessible;
};

} // namespace pendril
