#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <optional>

namespace pendril {

// The three phases of the focus cycle, in menu order.
enum class Phase : quint8 { focus, shortBreak, longBreak };

inline constexpr std::array<Phase, 3> allPhases{Phase::focus, Phase::shortBreak, Phase::longBreak};

// "focus", "shortBreak", "longBreak": the stored form and the id.
QString rawValue(Phase phase);

// The phase whose raw value is exactly the text (case-sensitive, untrimmed), or none.
std::optional<Phase> phaseFromRawValue(QStringView text);

// "Focus", "Short Break", "Long Break".
QString title(Phase phase);

bool isBreak(Phase phase);

} // namespace pendril
