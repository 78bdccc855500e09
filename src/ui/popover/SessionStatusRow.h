#pragma once

#include "core/records/Phase.h"
#include "ui/look/SpringAnimation.h"
#include "ui/popover/ClockGate.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QWidget>

namespace pendril {

class AppModel;

// The line under the header that says where the user is in the cycle and what the timer does:
// "Session 2 of 4", a break's name, then " · paused" or " · ends 14:35". The text cross-fades
// only when its words or the shown end minute change, not on every tick.
class SessionStatusRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int fontSize = 12;

    // What the row reads of the timer.
    struct Inputs {
        Phase phase = Phase::focus;
        bool idle = true;
        bool paused = false;
        qint64 cyclePosition = 1;
        qint64 sessionsBeforeLongBreak = 4;
        // The engine's now and the seconds left; the end is their sum.
        QDateTime now;
        double remaining = 0;
    };

    // The end time in the locale's short time format, in the local time zone.
    static QString text(const Inputs& inputs, const QLocale& locale);

    // Reads the default QLocale (tests set it), never the system's directly.
    explicit SessionStatusRow(AppModel& model, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Off while the popover is hidden: the clock's ticks are skipped until it shows again.
    void setFollowsClock(bool follows) { m_clock.setOpen(follows); }
    // 0 just after a change of text, 1 once the new text fully shows.
    double fade() const { return m_fade.value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    AppModel& m_model;
    QString m_text;
    QString m_previous;
    SpringAnimation m_fade;
    ClockGate m_clock{[this] { follow(); }};
};

} // namespace pendril
