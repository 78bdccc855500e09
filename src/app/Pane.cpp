/*
 * Maps each pane to its sidebar title and symbol name, and tells the settings panes from the
 * others. Every switch covers all seven panes; the empty string after each one is returned only
 * for a value outside the enum.
 */
#include "Pane.h"

namespace pendril {

QString title(Pane pane)
{
    switch (pane) {
    case Pane::statistics:
        return QStringLiteral("Statistics");
    case Pane::general:
        return QStringLiteral("General");
    case Pane::timer:
        return QStringLiteral("Timer");
    case Pane::focus:
        return QStringLiteral("Focus");
    case Pane::music:
        return QStringLiteral("Music");
    case Pane::goals:
        return QStringLiteral("Goals");
    case Pane::whatsNew:
        return QStringLiteral("What's New");
    }
    return {};
}

} // namespace pendril

namespace pendril {

QString symbol(Pane pane)
{
    switch (pane) {
    case Pane::statistics:
        return QStringLiteral("chart.bar");
    case Pane::general:
        return QStringLiteral("gearshape");
    case Pane::timer:
        return QStringLiteral("timer");
    case Pane::focus:
        return QStringLiteral("scope");
    case Pane::music:
        return QStringLiteral("music.note");
    case Pane::goals:
        return QStringLiteral("flame");
    case Pane::whatsNew:
        return QStringLiteral("sparkles");
    }
    return {};
}

bool isSettingsPane(Pane pane)
{
    // Every pane except Statistics and What's New, so a pane added to the enum counts as a
    // settings pane unless it is named here.
    return pane != Pane::statistics && pane != Pane::whatsNew;
}

} // namespace pendril
