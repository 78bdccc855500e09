#include "TaskDrag.h"

namespace pendril::TaskDrag {

qsizetype gapAt(const QList<qreal>& middles, qreal y)
{
    qsizetype gap = 0;
    while (gap < middles.size() && middles[gap] < y) {
        ++gap;
    }
    return gap;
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
