#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>
#include <set>

namespace pendril {

// The arithmetic of reordering the task list by dragging: where between the rows a drop lands,
// and what the model's move receives for it.
namespace TaskDrag {

// What AppModel::moveTasks receives: the dragged rows' offsets and the gap they go to, both
// counted in the list as it is before the move.
struct Move {
    std::set<qsizetype> offsets;
    qsizetype destination = 0;

    friend bool operator==(const Move&, const Move&) = default;
};

// The gap under the pointer at `y`: the number of rows whose middle lies above it, so 0 is
// before the first row and `middles.size()` after the last. `middles` runs top-down.
qsizetype gapAt(const QList<qreal>& middles, qreal y);

// The move for dropping row `dragged` into `gap` of a list of `count` rows; none when the drop
// leaves the row where it is (the gaps just before and after it) or the numbers are out of range.
std::optional<Move> drop(qsizetype dragged, qsizetype gap, qsizetype count);

} // namespace TaskDrag
} // namespace pendril
