#pragma once

#include "core/records/FocusSession.h"
#include "core/records/TaskList.h"
#include "core/time/Calendar.h"

#include <QList>
#include <QString>

#include <optional>

namespace pendril {

// What a data file that could not be saved before the program ended loses: the difference
// between what its file holds and what the program held, in words for the journal, so that the
// user can make the changes again. Empty when nothing differs.
namespace SaveLoss {

// At most this many task titles are named in one part, each cut to titleLength characters.
inline constexpr qsizetype namedTitles = 10;
inline constexpr qsizetype titleLength = 60;

// onDisk: the list in the file, none when the file could not be read (then the whole list held
// counts as lost).
QString tasks(const std::optional<TaskList>& onDisk, const TaskList& held);
// Times are given on the calendar's wall clock.
QString sessions(const std::optional<QList<FocusSession>>& onDisk, const QList<FocusSession>& held,
                 const Calendar& calendar);

} // namespace SaveLoss

} // namespace pendril
