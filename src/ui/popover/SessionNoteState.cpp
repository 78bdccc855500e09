/*
 * Builds a snapshot of inputs from the model, then picks the one note to show from that snapshot.
 * of copies the timer, the settings and each present service's state at a given moment. note then
 * tries the drift, Do Not Disturb, meeting and focus-score notes in that order and returns the
 * first that applies. The choosers read only the inputs and the locale, so a widget or a test
 * fixture can compute a note without a live model. App, site and event names are flattened to one
 * line before they enter a note's text.
 */
#include "ui/popover/SessionNoteState.h"

#include "app/AppModel.h"
#include "core/stats/FocusScore.h"
#include "core/time/LocaleFormat.h"
#include "core/time/TimeFormat.h"
#include "core/timer/SessionFit.h"
#include "focus/CalendarWatcher.h"
#include "focus/FocusGuard.h"
#include "focus/FocusModeController.h"

#include <QStringList>

#include <cmath>

namespace pendril {

namespace {

// A middle dot with a space on each side, joining a note's parts, as in "Do Not Disturb isn't set
// up · Fix".
const QString separator = QStringLiteral(" \u00B7 ");

// Outside names may hold line breaks; the note is one line.
QString oneLine(QString text)
{
    // Replaced one for one, so the length is unchanged; other control characters pass through.
    for (QChar& c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') ||
            c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

// Halves away from zero, as the progress tab rounds too.
qint64 percent(double fraction)
{
    // 0.875 becomes 87.5 and rounds to 88; 0.125 gives 13.
    return static_cast<qint64>(std::round(fraction * 100));
}

} // namespace

SessionNoteInputs SessionNoteInputs::of(AppModel& model, const QDateTime& now)
{
    SessionNoteInputs inputs;
    // A missing service leaves its optionals empty, so its notes never apply.
    if (const FocusGuard* guard = model.focusGuard()) {
        inputs.driftAppName = guard->driftAppName();
        inputs.lastUsage = guard->lastUsage();
    }
    if (const FocusModeController* focusMode = model.focusMode()) {
        inputs.focusModeProblem = focusMode->problem();
        inputs.focusModeLastError = focusMode->lastError();
    }
    if (const CalendarWatcher* calendar = model.calendar()) {
        // Only the title and start are copied; the meeting note needs nothing else.
        if (const auto& event = calendar->nextEvent()) {
            inputs.nextEvent = Event{event->title, event->start};
        }
    }
    const TimerEngine& engine = model.engine();
    inputs.isIdle = engine.isIdle();
    inputs.isRunning = engine.isRunning();
    inputs.phase = engine.phase();
    inputs.remaining = engine.remaining();
    inputs.focusMinutes = engine.config().focusMinutes;
    inputs.sessionWasShortened = model.sessionWasShortened();
    const AppSettings& settings = model.settings();
    inputs.focusModeEnabled = settings.focusModeEnabled();
    inputs.fitSessionsToCalendar = settings.fitSessionsToCalendar();
    inputs.meetingBufferMinutes = settings.meetingBufferMinutes();
    inputs.distractingSet = settings.distractingSet();
    // The caller's moment, which the meeting arithmetic uses for both the session end and the
    // countdown.
    inputs.now = now;
    return inputs;
}

std::optional<SessionNoteState::Note> SessionNoteState::note(const SessionNoteInputs& inputs,
                                                             const QLocale& locale)
{
    // A drift wins over every other note, whatever the timer state; it is emphasized but does
    // nothing when clicked.
    if (inputs.driftAppName) {
        return Note{QStringLiteral("exclamationmark.circle"),
                    oneLine(*inputs.driftAppName) + QStringLiteral(" is on your distractions list"),
                    true, Action::none};
    }
    // Do Not Disturb comes next, then a meeting, then the focus score.
    if (auto focusMode = focusModeNote(inputs)) {
        return focusMode;
    }
    if (auto meeting = meetingNote(inputs, locale)) {
        return meeting;
    }
    return focusScoreNote(inputs);
}

std::optional<SessionNoteState::Note>
SessionNoteState::focusModeNote(const SessionNoteInputs& inputs)
{
    // With focus mode off, neither its problem nor its last error is shown.
    if (!inputs.focusModeEnabled) {
        return std::nullopt;
    }
    // A setup problem shows in any timer state; the error below needs a running timer.
    if (inputs.focusModeProblem) {
        return Note{QStringLiteral("moon"),
                    QStringLiteral("Do Not Disturb isn't set up") + separator +
                        QStringLiteral("Fix"),
                    true, Action::openFocusPane};
    }
    // Any failure counts while running, even one from switching off: the user sees it then.
    if (inputs.isRunning && inputs.focusModeLastError) {
        return Note{QStringLiteral("moon"),
                    QStringLiteral("Do Not Disturb didn't turn on") + separator +
                        QStringLiteral("Details"),
                    true, Action::openFocusPane};
    }
    return std::nullopt;
}

std::optional<SessionNoteState::Note> SessionNoteState::meetingNote(const SessionNoteInputs& inputs,
                                                                    const QLocale& locale)
{
    // Meeting notes need a focus phase, whether idle, running or paused.
    if (inputs.phase != Phase::focus || !inputs.nextEvent) {
        return std::nullopt;
    }
    const QString title = oneLine(inputs.nextEvent->title);
    const QDateTime& start = inputs.nextEvent->start;
    QString text;
    // Running or paused: the note is about this session.
    if (!inputs.isIdle) {
        if (inputs.sessionWasShortened) {
            text = QStringLiteral("Ends before ") + title;
        } else {
            // The session ends at now plus remaining, rounded to milliseconds. With now 10:00 and
            // 1500 s left the end is 10:25, so a meeting at 10:20 shows "<title> at 10:20" and one
            // at 10:30 shows nothing.
            const QDateTime end =
                inputs.now.addMSecs(static_cast<qint64>(std::llround(inputs.remaining * 1000)));
            if (!(start < end)) {
                return std::nullopt;
            }
            text = title + QStringLiteral(" at ") +
                   LocaleFormat::shortTime(start.toLocalTime().time(), locale);
        }
    } else {
        // Idle: whole minutes until the start, floored. 89 min 59 s gives 89 and shows; exactly 90
        // min is hidden. A start 30 s away floors to 0, and one already begun goes negative; both
        // are shown as 1 minute.
        const double seconds = static_cast<double>(inputs.now.msecsTo(start)) / 1000;
        const auto minutes = static_cast<qint64>(std::floor(seconds / 60));
        if (minutes > meetingHorizonMinutes) {
            return std::nullopt;
        }
        text = title + QStringLiteral(" in ") + TimeFormat::duration(std::max<qint64>(minutes, 1));
        if (inputs.fitSessionsToCalendar) {
            // The focus length is at least one second, given in seconds like the buffer. Only a
            // shorten verdict adds text, with minutes truncated: 1170 s reads "next session 19
            // min".
            const double duration = std::max(inputs.focusMinutes, 1.0 / 60) * 60;
            const SessionFit fit = SessionFit::evaluate(
                inputs.now, duration, start, static_cast<double>(inputs.meetingBufferMinutes) * 60);
            if (fit.kind() == SessionFit::Kind::shorten) {
                text += separator + QStringLiteral("next session ") +
                        QString::number(static_cast<qint64>(fit.seconds() / 60)) +
                        QStringLiteral(" min");
            }
        }
    }
    return Note{QStringLiteral("calendar"), text, false, Action::none};
}

std::optional<SessionNoteState::Note>
SessionNoteState::focusScoreNote(const SessionNoteInputs& inputs)
{
    // Never while a focus phase runs or is paused.
    if ((!inputs.isIdle && inputs.phase == Phase::focus) || !inputs.lastUsage) {
        return std::nullopt;
    }
    // Reached when idle in any phase or during a break, with usage recorded.
    QStringList parts;
    // The score part appears only when compute returns one; the usage part can stand alone.
    if (const auto score = FocusScore::compute(*inputs.lastUsage, inputs.distractingSet)) {
        parts << QStringLiteral("Focused ") + QString::number(percent(*score)) +
                     QStringLiteral("%");
    }
    // Only the first entry in the list's order that isn't away is named.
    for (const AppUsage& usage : *inputs.lastUsage) {
        if (usage.isAway()) {
            continue;
        }
        // NaN counts as 0, and minutes are capped at 1e15 before the cast so it stays in qint64's
        // range; at least 1 is shown, so 45 s reads as 1 minute.
        const double seconds = std::isnan(usage.seconds) ? 0 : usage.seconds;
        const auto minutes = std::max<qint64>(static_cast<qint64>(std::min(seconds / 60, 1e15)), 1);
        parts << oneLine(usage.name) + QLatin1Char(' ') + TimeFormat::duration(minutes);
        break;
    }
    // No score and no present usage: no note.
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return Note{QStringLiteral("scope"), parts.join(separator), false, Action::none};
}

} // namespace pendril
