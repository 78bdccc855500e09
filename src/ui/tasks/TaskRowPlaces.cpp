/*
 * Keeps a top and a height for every task's row, whether or not its widget exists. rebuild() turns
 * the current places into the spare ones and fills new slots, reusing a title's width when its
 * text is unchanged. Heights are estimates until learn() and setHeight() report a made row's exact
 * one. updateTops() must follow any height change before top(), indexAt() or range() read the
 * edges, which are running sums of the heights.
 */
#include "TaskRowPlaces.h"

#include "SessionDots.h"
#include "TaskRow.h"
#include "core/records/TaskItem.h"

#include <QSet>
#include <QWidget>

#include <algorithm>

namespace pendril {

namespace {

// Exact heights kept for titles the estimate got wrong; past this many (only after a great many
// renames and imports) they are measured again as they come on screen.
constexpr qsizetype measuredKept = 4096;

} // namespace

TaskRowPlaces::TaskRowPlaces(const QFont& titleFont, std::array<int, 2> lineHeights)
    : m_measure(titleFont)
    , m_lineHeights(lineHeights)
{
}

int TaskRowPlaces::titleWidth(const Slot& slot, int rowWidth)
{
    return TaskRow::titleWidthFor(rowWidth, slot.current, slot.dots);
}

int TaskRowPlaces::estimatedHeight(const Slot& slot, const QString& title, int rowWidth) const
{
    // A remembered height counts only while both the title and its room match. Otherwise a title
    // that fits on one line gets the one-line height and any other gets two lines: with 200 pixels
    // of room, a title 180 wide gets the one-line height and one 250 wide the two-line height.
    const int available = titleWidth(slot, rowWidth);
    const auto found = m_measured.constFind(slot.id);
    if (found != m_measured.cend() && found->titleWidth == available && found->title == title) {
        return found->height;
    }
    return slot.naturalWidth <= float(available) ? m_lineHeights[0] : m_lineHeights[1];
}

void TaskRowPlaces::rebuild(const QList<TaskItem>& items, const std::optional<QUuid>& current,
                            int rowWidth)
{
    // The places as they were, and the room of the ones before them for the new places.
    std::swap(m_slots, m_spareSlots);
    std::swap(m_tops, m_spareTops);
    const std::vector<Slot>& before = m_spareSlots;
    m_slots.clear();
    m_slots.reserve(std::size_t(items.size()));
    for (qsizetype index = 0; index < items.size(); ++index) {
        const TaskItem& task = items[index];
        Slot slot;
        slot.id = task.id;
        slot.titleData = task.title.constData();
        slot.titleSize = task.title.size();
        slot.dots = qint16(std::clamp<qint64>(task.estimatedPomodoros, 0, SessionDots::maxDots));
        slot.current = current == task.id;
        const std::size_t at = std::size_t(index);
        // The same id at the same index with the same data pointer and length means the title
        // string was not replaced, so its width is reused rather than measured again.
        const bool same = at < before.size() && before[at].id == task.id &&
                          before[at].titleData == slot.titleData &&
                          before[at].titleSize == slot.titleSize;
        slot.naturalWidth = same ? before[at].naturalWidth : m_measure.width(task.title);
        slot.height = estimatedHeight(slot, task.title, rowWidth);
        m_slots.push_back(slot);
    }
}

void TaskRowPlaces::reestimate(const QList<TaskItem>& items, int rowWidth)
{
    for (std::size_t index = 0; index < m_slots.size(); ++index) {
        m_slots[index].height =
            estimatedHeight(m_slots[index], items[qsizetype(index)].title, rowWidth);
    }
}

bool TaskRowPlaces::markCurrent(const std::optional<QUuid>& current, const QList<TaskItem>& items,
                                int rowWidth, const std::function<bool(qsizetype)>& hasRow)
{
    bool changed = false;
    for (std::size_t index = 0; index < m_slots.size(); ++index) {
        Slot& slot = m_slots[index];
        const bool isCurrent = current == slot.id;
        if (isCurrent != slot.current) {
            slot.current = isCurrent;
            // Made rows report their new height through setHeight() instead.
            if (!hasRow(qsizetype(index))) {
                slot.height = estimatedHeight(slot, items[qsizetype(index)].title, rowWidth);
            }
            changed = true;
        }
    }
    return changed;
}

void TaskRowPlaces::learn(qsizetype index, const QString& title, int exactHeight, int rowWidth)
{
    const Slot& slot = m_slots[std::size_t(index)];
    // Dropped first, so the comparison is against the plain estimate and an exact height equal to
    // it is not stored. At the limit the whole cache is emptied, not just one entry.
    m_measured.remove(slot.id);
    if (exactHeight != estimatedHeight(slot, title, rowWidth)) {
        if (m_measured.size() >= measuredKept) {
            m_measured.clear();
        }
        m_measured.insert(slot.id, {title, titleWidth(slot, rowWidth), exactHeight});
    }
}

bool TaskRowPlaces::setHeight(qsizetype index, int height)
{
    Slot& slot = m_slots[std::size_t(index)];
    // False lets the caller skip updateTops() when nothing moved.
    if (slot.height == height) {
        return false;
    }
    slot.height = height;
    return true;
}

void TaskRowPlaces::updateTops()
{
    m_tops.resize(m_slots.size() + 1);
    m_tops[0] = 0;
    for (std::size_t index = 0; index < m_slots.size(); ++index) {
        m_tops[index + 1] = m_tops[index] + m_slots[index].height;
    }
    // Heights 40 and 60 give edges 0, 40 and 100, and a total of 100.
    m_totalHeight = std::min(m_tops.back(), QWIDGETSIZE_MAX);
}

// With edges 0, 40 and 100: y = 39 gives 0, y = 40 gives 1, and y = 100 gives 2.
qsizetype TaskRowPlaces::indexAt(int y) const
{
    // The rows whose bottom is at `y` or above it.
    return std::upper_bound(m_tops.begin() + 1, m_tops.end(), y) - (m_tops.begin() + 1);
}

std::pair<qsizetype, qsizetype> TaskRowPlaces::range(int from, int to) const
{
    const qsizetype total = count();
    if (total == 0) {
        return {0, 0};
    }
    // The first row whose bottom is below `from`, and the rows whose top is above `to`.
    const qsizetype first = std::min(indexAt(from), total);
    // With edges 0, 40 and 100, from = 30 and to = 50 give {0, 2}. The clamp keeps the pair from
    // ending before it begins.
    const qsizetype last = std::lower_bound(m_tops.begin(), m_tops.end() - 1, to) - m_tops.begin();
    return {first, std::clamp(last, first, total)};
}

std::optional<int> TaskRowPlaces::earlierTop(const QUuid& id) const
{
    const auto earlier = std::find_if(m_spareSlots.begin(), m_spareSlots.end(),
                                      [&id](const Slot& slot) { return slot.id == id; });
    if (earlier == m_spareSlots.end()) {
        return std::nullopt;
    }
    // These are the edges as updateTops() last left them before the rebuild.
    return m_spareTops[std::size_t(earlier - m_spareSlots.begin())];
}

qsizetype TaskRowPlaces::keptAbove(qsizetype earlierIndex) const
{
    QSet<QUuid> ids;
    ids.reserve(count());
    for (const Slot& slot : m_slots) {
        ids.insert(slot.id);
    }
    qsizetype kept = 0;
    for (qsizetype index = 0; index < earlierIndex && std::size_t(index) < m_spareSlots.size();
         ++index) {
        kept += ids.contains(m_spareSlots[std::size_t(index)].id) ? 1 : 0;
    }
    return kept;
}

} // namespace pendril
