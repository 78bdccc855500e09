/*
 * Derives the timer face's view state from the host's values, and the progress-driven geometry of
 * the ring and bar looks. `of` turns pause and phase into the caption and arc opacity, the style
 * into height and clock size, and Reduce Motion and running into the progress animation. The
 * static geometry helpers pass progress through the same clamp, so NaN or out-of-range values draw
 * as if within 0...1.
 */
#include "ui/timer/TimerFaceState.h"

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

// NaN is handled first because std::clamp returns it unchanged, as every comparison with NaN is
// false.
double clampedProgress(double progress)
{
    if (std::isnan(progress)) {
        return 0;
    }
    return std::clamp(progress, 0.0, 1.0);
}

int timeSizeOf(TimerStyle style)
{
    switch (style) {
    case TimerStyle::ring:
        return 40;
    case TimerStyle::bar:
        return 52;
    case TimerStyle::minimal:
        return 60;
    }
    // Reached only by a value outside the three styles; falls back to the ring's size.
    return 40;
}

} // namespace

TimerFaceState TimerFaceState::of(const TimerFaceValues& values, bool reduceMotion)
{
    TimerFaceState state;
    state.caption = values.isPaused ? QStringLiteral("PAUSED") : title(values.phase).toUpper();
    if (values.isPaused) {
        state.arcOpacity = 0.5;
    } else {
        state.arcOpacity = values.phase == Phase::focus ? 1.0 : 0.75;
    }
    state.height = heightFor(values.style);
    state.timeSize = timeSizeOf(values.style);
    state.progress = clampedProgress(values.progress);
    if (reduceMotion) {
        state.progressAnimation = ProgressAnimation::none;
    } else {
        state.progressAnimation =
            values.isRunning ? ProgressAnimation::linear : ProgressAnimation::spring;
    }
    // Editing is offered exactly when the host supplied a minutes callback.
    state.editable = static_cast<bool>(values.onEditMinutes);
    return state;
}

int TimerFaceState::heightFor(TimerStyle style)
{
    switch (style) {
    case TimerStyle::ring:
        return 188;
    case TimerStyle::bar:
        return 128;
    case TimerStyle::minimal:
        return 132;
    }
    return 188;
}

double TimerFaceState::arcDegrees(double progress)
{
    return clampedProgress(progress) * 360;
}

double TimerFaceState::gradientEndDegrees(double progress)
{
    // At progress 0 the arc spans 0 degrees; the 1-degree floor keeps the gradient's span from
    // collapsing.
    return std::max(arcDegrees(progress), 1.0);
}

double TimerFaceState::barFillWidth(double progress)
{
    const double p = clampedProgress(progress);
    // Any progress shows at least the minimum fill: 0.01 gives 220 × 0.01 = 2.2, raised to 8;
    // exactly 0 gives no fill.
    return p > 0 ? std::max(barWidth * p, minimumFill) : 0;
}

double TimerFaceState::barHeadOffset(double progress)
{
    // Half progress gives 110 − 10 = 100; the 8-point minimum fill gives 0, so the head never
    // starts left of the bar.
    return std::max(barFillWidth(progress) - 10, 0.0);
}

} // namespace pendril
