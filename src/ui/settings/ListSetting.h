#pragma once

#include "settings/AppSettings.h"

namespace pendril::ListSetting {

using Getter = const QStringList& (AppSettings::*)() const;
using Setter = void (AppSettings::*)(const QStringList&);

// Edits of a stored list that write only when the list changes: a setter stores and reports
// even an unchanged list.

// Appends the item unless it is listed already or the list holds `limit` entries.
inline void add(AppSettings& settings, Getter get, Setter set, const QString& item,
                qsizetype limit)
{
    const QStringList& list = (settings.*get)();
    if (list.contains(item) || list.size() >= limit) {
        return;
    }
    (settings.*set)(list + QStringList{item});
}

// Removes every copy of the item.
inline void remove(AppSettings& settings, Getter get, Setter set, const QString& item)
{
    QStringList list = (settings.*get)();
    if (list.removeAll(item) > 0) {
        (settings.*set)(list);
    }
}

} // namespace pendril::ListSetting
