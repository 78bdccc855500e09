#include "TaskDrag.h"

namespace pendril::TaskDrag {

qsizetype gapAt(const std::vector<int>& edges, qreal y)
{
    if (edges.size() < 2) {
        return 0;
    }
    // The middles rise with the rows, so the rows whose middle is above the pointer are the
    // first ones: their count is found by halving, also in a list of 100,000 rows.
    const auto middle = [&edges](std::size_t row) {
        return (qreal(edges[row]) + qreal(edges[row + 1])) / 2;
    };
    std::size_t low = 0;
    std::size_t high = edges.size() - 1;
    while (low < high) {
        const std::size_t row = low + (high - low) / 2;
        if (middle(row) < y) {
            low = row + 1;
        } else {
            high = row;
        }
    }
    return qsizetype(low);
}

std::optional<Move> drop(qsizetype dragged, qsizetype gap, qsizetype count)
{
    if (dragged < 0 || dragged >= count || gap < 0 || gap > count) {
        return std::nullopt;
    }
    if (gap == dragged || gap == dragged + 1) {
        return std::nullopt;
    }
    return Move{{dragged}, gap};
}

} // namespace pendril::TaskDrag
