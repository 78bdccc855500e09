#pragma once

#include <QStringList>
#include <QStringView>

namespace pendril {

// The symbol names the focus and break symbols may take, in the picker's order. The names are
// stored in the settings and travel in backups, so they never change.
namespace PhaseSymbol {

// The 18 names; "eye" (the focus default) first, "cup.and.saucer" (the break default) 16th.
const QStringList& choices();

// Whether the text is exactly one of the choices.
bool isChoice(QStringView name);

} // namespace PhaseSymbol
} // namespace pendril
