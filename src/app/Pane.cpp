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
