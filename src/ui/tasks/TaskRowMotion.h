#pragma once

#include "ui/look/SpringAnimation.h"

#include <QObject>
#include <QPointer>

namespace pendril {

class TaskRow;

// How a made row of the list moves: its top and its opacity, each on the list's spring or
// jumping where nothing is to be seen moving. The row is drawn at its opacity as it changes;
// where it stands is the stack's to apply (it knows the width), told by topChanged().
class TaskRowMotion : public QObject {
    Q_OBJECT

public:
    explicit TaskRowMotion(TaskRow& row);

    // Where the row stands now, on its way or not.
    double top() const { return m_top.value(); }
    // Puts the row at `top` at once.
    void jumpTo(int top);
    // Slides the row to `top`; without `animated`, or while the row waits to fade in from
    // nothing, it is there at once.
    void slideTo(int top, bool animated);
    // Fades the row to `opacity`, or shows it so at once.
    void fadeTo(qreal opacity, bool animated);

    // Whether the top or the opacity is on its way.
    bool isMoving() const;
    bool isFading() const;

signals:
    void topChanged();
    // The top stopped, where it was going or elsewhere.
    void topStopped();
    void opacityStopped();

private:
    void applyOpacity(qreal opacity);

    QPointer<TaskRow> m_row;
    SpringAnimation m_top;
    SpringAnimation m_opacity;
};

} // namespace pendril
