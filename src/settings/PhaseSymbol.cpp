/*
 * Holds the fixed list of symbol names in one static list built on the first call, and checks a
 * text against it by scanning every entry.
 */
#include "PhaseSymbol.h"

namespace pendril::PhaseSymbol {

const QStringList& choices()
{
    // Built once, on the first call; every later call returns the same object, so a caller may
    // keep the reference.
    static const QStringList names{
        QStringLiteral("eye"),
        QStringLiteral("brain.head.profile"),
        QStringLiteral("flame"),
        QStringLiteral("bolt"),
        QStringLiteral("target"),
        QStringLiteral("leaf"),
        QStringLiteral("book"),
        QStringLiteral("pencil"),
        QStringLiteral("laptopcomputer"),
        QStringLiteral("headphones"),
        QStringLiteral("paintbrush.pointed"),
        QStringLiteral("sparkles"),
        QStringLiteral("sun.max"),
        QStringLiteral("moon"),
        QStringLiteral("heart"),
        QStringLiteral("cup.and.saucer"),
        QStringLiteral("figure.walk"),
        QStringLiteral("music.note"),
    };
    return names;
}

bool isChoice(QStringView name)
{
    // The comparison is exact and case-sensitive, so "Eye" or " eye" give false.
    for (const QString& choice : choices()) {
        if (name == choice) {
            return true;
        }
    }
    return false;
}

} // namespace pendril::PhaseSymbol
