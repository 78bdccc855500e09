#pragma once

#include <QObject>
#include <QSet>
#include <QtGlobal>

namespace pendril {

// What the views on screen need of a running phase's clock, so that the program wakes only for
// a change someone can see: each second while anything shows the time to the second (the
// tray's clock, an open popover), else only when the tray's dial steps, and at the phase's end.
// The tray, the popover and any other view report into it; the ticker asks it when to wake.
class ClockDemand : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether `viewer` shows the remaining time to the second now. A viewer that is destroyed
    // stops counting.
    void setShowsSeconds(QObject* viewer, bool shows);
    // Also true until the tray has said what it shows: without word from it, the seconds may
    // well show.
    bool secondsShown() const { return !m_secondViewers.isEmpty() || m_dialSteps < 0; }

    // The dial's steps over a phase: it shows the share left rounded to one of `steps` parts
    // (0: no dial shows). The tray says it once it is up.
    void setDialSteps(int steps);
    int dialSteps() const { return m_dialSteps; }

    // Milliseconds from now to the next change that shows, for a phase with `leftMs` of
    // `durationMs` to run: the next whole second of the time left, or the next dial step, and
    // never past the end. 0 at or after the end.
    qint64 msToNextChange(qint64 leftMs, qint64 durationMs) const;

signals:
    // Something now shows the seconds, or nothing does any more, or the dial changed its steps.
    void changed();

private:
    QSet<QObject*> m_secondViewers;
    // None yet.
    int m_dialSteps = -1;
};

} // namespace pendril
