#pragma once

#include "ui/timer/CycleDashesState.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace pendril {

// The dashes under the clock, one per focus phase of the cycle. The current dash of a running
// focus phase pulses; the pulse runs only while the row is visible.
class CycleDashes : public QWidget {
    Q_OBJECT

public:
    // The pulse is drawn in this many steps of opacity each way. A dash this small shows no finer
    // step, and each step is one repaint: sixteen a swing keep it smooth at about eleven frames
    // a second, where a frame clock would draw thirty or sixty.
    static constexpr int pulseSteps = 16;

    explicit CycleDashes(QWidget* parent = nullptr);

    void setValues(Phase phase, qint64 position, qint64 length, bool isRunning, bool reduceMotion);

    const CycleDashesState& state() const { return m_state; }
    bool isPulsing() const { return m_pulsing; }
    // The current pulse opacity (the low end when not pulsing).
    double pulseOpacity() const;

    // The opacity drawn `ms` into the pulse, on its steps: it starts low, eases up for a swing
    // and down for the next.
    static double pulseOpacityAt(qint64 ms);
    // The first moment after `ms` at which the drawn opacity changes.
    static qint64 nextPulseStepAt(qint64 ms);

    // A repaint nearby is under way (a frame of the rolling clock): a step of the pulse due
    // before the next such frame is drawn with it, rather than on a wake-up of its own.
    void takeFrame(qint64 withinMs);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool wantsPulse() const;
    void syncPulse();
    void schedulePulseStep();

    CycleDashesState m_state;
    // The pulse's clock, and one timer set for its next step.
    QElapsedTimer m_pulseClock;
    QTimer m_pulseStep;
    bool m_pulsing = false;
    // The moment of the pulse that is drawn, on the pulse's clock.
    qint64 m_pulseAt = 0;
};

} // namespace pendril
