#include "ui/timer/CycleDashesState.h"

#include <algorithm>

namespace pendril {

namespace {

// Far beyond any cycle the settings allow; only keeps a corrupt length from allocating wildly.
constexpr qint64 maximumDashes = 1000;

} // namespace

CycleDashesState CycleDashesState::of(Phase phase, qint64 position, qint64 length, bool isRunning,
                                      bool reduceMotion)
{
    CycleDashesState state;
    const qint64 count = std::clamp<qint64>(length, 1, maximumDashes);
    state.dashes.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        Dash dash;
        // Compared as i + 1 so that no position, however far off, can overflow.
        if (phase == Phase::longBreak || i + 1 < position) {
            dash.opacity = 1;
        } else if (i + 1 > position) {
            dash.opacity = 0.15;
        } else if (phase == Phase::focus && isRunning && !reduceMotion) {
            dash = {pulseLow, true};
        } else {
            dash.opacity = 0.5;
        }
        state.dashes.append(dash);
    }
    state.label = QStringLiteral("Session ") + QString::number(std::min(length, position)) +
                  QStringLiteral(" of ") + QString::number(length);
    state.tooltip = state.label + QStringLiteral(" before a long break");
    return state;
}

double CycleDashesState::rowWidth(qsizetype count)
{
    return count <= 0 ? 0 : count * dashWidth + (count - 1) * spacing;
}

} // namespace pendril
