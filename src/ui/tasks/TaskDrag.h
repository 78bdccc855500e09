#pragma once

#include <QtGlobal>

#include <optional>
#include <set>
#include <vector>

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
// before the first row and the number of rows after the last. `edges` runs top-down: row i
// spans from edges[i] to edges[i + 1], so a list of n rows has n + 1 edges (none when empty).
qsizetype gapAt(const std::vector<int>& edges, qreal y);

// The move for dropping row `dragged` into `gap` of a list of `count` rows; none when the drop
// leaves the row where it is (the gaps just before and after it) or the numbers are out of range.
std::optional<Move> drop(qsizetype dragged, qsizetype gap, qsizetype count);

} // namespace TaskDrag
} // namespace pendril
