#pragma once

#include "ui/look/SpringAnimation.h"

#include <QString>
#include <QWidget>

namespace pendril {

// Today's focus minutes against the daily goal: a ring that fills clockwise from twelve o'clock,
// with the minutes and the goal inside.
class RollingText;

class GoalRing : public QWidget {
    Q_OBJECT

public:
    // The ring's square; its stroke lies half outside, so the widget leaves room around it.
    static constexpr double diameter = 40;
    static constexpr double lineWidth = 3.5;

    explicit GoalRing(QWidget* parent = nullptr);

    void setValues(qint64 minutes, qint64 goal);
    qint64 minutes() const { return m_minutes; }
    qint64 goal() const { return m_goal; }
    // The arc's length as drawn now, which springs towards fraction().
    double shownFraction() const { return m_arc.value(); }

    // minutes / max(goal, 1), at most 1.
    static double fraction(qint64 minutes, qint64 goal);
    // "Today: 35m of your 50m goal".
    static QString tooltip(qint64 minutes, qint64 goal);
    // "/50m".
    static QString goalText(qint64 goal);

    // The ring's square, centred in the widget.
    QRectF ringRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeMinutes();

    qint64 m_minutes = 0;
    qint64 m_goal = 1;
    SpringAnimation m_arc;
    // The minutes count up with rolling digits.
    RollingText* m_minutesText;
};

} // namespace pendril
