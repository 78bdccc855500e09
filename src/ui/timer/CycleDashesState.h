#pragma once

#include "core/records/Phase.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

namespace pendril {

// The row of dashes under the clock, one per focus phase of the long-break cycle: which are
// done, which is current (and whether it pulses), the row's label and tooltip.
struct CycleDashesState {
    struct Dash {
        // Opacity of the primary colour; a pulsing dash starts its swing here.
        double opacity = 0;
        bool pulses = false;

        friend bool operator==(const Dash&, const Dash&) = default;
    };

    QVector<Dash> dashes;
    // "Session 2 of 4"
    QString label;
    // "Session 2 of 4 before a long break"
    QString tooltip;

    static CycleDashesState of(Phase phase, qint64 position, qint64 length, bool isRunning,
                               bool reduceMotion);

    static constexpr double dashWidth = 7;
    static constexpr double dashHeight = 3;
    static constexpr double spacing = 4;
    // The pulse swings between these, 1.4 s each way, easing in and out.
    static constexpr double pulseLow = 0.3;
    static constexpr double pulseHigh = 0.75;
    static constexpr int pulseSwingMs = 1400;
    // Width of a row of `count` dashes.
    static double rowWidth(qsizetype count);
};

} // namespace pendril
