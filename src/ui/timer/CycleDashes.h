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
    // The time between two frames of the pulse.
    static constexpr int pulseFrameMs = 33;

    explicit CycleDashes(QWidget* parent = nullptr);

    void setValues(Phase phase, qint64 position, qint64 length, bool isRunning, bool reduceMotion);

    const CycleDashesState& state() const { return m_state; }
    bool isPulsing() const;
    // The current pulse opacity (the low end when not pulsing).
    double pulseOpacity() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool wantsPulse() const;
    void syncPulse();

    CycleDashesState m_state;
    // The pulse's clock and its frames: thirty a second keep a swing of a dash this small smooth,
    // at half the repaints of the animation driver's sixty (each repaints the face under it).
    QElapsedTimer m_pulseClock;
    QTimer m_pulseFrames;
};

} // namespace pendril
