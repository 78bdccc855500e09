/*
 * Holds the built-in duration presets, finds one by exact lengths, gives each phase's minute
 * bounds and formats a preset as an id, title and summary. matching compares all three lengths
 * against each preset of all(), so any custom combination gives none.
 */
#include "core/records/DurationPreset.h"

namespace pendril {

const std::array<DurationPreset, 4>& DurationPreset::all()
{
    // The function-local static is built once, on the first call, and the same array is returned
    // on every later call.
    static const std::array<DurationPreset, 4> presets{{
        {25, 5, 15},
        {45, 15, 30},
        {50, 10, 30},
        {90, 20, 30},
    }};
    return presets;
}

std::optional<DurationPreset> DurationPreset::matching(qint64 focus, qint64 shortBreak,
                                                       qint64 longBreak)
{
    const DurationPreset wanted{focus, shortBreak, longBreak};
    for (const DurationPreset& preset : all()) {
        if (preset == wanted) {
            return preset;
        }
    }
    return std::nullopt;
}

DurationPreset::MinuteRange DurationPreset::range(Phase phase)
{
    switch (phase) {
    case Phase::focus:
        return {1, 120};
    case Phase::shortBreak:
    case Phase::longBreak:
        return {1, 60};
    }
    // Reached only for a value outside the enum, which then gets the break bounds.
    return {1, 60};
}

QString DurationPreset::id() const
{
    return QString::number(focusMinutes) + QLatin1Char('/') + QString::number(shortBreakMinutes) +
           QLatin1Char('/') + QString::number(longBreakMinutes);
}

QString DurationPreset::title() const
{
    return QString::number(focusMinutes) + QStringLiteral(" / ") +
           QString::number(shortBreakMinutes);
}

QString DurationPreset::summary() const
{
    return QString::number(focusMinutes) + QStringLiteral(" min focus, ") +
           QString::number(shortBreakMinutes) + QStringLiteral(" min breaks, ") +
           QString::number(longBreakMinutes) + QStringLiteral(" min long break");
}

} // namespace pendril
