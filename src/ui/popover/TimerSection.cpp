/*
 * Lays out the popover's centre column and keeps the timer face in step with the engine and the
 * settings. follow() reads the engine into one TimerFaceValues snapshot, derives progress from
 * remaining and the current duration, and hands the whole snapshot to the face. Engine state
 * changes and settings changes call follow() at once. Now ticks go through m_clock, and
 * setFollowsClock opens or closes that gate together with the note's own.
 */
#include "TimerSection.h"

#include "app/AppModel.h"
#include "app/Windows.h"
#include "ui/popover/CurrentTaskPicker.h"
#include "ui/popover/SessionNote.h"
#include "ui/timer/TimerFace.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pendril {

TimerSection::TimerSection(AppModel& model, Windows* windows, Clock clock, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_face(new TimerFace(model.settings(), this))
    , m_picker(new CurrentTaskPicker(model, this))
    , m_note(new SessionNote(model, std::move(clock), this))
{
    // Without windows the note's bringWindowForward callback is left unset.
    if (windows != nullptr) {
        m_note->bringWindowForward = [windows] { windows->show(Pane::focus); };
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(m_face, 0, Qt::AlignHCenter);
    column->addWidget(m_picker, 0, Qt::AlignHCenter);
    column->addWidget(m_note, 0, Qt::AlignHCenter);

    TimerEngine& engine = model.engine();
    // Each engine change that alters what the face shows refreshes it straight away.
    for (const auto signal :
         {&TimerEngine::phaseChanged, &TimerEngine::statusChanged,
          &TimerEngine::plannedDurationChanged, &TimerEngine::completedFocusSessionsChanged}) {
        connect(&engine, signal, this, &TimerSection::follow);
    }
    // Ticks reach follow() only while the gate is open.
    connect(&engine, &TimerEngine::nowChanged, this, [this] { m_clock.tick(); });
    // While idle the face shows the configured length, so a change of it shows at once.
    AppSettings& settings = model.settings();
    for (const auto signal :
         {&AppSettings::timerStyleChanged, &AppSettings::focusMinutesChanged,
          &AppSettings::shortBreakMinutesChanged, &AppSettings::longBreakMinutesChanged,
          &AppSettings::sessionsBeforeLongBreakChanged}) {
        connect(&settings, signal, this, &TimerSection::follow);
    }
    follow();
}

void TimerSection::setReduceMotion(bool on)
{
    m_face->setReduceMotion(on);
}

void TimerSection::setFollowsClock(bool follows)
{
    m_clock.setOpen(follows);
    m_note->setFollowsClock(follows);
}

void TimerSection::follow()
{
    TimerEngine& engine = m_model.engine();
    const double duration = engine.currentDuration();
    double progress = 0;
    if (duration > 0) {
        // Progress is the elapsed share, e.g. duration 1500 with 600 left gives 1 − 0.4 = 0.6. A
        // zero or negative duration leaves 0, NaN becomes 0, and values outside 0..1 are clamped.
        const double quotient = 1 - engine.remaining() / duration;
        progress = std::isnan(quotient) ? 0 : std::clamp(quotient, 0.0, 1.0);
    }
    TimerFaceValues values;
    values.style = m_model.settings().timerStyle();
    values.remaining = engine.remaining();
    values.progress = progress;
    values.phase = engine.phase();
    values.isRunning = engine.isRunning();
    values.isPaused = engine.isPaused();
    values.cyclePosition = engine.cyclePosition();
    values.cycleLength = engine.config().sessionsBeforeLongBreak;
    // Only an idle engine gets an onEditMinutes callback; otherwise the field stays empty.
    if (engine.isIdle()) {
        // The phase is read when the minutes commit, not when the edit began.
        values.onEditMinutes = [&settings = m_model.settings(), &engine](qint64 minutes) {
            settings.setMinutes(minutes, engine.phase());
        };
    }
    // The snapshot is moved in whole, so the face receives one consistent set of values per
    // update.
    m_face->setValues(std::move(values));
}

} // namespace pendril
