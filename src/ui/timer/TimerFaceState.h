#pragma once

#include "core/records/Phase.h"
#include "settings/SettingsOptions.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace pendril {

// What the host hands the timer face on every redraw; the face keeps no timer state of its own.
struct TimerFaceValues {
    TimerStyle style = TimerStyle::ring;
    // Seconds left in the phase (the full length while idle).
    double remaining = 0;
    // Fraction of the phase done, 0...1.
    double progress = 0;
    Phase phase = Phase::focus;
    bool isRunning = false;
    // Idle is neither running nor paused.
    bool isPaused = false;
    // 1-based place in the long-break cycle, and focus phases per cycle.
    qint64 cyclePosition = 1;
    qint64 cycleLength = 4;
    // Present only while typed minutes may be applied; receives whole minutes, at least 1.
    std::function<void(qint64)> onEditMinutes;
};

// How a change of progress moves the arc or the bar.
enum class ProgressAnimation {
    none,   // Reduce Motion: jump
    linear, // running: one tick long, so the arc moves continuously between ticks
    spring, // idle or paused (reset, skip): spring back without bounce
};

// The face's view state: everything drawn that follows from the values alone. Geometry that the
// progress animation moves is given as functions of the shown progress.
struct TimerFaceState {
    QString caption;
    // Opacity of the ring's progress layer and of the bar's fill and head.
    double arcOpacity = 1;
    int height = 0;
    // The clock's designed size; the face takes a smaller one where the hours form would not
    // fit its look.
    int timeSize = 0;
    // The progress to move towards, clamped to 0...1 (NaN counts as 0).
    double progress = 0;
    ProgressAnimation progressAnimation = ProgressAnimation::none;
    bool editable = false;

    static TimerFaceState of(const TimerFaceValues& values, bool reduceMotion);

    // 188 (ring), 128 (bar), 132 (minimal).
    static int heightFor(TimerStyle style);

    // Ring look: the 184-point frame, the 160-point track and its stroke.
    static constexpr double ringFrame = 184;
    static constexpr double ringDiameter = 160;
    static constexpr double ringLineWidth = 9;
    // The arc's gradient starts this far before twelve o'clock, so the round cap at the start
    // is faint too.
    static constexpr double gradientLeadDegrees = 8;
    // Clockwise degrees from twelve o'clock to the arc's head.
    static double arcDegrees(double progress);
    // Where the gradient reaches full colour: the head, but at least 1 degree on.
    static double gradientEndDegrees(double progress);

    // The clock's digits keep this far inside the ring's track, and within the bar's width or
    // the popover's row in the other looks.
    static constexpr double timeClearance = 6;
    static constexpr double rowWidth = 316;
    static double ringInnerRadius() { return ringDiameter / 2 - ringLineWidth / 2; }

    // Bar look.
    static constexpr double barWidth = 220;
    static constexpr double barFrameHeight = 12;
    static constexpr double barHeight = 8;
    static constexpr double minimumFill = 8;
    static double barFillWidth(double progress);
    // The head's left edge, from the bar's left end.
    static double barHeadOffset(double progress);

    static constexpr double headSize = 12;
    // The head shows once any progress is made.
    static bool headVisible(double progress) { return progress > 0; }
};

} // namespace pendril
