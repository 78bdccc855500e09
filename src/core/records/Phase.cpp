/*
 * Converts phases to and from their stored text and to display titles. phaseFromRawValue tries
 * each of allPhases against rawValue, so reading accepts exactly the texts that rawValue produces.
 */
#include "core/records/Phase.h"

namespace pendril {

QString rawValue(Phase phase)
{
    switch (phase) {
    case Phase::focus:
        return QStringLiteral("focus");
    case Phase::shortBreak:
        return QStringLiteral("shortBreak");
    case Phase::longBreak:
        return QStringLiteral("longBreak");
    }
    // Reached only for a value outside the enum. The empty text it gives matches no phase in
    // phaseFromRawValue.
    return {};
}

std::optional<Phase> phaseFromRawValue(QStringView text)
{
    for (const Phase phase : allPhases) {
        if (text == rawValue(phase)) {
            return phase;
        }
    }
    return std::nullopt;
}

QString title(Phase phase)
{
    switch (phase) {
    case Phase::focus:
        return QStringLiteral("Focus");
    case Phase::shortBreak:
        return QStringLiteral("Short Break");
    case Phase::longBreak:
        return QStringLiteral("Long Break");
    }
    return {};
}

bool isBreak(Phase phase)
{
    return phase != Phase::focus;
}

} // namespace pendril
