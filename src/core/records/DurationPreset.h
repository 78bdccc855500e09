#pragma once

#include "core/records/Phase.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace pendril {

// A named set of phase lengths in whole minutes; the settings apply one and mark the one that
// matches the current lengths.
struct DurationPreset {
    qint64 focusMinutes = 0;
    qint64 shortBreakMinutes = 0;
    qint64 longBreakMinutes = 0;

    // The minutes a phase may be set to, both ends included.
    struct MinuteRange {
        qint64 lower = 0;
        qint64 upper = 0;

        friend bool operator==(const MinuteRange&, const MinuteRange&) = default;
    };

    // The built-in presets in the order the settings show them.
    static const std::array<DurationPreset, 4>& all();

    // The first built-in preset with exactly these lengths, or none.
    static std::optional<DurationPreset> matching(qint64 focus, qint64 shortBreak,
                                                  qint64 longBreak);

    // 1 to 120 minutes for focus, 1 to 60 for either break: the settings' own bounds.
    static MinuteRange range(Phase phase);

    // "25/5/15".
    QString id() const;
    // "25 / 5" (the long break is not shown).
    QString title() const;
    // "25 min focus, 5 min breaks, 15 min long break".
    QString summary() const;

    friend bool operator==(const DurationPreset&, const DurationPreset&) = default;
};

} // namespace pendril
