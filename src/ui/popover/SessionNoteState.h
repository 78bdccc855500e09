#pragma once

#include "core/records/AppUsage.h"
#include "core/records/Phase.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

#include <optional>

namespace pendril {

class AppModel;

// Everything the note line reads, taken from the model and its services at one moment.
struct SessionNoteInputs {
    // The services' state; none where the service is missing.
    std::optional<QString> driftAppName;
    std::optional<QList<AppUsage>> lastUsage;
    std::optional<QString> focusModeProblem;
    std::optional<QString> focusModeLastError;
    struct Event {
        QString title;
        QDateTime start;
    };
    std::optional<Event> nextEvent;

    // The timer: idle, running or paused (neither idle nor running).
    bool isIdle = true;
    bool isRunning = false;
    Phase phase = Phase::focus;
    double remaining = 0;
    double focusMinutes = 25;
    bool sessionWasShortened = false;

    // The settings.
    bool focusModeEnabled = false;
    bool fitSessionsToCalendar = true;
    qint64 meetingBufferMinutes = 2;
    QSet<QString> distractingSet;

    QDateTime now;

    static SessionNoteInputs of(AppModel& model, const QDateTime& now);
};

// The one note the line under the timer shows, chosen in a fixed order: a drift, a Do Not
// Disturb problem, a near meeting, then how focused the last session was.
struct SessionNoteState {
    enum class Action { none, openFocusPane };

    struct Note {
        // A symbol name; empty for none.
        QString symbol;
        // One line: outside text (app, site and event names) with its line breaks as blanks.
        QString text;
        bool emphasized = false;
        Action action = Action::none;

        friend bool operator==(const Note&, const Note&) = default;
    };

    // The note to show now, none when nothing applies. Times use `locale`'s short time format
    // in the local time zone.
    static std::optional<Note> note(const SessionNoteInputs& inputs,
                                    const QLocale& locale = QLocale());
    static std::optional<Note> focusModeNote(const SessionNoteInputs& inputs);
    static std::optional<Note> meetingNote(const SessionNoteInputs& inputs, const QLocale& locale);
    static std::optional<Note> focusScoreNote(const SessionNoteInputs& inputs);

    // Events 90 minutes away or more show no note while the timer is idle.
    static constexpr qint64 meetingHorizonMinutes = 89;
};

} // namespace pendril
